#include "restaurant/order_legacy_link_store.hpp"

#include "db/statement.hpp"
#include "restaurant/order_lifecycle_lock.hpp"

namespace pos::restaurant {

Result<void> link_legacy_sale(db::Connection& c, std::int64_t order_id, std::int64_t sale_id) {
  // The link decides how a cancel treats the order, so only a sale that is
  // still a live counter kitchen order may be named.
  auto kitchen_sale = db::query_optional_row(
      c, "SELECT id FROM sales WHERE id = ?1 AND payment_status = 'unpaid' AND kitchen_status IS NOT NULL",
      {sale_id}, db::read_int64);
  if (!kitchen_sale) return std::unexpected(restaurant_error("sale check failed: ", kitchen_sale.error()));
  if (!*kitchen_sale) return fail("sale is not an unpaid kitchen order");

  auto linked = db::conn_execute(c,
                                 "UPDATE restaurant_orders SET legacy_sale_id = ?1, updated_at = datetime('now') "
                                 "WHERE id = ?2 AND deleted_at IS NULL AND legacy_sale_id IS NULL",
                                 {sale_id, order_id});
  if (!linked) return std::unexpected(restaurant_error("link legacy sale failed: ", linked.error()));
  if (*linked != 1) return fail("restaurant order not found or already linked");
  return {};
}

Result<void> db_restaurant_link_legacy_sale(const db::Database& database, std::int64_t order_id,
                                            std::int64_t sale_id) {
  return with_db_lock(database, link_legacy_sale, order_id, sale_id);
}

}  // namespace pos::restaurant
