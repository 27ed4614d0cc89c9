#include "history/sale_rewind.hpp"

namespace pos::history {

Result<void> inspect_sale_for_rewind(db::Connection&, std::int64_t) { return {}; }

}  // namespace pos::history
