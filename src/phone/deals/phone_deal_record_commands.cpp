#include "phone/deals/phone_deal_commands.hpp"

namespace pos::phone {

void register_phone_deal_record_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
