#include "restaurant/order_comp_void_store.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/value.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_store.hpp"
#include "restaurant/order_void_stock.hpp"
#include "restaurant/restaurant_rows.hpp"

namespace pos::restaurant {
namespace {

Result<db::Transaction> begin(db::Connection& c) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));
  return std::move(*tx);
}

// The live order's linked sale (none when it has none); "order_not_found" for
// a missing or cancelled order, whose bill is closed for good.
Result<std::optional<std::int64_t>> live_order_sale(db::Connection& c, std::int64_t order_id) {
  auto row = db::query_optional_row(c, "SELECT legacy_sale_id FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL",
                                    {order_id}, db::read_optional_int64);
  if (!row) return std::unexpected(restaurant_error("order lookup failed: ", row.error()));
  if (!*row) return fail("order_not_found");
  return **row;
}

std::int32_t whole_quantity_of(const db::SqlValue& value) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    if (*i > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (*i < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(*i);
  }
  if (const auto* d = std::get_if<double>(&value)) return quantity_from_real(*d);
  return 0;
}

struct ItemState {
  std::string kitchen_status;
  std::int64_t total_cents = 0;
  std::optional<std::string> barcode;
  std::int32_t quantity = 0;
  bool was_fired = false;
};

// The item of this order, refused when it is already off the bill.
Result<ItemState> item_on_bill(db::Connection& c, std::int64_t order_id, std::int64_t item_id) {
  auto row = db::query_optional_row(c,
                                    "SELECT kitchen_status, total_cents, barcode, quantity FROM restaurant_order_items "
                                    "WHERE id = ?1 AND order_id = ?2",
                                    {item_id, order_id}, [](const db::Row& r) -> Result<ItemState> {
                                      ItemState s;
                                      s.kitchen_status = TRY(r.get_text(0));
                                      s.total_cents = TRY(r.get_int64(1));
                                      s.barcode = TRY(r.get_optional_text(2));
                                      s.quantity = whole_quantity_of(TRY(r.get_value(3)));
                                      return s;
                                    });
  if (!row) return std::unexpected(restaurant_error("item lookup failed: ", row.error()));
  if (!*row) return fail("item_not_found");
  ItemState item = std::move(**row);
  if (item.kitchen_status == "voided" || item.kitchen_status == "comped") return fail("item_already_voided_or_comped");
  item.was_fired =
      item.kitchen_status == "preparing" || item.kitchen_status == "ready" || item.kitchen_status == "served";
  return item;
}

Result<void> deduct_from_order(db::Connection& c, std::int64_t order_id, std::int64_t item_total) {
  auto done = db::conn_execute(c,
                               "UPDATE restaurant_orders SET subtotal_cents = subtotal_cents - ?1, "
                               "total_cents = total_cents - ?1, balance_cents = MAX(0, balance_cents - ?1), "
                               "updated_at = datetime('now') WHERE id = ?2",
                               {item_total, order_id});
  if (!done) return std::unexpected(restaurant_error("order totals deduction failed: ", done.error()));
  return {};
}

Result<void> append(db::Connection& c, std::int64_t order_id, OrderEventType type, const ActingUser& actor,
                    json::Object payload, std::string_view prefix) {
  auto done = record_order_event(c, order_id, type, actor, json::Value(std::move(payload)));
  if (!done) return std::unexpected(restaurant_error(prefix, done.error()));
  return {};
}

Result<ItemTakenOff> read_back_and_commit(db::Connection& c, db::Transaction& tx, std::int64_t item_id,
                                          bool was_fired) {
  auto item = TRY(load_order_item(c, item_id));
  if (auto done = tx.commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return ItemTakenOff{std::move(item), was_fired};
}

bool is_blank(const std::optional<std::string>& text) { return !text || db::trim_unicode(*text).empty(); }

}  // namespace

