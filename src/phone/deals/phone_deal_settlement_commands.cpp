#include "phone/deals/phone_deal_commands.hpp"

namespace pos::phone {

void register_phone_deal_settlement_commands(commands::CommandTable& table) { (void)table; }

}  // namespace pos::phone
