// Selling an item of the electronics register from the till: find the live
// item a sale line names and mark it sold, inside the sale's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::electronics {

// The live item named by an IMEI (its digits against either IMEI key), else
// by a serial (trimmed, upper case); only when neither is given, by the
// trimmed product barcode, which must name at most one live item.
Result<std::optional<std::int64_t>> find_electronics_id_for_transition(db::Connection& connection,
                                                                       std::optional<std::string_view> barcode,
                                                                       std::optional<std::string_view> serial,
                                                                       std::optional<std::string_view> imei);

// Marks the found item sold at `sold_at` (trimmed; now when blank), sets its
// product's stock to 0 and writes the audit row. Answers the item's id, or
// none when no live item matches. An item already sold (or one that moved
// meanwhile) fails with "Invalid parameter name: electronics {id} sold
// transition failed (already sold or concurrent update)", which fails the sale.
Result<std::optional<std::int64_t>> mark_electronics_sold(db::Connection& connection,
                                                          std::optional<std::string_view> barcode,
                                                          std::optional<std::string_view> serial,
                                                          std::optional<std::string_view> imei,
                                                          std::string_view sold_at);

// Marks the found item returned at `returned_at` (trimmed; now when blank),
// sets its product's stock to 1 and writes the audit row. Answers the item's
// id, or none when no live item matches; a row that moved meanwhile fails
// with "Invalid parameter name: electronics {id} return transition failed".
Result<std::optional<std::int64_t>> mark_electronics_returned(db::Connection& connection,
                                                              std::optional<std::string_view> barcode,
                                                              std::optional<std::string_view> serial,
                                                              std::optional<std::string_view> imei,
                                                              std::string_view returned_at);

// Takes back a return mark: an item still 'returned' goes back to
// `previous_status`; back to 'sold' its product's stock returns to 0. An item
// that has moved on since is left alone (answers false).
Result<bool> reverse_electronics_returned(db::Connection& connection, std::int64_t electronics_id,
                                          std::string_view previous_status);

}  // namespace pos::electronics
