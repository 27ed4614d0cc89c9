#include "phone/shop/phone_shop_commands.hpp"

namespace pos::phone {

void register_phone_shop_commands(commands::CommandTable& table) {
  register_phone_shop_paper_commands(table);
  register_phone_shop_workshop_commands(table);
}

}  // namespace pos::phone
