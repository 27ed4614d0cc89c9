// The layaway operations: open a layaway and reserve its goods, take payments,
// complete or cancel it (which gives the goods back to the shelf), and read
// layaways and their payments. `reserved_qty` of `products` counts the units
// promised to open layaways; only these operations change it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "customers/layaway_records.hpp"
#include "db/database.hpp"

namespace pos::customers {

// Refusals travel as "Invalid parameter name: <message>". Each write runs in
// one immediate transaction and answers the layaway as stored afterwards.

// Opens a layaway: total of at least 1 cent, deposit clamped to 0..total,
// the next ticket number, every line reserved against available stock
// (stock − reserved), and the deposit recorded as the first payment.
Result<LayawayRecord> db_layaway_create(db::Database& db, const LayawayInput& input);

// Records a payment on an open layaway. Refuses an amount below 1 cent and one
// above what is still owed; the status stays "open" at a zero balance.
Result<LayawayRecord> db_layaway_pay(db::Database& db, std::int64_t id, std::int64_t amount_cents,
                                     const std::optional<std::string>& method,
                                     const std::optional<std::string>& reference,
                                     std::optional<std::int64_t> cashier_id);

// Releases the reservation and marks the layaway "completed"; a missing sale
// id keeps the stored one. Stock itself is not changed: the goods leave
// through an ordinary sale.
Result<LayawayRecord> db_layaway_complete(db::Database& db, std::int64_t id,
                                          std::optional<std::int64_t> finalized_sale_id);

// Releases the reservation, marks the layaway "cancelled", records the fee
// (negative counts as 0) and appends " [cancelled: <reason>]" to the notes.
Result<LayawayRecord> db_layaway_cancel(db::Database& db, std::int64_t id, std::int64_t cancellation_fee_cents,
                                        const std::optional<std::string>& reason);

// An unknown id fails with "Query returned no rows".
Result<LayawayRecord> db_layaway_get(db::Database& db, std::int64_t id);

// Newest first; an absent or empty filter lists every layaway, any other text
// those whose status equals it exactly.
Result<std::vector<LayawayRecord>> db_layaway_list(db::Database& db, const std::optional<std::string>& status_filter);

// The payments of one layaway in the order taken; an unknown id has none.
Result<std::vector<LayawayPayment>> db_layaway_payments(db::Database& db, std::int64_t id);

}  // namespace pos::customers
