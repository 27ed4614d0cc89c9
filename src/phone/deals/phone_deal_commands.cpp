#include "phone/deals/phone_deal_commands.hpp"

namespace pos::phone {

void register_phone_deal_commands(commands::CommandTable& table) {
  register_phone_deal_record_commands(table);
  register_phone_deal_settlement_commands(table);
}

}  // namespace pos::phone
