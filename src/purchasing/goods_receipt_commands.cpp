#include "purchasing/purchasing_commands.hpp"

namespace pos::purchasing {

void register_goods_receipt_commands(commands::CommandTable&) {}

}  // namespace pos::purchasing