Result<ItemTakenOff> comp_order_item(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                     std::int64_t item_id, const std::string& reason, std::int64_t manager_user_id) {
  auto tx = TRY(begin(c));
  TRY(live_order_sale(c, order_id));
  const auto item = TRY(item_on_bill(c, order_id, item_id));

  if (auto done = db::conn_execute(c,
                                   "UPDATE restaurant_order_items SET kitchen_status = 'comped', comp_reason = ?1, "
                                   "comp_user_id = ?2, updated_at = datetime('now') WHERE id = ?3",
                                   {reason, manager_user_id, item_id});
      !done)
    return std::unexpected(restaurant_error("comp update failed: ", done.error()));
  TRY(deduct_from_order(c, order_id, item.total_cents));

  json::Object payload;
  payload.set("actor_user_id", actor.id);
  payload.set("item_id", item_id);
  payload.set("item_total_cents", item.total_cents);
  payload.set("manager_user_id", manager_user_id);
  payload.set("reason", reason);
  payload.set("was_fired", item.was_fired);
  TRY(append(c, order_id, OrderEventType::CompApplied, actor, std::move(payload), "event append failed: "));
  return read_back_and_commit(c, tx, item_id, item.was_fired);
}

Result<ItemTakenOff> void_order_item(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                     std::int64_t item_id, const std::string& reason) {
  auto tx = TRY(begin(c));
  const auto sale_id = TRY(live_order_sale(c, order_id));
  const auto item = TRY(item_on_bill(c, order_id, item_id));

  if (auto done = db::conn_execute(c,
                                   "UPDATE restaurant_order_items SET kitchen_status = 'voided', "
                                   "voided_at = datetime('now'), void_reason = ?1, updated_at = datetime('now') "
                                   "WHERE id = ?2",
                                   {reason, item_id});
      !done)
    return std::unexpected(restaurant_error("void update failed: ", done.error()));
  TRY(deduct_from_order(c, order_id, item.total_cents));

  std::vector<RestoredIngredient> restored;
  if (item.was_fired && !is_blank(item.barcode)) {
    auto done = restore_recipe_ingredients(c, DeductionSource{order_id, sale_id}, *item.barcode, item.quantity);
    if (!done) return std::unexpected(restaurant_error("recipe reversal failed: ", done.error()));
    restored = std::move(*done);
  }
  if (!restored.empty()) {
    json::Array ingredients;
    for (const auto& entry : restored) ingredients.push_back(restored_ingredient_value(entry));
    json::Object payload;
    payload.set("actor_user_id", actor.id);
    payload.set("barcode", *item.barcode);
    payload.set("ingredients", json::Value(std::move(ingredients)));
    payload.set("item_id", item_id);
    payload.set("quantity_voided", static_cast<std::int64_t>(item.quantity));
    payload.set("reason", "void_after_fire");
    TRY(append(c, order_id, OrderEventType::RecipeDeductionReversed, actor, std::move(payload),
               "recipe-reversal event append failed: "));
  }

  json::Object payload;
  payload.set("actor_user_id", actor.id);
  payload.set("barcode", item.barcode ? json::Value(*item.barcode) : json::Value());
  payload.set("ingredients_restored_count", static_cast<std::int64_t>(restored.size()));
  payload.set("item_id", item_id);
  payload.set("item_total_cents", item.total_cents);
  payload.set("quantity_voided", static_cast<std::int64_t>(item.quantity));
  payload.set("reason", reason);
  payload.set("was_fired", item.was_fired);
  TRY(append(c, order_id, OrderEventType::VoidPartial, actor, std::move(payload), "event append failed: "));
  return read_back_and_commit(c, tx, item_id, item.was_fired);
}

Result<ItemTakenOff> db_restaurant_comp_order_item(const db::Database& database, const ActingUser& actor,
                                                   std::int64_t order_id, std::int64_t item_id,
                                                   const std::string& reason, std::int64_t manager_user_id) {
  auto guard = TRY(database.conn());
  return comp_order_item(*guard, actor, order_id, item_id, reason, manager_user_id);
}

Result<ItemTakenOff> db_restaurant_void_order_item(const db::Database& database, const ActingUser& actor,
                                                   std::int64_t order_id, std::int64_t item_id,
                                                   const std::string& reason) {
  auto guard = TRY(database.conn());
  return void_order_item(*guard, actor, order_id, item_id, reason);
}

}  // namespace pos::restaurant
