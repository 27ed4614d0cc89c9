// Reversing a teardown: the record stays, marked reversed; the stocked parts
// leave stock again and the donor comes back as it was.
#include <optional>
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/teardown_store.hpp"

namespace pos::phone {

namespace {

struct TeardownRow {
  std::optional<std::int64_t> registration_id;
  std::optional<std::int64_t> cycle_id;
  std::optional<std::string> reversed_at;
  std::int64_t prior_for_parts = 0;
};

Result<TeardownRow> read_teardown_row(const db::Row& row) {
  return TeardownRow{TRY(row.get_optional_int64(0)), TRY(row.get_optional_int64(1)), TRY(row.get_optional_text(2)),
                     TRY(row.get_int64(3))};
}

struct StockedLine {
  std::int64_t product_id = 0;
  std::int64_t qty = 0;
};

Result<StockedLine> read_stocked_line(const db::Row& row) {
  return StockedLine{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
}

struct DonorCycle {
  std::int64_t id = 0;
  std::int64_t number = 0;
  std::string status;
};

Result<DonorCycle> read_donor_cycle(const db::Row& row) {
  return DonorCycle{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2))};
}

// The cycle the teardown closed; rows written before the teardown kept it
// name the handset's latest cycle instead.
Result<std::optional<DonorCycle>> closed_cycle(db::Connection& connection, std::int64_t registration_id,
                                               std::optional<std::int64_t> cycle_id) {
  if (cycle_id) {
    return db::query_optional_row(connection,
                                  "SELECT id, cycle_number, status FROM phone_acquisition_cycles "
                                  "WHERE id = ?1 AND phone_registration_id = ?2",
                                  {*cycle_id, registration_id}, read_donor_cycle);
  }
  return db::query_optional_row(connection,
                                "SELECT id, cycle_number, status FROM phone_acquisition_cycles "
                                "WHERE phone_registration_id = ?1 ORDER BY cycle_number DESC LIMIT 1",
                                {registration_id}, read_donor_cycle);
}

// Puts the donor back on the shelf: its closed cycle opens again, it is no
// longer sold and its product holds it. A handset bought back since the
// teardown lives in a newer cycle already, and then nothing is reopened.
Result<void> restore_donor(db::Connection& connection, std::int64_t registration_id,
                           std::optional<std::int64_t> cycle_id, std::int64_t prior_for_parts) {
  TRY(db::conn_execute(connection, "UPDATE phone_registrations SET acquired_for_parts = ?1 WHERE id = ?2",
                       {prior_for_parts, registration_id}));
  const auto cycle = TRY(closed_cycle(connection, registration_id, cycle_id));
  if (!cycle || cycle->status != "written_off") return {};
  const auto newer = TRY(db::query_row(connection,
                                       "SELECT COUNT(*) FROM phone_acquisition_cycles "
                                       "WHERE phone_registration_id = ?1 AND (cycle_number > ?2 OR status = 'in_stock')",
                                       {registration_id, cycle->number}, db::read_int64));
  if (newer > 0) return {};

  TRY(db::conn_execute(connection,
                       "UPDATE phone_acquisition_cycles SET status = 'in_stock', sold_at = NULL, "
                       "sold_sale_item_id = NULL, sale_price_cents = NULL WHERE id = ?1",
                       {cycle->id}));
  TRY(db::conn_execute(connection, "UPDATE phone_registrations SET is_sold = 0, sold_at = NULL WHERE id = ?1",
                       {registration_id}));
  auto barcode = TRY(db::query_row(connection, "SELECT product_barcode FROM phone_registrations WHERE id = ?1",
                                   {registration_id},
                                   [](const db::Row& row) { return row.get_optional_text(0); }));
  if (barcode && !db::trim_unicode(*barcode).empty()) {
    TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity = 1 WHERE barcode = ?1", {*barcode}));
  }
  return {};
}

}  // namespace

Result<void> db_phone_teardown_reverse(db::Database& db, std::int64_t teardown_id, std::string_view reason,
                                       const TeardownActor& actor) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::deferred(connection));

  auto teardown = TRY(db::query_optional_row(connection,
                                             "SELECT phone_registration_id, phone_cycle_id, "
                                             "reversed_at, COALESCE(donor_prior_for_parts, 0) "
                                             "FROM phone_teardowns WHERE id = ?1",
                                             {teardown_id}, read_teardown_row));
  if (!teardown) return db::sql_invalid_input_error("Teardown not found");
  if (teardown->reversed_at) return tx.commit();

  // The parts go back out of the products that actually received them.
  const auto lines = TRY(db::query_rows(connection,
                                        "SELECT product_id, qty FROM phone_teardown_lines "
                                        "WHERE teardown_id = ?1 AND product_id IS NOT NULL AND stocked_at IS NOT NULL "
                                        "AND voided_at IS NULL",
                                        {teardown_id}, read_stocked_line));
  for (const auto& line : lines) {
    TRY(db::conn_execute(connection,
                         "UPDATE products SET stock_quantity = MAX(0, stock_quantity - ?1) WHERE id = ?2",
                         {line.qty, line.product_id}));
  }

  if (teardown->registration_id) {
    TRY(restore_donor(connection, *teardown->registration_id, teardown->cycle_id, teardown->prior_for_parts));
  }

  TRY(db::conn_execute(connection,
                       "UPDATE phone_teardown_lines SET voided_at = datetime('now') "
                       "WHERE teardown_id = ?1 AND voided_at IS NULL",
                       {teardown_id}));
  TRY(db::conn_execute(connection,
                       "UPDATE phone_teardowns SET reversed_at = datetime('now'), reversed_by = ?1, "
                       "reversed_reason = ?2 WHERE id = ?3",
                       {actor.name, reason, teardown_id}));
  return tx.commit();
}

}  // namespace pos::phone
