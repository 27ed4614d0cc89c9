// What a deletion cannot take back. Putting goods on the shelf again undoes
// a plain sale; a sale that moved money or goods elsewhere (a customer's
// points, a gift card or credit account, voucher codes, registered handsets
// and serials, an exchange, the pharmacy register, recorded returns, a
// layaway) would leave those effects behind, so such a sale is refused and a
// return is the way to undo it.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::sales {

// "Invalid parameter name: This sale cannot be deleted: <what> cannot be
// undone; issue a return instead" for the first effect found.
Result<void> refuse_sale_with_lasting_effects(db::Connection& connection, std::int64_t sale_id);

}  // namespace pos::sales
