// The returns table: adding, editing, deleting and listing returns, and their
// count and refunds by reason. A status change with its stock effects is
// return_transitions.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "sales/return_records.hpp"

namespace pos::sales {

// The refund in cents a record asks for: amount x 100 by the one cents rule;
// none without an amount.
std::optional<std::int64_t> refund_cents_of(const ProductReturn& ret);

// Ties a refund approval to one return: sale id (0 without one), barcode,
// quantity and the stored reason, joined by ':'.
std::string refund_approval_context(const ProductReturn& ret);

// A new return, always Pending (refused otherwise), with a quantity of at
// least 1 and no negative refund. `with_insert` (when set) runs in the same
// transaction after the insert, so what it records stands or falls with the
// return. Answers the new id.
Result<std::int64_t> db_add_return(db::Database& db, const ProductReturn& ret,
                                   const std::function<Result<void>(db::Connection&)>& with_insert = {});
// Rewrites the editable columns of the return `ret.id`; its status stays
// (another status is refused). An absent or unknown id fails with
// "Query returned no rows".
Result<void> db_update_return(db::Database& db, const ProductReturn& ret);
// Every return, newest first, with its customer (its own id, else its sale's).
Result<std::vector<ProductReturn>> db_get_all_returns(db::Database& db);
// One object per stored reason text: "reason", "count", "total_refund_cents";
// bounds on created_at compare as texts, both inclusive.
Result<json::Value> db_get_returns_by_reason(db::Database& db, const std::optional<std::string>& start,
                                             const std::optional<std::string>& end);

}  // namespace pos::sales
