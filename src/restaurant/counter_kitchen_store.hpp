// Counter kitchen orders kept on sales: an order taken at the till is an
// unpaid `sales` row ('pending' in the kitchen) with its lines in
// `sale_items`; its stock is taken when it is created. It leaves the kitchen
// by settlement or by cancellation, which puts the stock back, archives the
// order in the deleted-sales history (device "kitchen"), deletes it, frees
// its table and closes the restaurant order linked to it.
//
// The refusals of creation travel as the invalid-parameter-name failure
// ("Invalid parameter name: " + message); a missing or paid order to cancel
// is the no-row failure ("Query returned no rows").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "db/database.hpp"
#include "restaurant/kitchen_order_records.hpp"

namespace pos::restaurant {

// A note for the lines whose barcode equals `first`; `second` none for no note.
using ItemNote = std::pair<std::string, std::optional<std::string>>;

struct NewKitchenOrder {
  std::string device_id;
  std::vector<checkout::SaleItem> lines;
  std::optional<std::string> table_number;
  std::string order_type;
  std::optional<std::string> order_notes;
  std::vector<ItemNote> item_notes;
};

// Stores the order in one immediate transaction, taking each line's quantity
// from stock while the unreserved stock covers it; answers the new sale id.
// Nothing stays when any step fails.
Result<std::int64_t> db_create_kitchen_order(db::Database& db, const NewKitchenOrder& order);

// Without a filter the orders still in the kitchen ('pending', 'preparing',
// 'ready', 'served', in that order, each oldest first); with one, the orders
// whose kitchen status equals it, oldest first. Lines by id.
Result<std::vector<KitchenOrder>> db_get_kitchen_orders(db::Database& db,
                                                        const std::optional<std::string>& status_filter);

// Cancels the unpaid order kept on sale `sale_id` as a whole, in one
// immediate transaction.
Result<void> db_cancel_kitchen_sale(db::Database& db, std::int64_t sale_id, const std::optional<std::string>& reason);

// What the id given to a cancellation names.
enum class KitchenOrderKind { Sale, RestaurantOrder };
// "sale" or "restaurant_order"; anything else is refused.
Result<KitchenOrderKind> parse_kitchen_order_kind(std::string_view text);

// Cancels a restaurant order that no sale is linked to, on the connection
// held for it; its failure text is the restaurant order model's.
using UnlinkedOrderCancel = std::function<Result<void>(db::Connection&, std::int64_t order_id,
                                                       const std::optional<std::string>& reason)>;

// A sale id is cancelled as that sale. A restaurant order id is cancelled
// through the sale linked to it (by `legacy_sale_id`) or, when none is,
// by `cancel_unlinked`, whose failure comes back as the invalid-parameter-name
// failure; an id that names no live restaurant order is the no-row failure.
Result<void> db_cancel_kitchen_order(db::Database& db, KitchenOrderKind kind, std::int64_t id,
                                     const std::optional<std::string>& reason,
                                     const UnlinkedOrderCancel& cancel_unlinked);

// Takes quantities off lines of the unpaid order `sale_id` in one immediate
// transaction: [line id, quantity] pairs in order, each capped at what the
// line still holds (0 or less leaves the line alone), stock put back, lines
// lowered or deleted and the order's totals recomputed. When no line is left
// the order ends as a whole cancellation does.
using KitchenLineCancel = std::pair<std::int64_t, std::int32_t>;
Result<void> db_partial_cancel_kitchen_items(db::Database& db, std::int64_t sale_id,
                                             const std::vector<KitchenLineCancel>& cancellations,
                                             const std::optional<std::string>& reason);

}  // namespace pos::restaurant
