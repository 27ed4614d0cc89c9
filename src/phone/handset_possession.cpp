#include "phone/handset_possession.hpp"

#include <string>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {

Result<std::optional<std::int64_t>> find_handset_registration_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode) {
  const std::string_view trimmed = db::trim_unicode(barcode);
  if (trimmed.empty()) return std::optional<std::int64_t>();
  return db::query_optional_row(connection,
                                "SELECT id FROM phone_registrations WHERE product_barcode = ?1 AND deleted_at IS NULL "
                                "ORDER BY id DESC LIMIT 1",
                                {trimmed}, db::read_int64);
}

Result<void> apply_phone_possession_event(db::Connection& connection, std::int64_t registration_id,
                                          PossessionEvent event, std::optional<std::string_view> reason) {
  const auto product = TRY(db::query_optional_row(connection,
                                                  "SELECT product_barcode FROM phone_registrations WHERE id = ?1",
                                                  {registration_id}, db::read_optional_text));
  const std::string_view given = reason ? db::trim_unicode(*reason) : std::string_view();
  const std::string why(given.empty() ? (event == PossessionEvent::Sold ? "sold" : "returned") : given);

  if (event == PossessionEvent::Sold) {
    TRY(db::conn_execute(connection,
                         "UPDATE phone_acquisition_cycles SET status = 'sold', sold_at = COALESCE(sold_at, "
                         "datetime('now')) WHERE phone_registration_id = ?1 AND status = 'in_stock'",
                         {registration_id}));
    TRY(db::conn_execute(connection,
                         "UPDATE phone_registrations SET is_sold = 1, sold_at = COALESCE(sold_at, datetime('now')) "
                         "WHERE id = ?1",
                         {registration_id}));
  } else {
    const auto reopened = TRY(db::conn_execute(
        connection,
        "UPDATE phone_acquisition_cycles SET status = 'in_stock', sold_at = NULL, sold_sale_item_id = NULL, "
        "sale_price_cents = NULL WHERE id = (SELECT id FROM phone_acquisition_cycles WHERE phone_registration_id = ?1 "
        "ORDER BY cycle_number DESC LIMIT 1) AND status <> 'in_stock'",
        {registration_id}));
    if (reopened == 0) {
      const auto cycles = TRY(db::query_row(connection,
                                            "SELECT COUNT(*) FROM phone_acquisition_cycles WHERE "
                                            "phone_registration_id = ?1",
                                            {registration_id}, db::read_int64));
      if (cycles == 0)
        TRY(db::conn_execute(connection,
                             "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, acquired_at, "
                             "acquire_reason, status) VALUES (?1, 1, datetime('now'), ?2, 'in_stock')",
                             {registration_id, why}));
    }
    TRY(db::conn_execute(connection, "UPDATE phone_registrations SET is_sold = 0, sold_at = NULL WHERE id = ?1",
                         {registration_id}));
  }

  const std::string barcode = product && *product ? std::string(db::trim_unicode(**product)) : std::string();
  if (!barcode.empty()) {
    // The stored text names the product, as the register wrote it.
    TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = ?1, requires_serial = 1 WHERE barcode = ?2",
                         {event == PossessionEvent::Sold ? 0 : 1, **product}));
  }
  return {};
}

}  // namespace pos::phone
