#include "phone/shop/phone_shop_commands.hpp"

namespace pos::phone {

void register_phone_shop_workshop_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
