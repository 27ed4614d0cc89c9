#include "phone/handset_sale.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

Result<std::optional<std::int64_t>> find_in_stock_cycle(db::Connection& connection, std::int64_t registration_id) {
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 AND "
                                "status = 'in_stock' ORDER BY cycle_number DESC LIMIT 1",
                                {registration_id}, db::read_int64);
}

Result<std::optional<std::int64_t>> find_in_stock_cycle_by_imei(db::Connection& connection, std::string_view imei) {
  return db::query_optional_row(connection,
                                "SELECT c.id FROM phone_acquisition_cycles c JOIN phone_registrations pr ON pr.id = "
                                "c.phone_registration_id WHERE (pr.imei = ?1 OR pr.imei2 = ?1) AND c.status = "
                                "'in_stock' ORDER BY c.cycle_number DESC LIMIT 1",
                                {imei}, db::read_int64);
}

Result<std::optional<std::int64_t>> close_cycle_for_sale(db::Connection& connection, std::int64_t registration_id,
                                                         std::int64_t sale_item_id, std::int64_t sale_price_cents) {
  auto cycle = TRY(find_in_stock_cycle(connection, registration_id));
  if (!cycle) return cycle;
  TRY(db::conn_execute(connection,
                       "UPDATE phone_acquisition_cycles SET status = 'sold', sold_at = COALESCE(sold_at, "
                       "datetime('now')), "
                       "sold_sale_item_id = ?2, sale_price_cents = ?3 WHERE id = ?1",
                       {*cycle, sale_item_id, sale_price_cents}));
  // The cycle itself records the sale; the line's back-reference only
  // speeds up later lookups, so its failure does not undo the sale.
  (void)db::conn_execute(connection, "UPDATE sale_items SET phone_cycle_id = ?1 WHERE id = ?2", {*cycle, sale_item_id});
  return cycle;
}

Result<void> mark_registration_sold(db::Connection& connection, std::int64_t registration_id) {
  // As the "sold" possession event: a sold time already recorded is kept.
  const auto changed = TRY(db::conn_execute(connection,
                                            "UPDATE phone_registrations SET is_sold = 1, sold_at = COALESCE(sold_at, "
                                            "datetime('now')) WHERE id = ?1 AND is_sold = 0",
                                            {registration_id}));
  if (changed == 1) return {};
  auto sold = TRY(db::query_optional_row(connection, "SELECT is_sold FROM phone_registrations WHERE id = ?1",
                                         {registration_id},
                                         [](const db::Row& row) { return row.get_value(0); }));
  if (!sold) return refuse(fmt::format("Phone registration {} not found.", registration_id));
  const auto* flag = std::get_if<std::int64_t>(&*sold);
  if (flag && *flag == 1)
    return refuse(
        fmt::format("Device (phone_register_id {}) already sold. Refresh and verify availability.", registration_id));
  if (flag && *flag == 0)
    return refuse(fmt::format("Concurrency error: device {} was just sold by another terminal.", registration_id));
  // Neither 0 nor 1: the register's row is damaged; selling it would hide that.
  return refuse(fmt::format("Phone registration {} has an unreadable sold flag; check it in the phone register.",
                            registration_id));
}

}  // namespace pos::phone
