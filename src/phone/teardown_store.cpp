// Recording a teardown and previewing its number.
#include "phone/teardown_store.hpp"

#include <ctime>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/teardown_cost.hpp"
#include "phone/teardown_part_stock.hpp"

namespace pos::phone {

namespace {

constexpr std::string_view kNextNumberSql = "SELECT COALESCE(MAX(teardown_number), 0) + 1 FROM phone_teardowns";

// The workshop's wall-clock time, which the teardown, the donor's closed
// cycle and the stocked lines all share.
std::string local_wall_clock(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct DonorRow {
  std::string brand;
  std::string model;
  std::optional<std::string> imei;
  std::string device_status;
  std::int64_t for_parts = 0;
  std::optional<std::string> product_barcode;
};

Result<DonorRow> read_donor_row(const db::Row& row) {
  return DonorRow{TRY(row.get_text(0)),          TRY(row.get_text(1)),  TRY(row.get_optional_text(2)),
                  TRY(row.get_text(3)),          TRY(row.get_int64(4)), TRY(row.get_optional_text(5))};
}

// What the teardown records of its donor.
struct Donor {
  std::optional<std::int64_t> registration_id;
  // The open cycle that the teardown closes.
  std::optional<std::int64_t> cycle_id;
  std::string brand;
  std::string model;
  std::optional<std::string> imei;
  std::int64_t prior_for_parts = 0;
  std::optional<std::string> product_barcode;
};

Result<Donor> read_donor(db::Connection& connection, const PhoneTeardownInput& input) {
  if (!input.phone_registration_id) {
    Donor unregistered;
    unregistered.brand = input.donor_brand;
    unregistered.model = input.donor_model;
    return unregistered;
  }
  const auto id = *input.phone_registration_id;
  auto row = TRY(db::query_optional_row(connection,
                                        "SELECT brand, model, imei, device_status, COALESCE(acquired_for_parts, 0), "
                                        "product_barcode FROM phone_registrations "
                                        "WHERE id = ?1 AND deleted_at IS NULL",
                                        {id}, read_donor_row));
  if (!row) return db::sql_invalid_input_error("Donor handset not found in the phone register");
  if (row->device_status == "lost" || row->device_status == "stolen" || row->device_status == "blocked") {
    return db::sql_invalid_input_error_owned(
        fmt::format("Cannot dismantle a handset flagged as '{}'", row->device_status));
  }
  // Only a handset the shop holds can be taken apart: one already sold or
  // written off has no cycle to close, and its parts are not ours to stock.
  auto cycle = TRY(db::query_optional_row(connection,
                                          "SELECT id FROM phone_acquisition_cycles "
                                          "WHERE phone_registration_id = ?1 AND status = 'in_stock' "
                                          "ORDER BY cycle_number DESC LIMIT 1",
                                          {id}, db::read_int64));
  if (!cycle) return db::sql_invalid_input_error("Donor handset is not in stock");
  return Donor{id, *cycle, std::move(row->brand), std::move(row->model), std::move(row->imei), row->for_parts,
               std::move(row->product_barcode)};
}

// Closes the donor's cycle as written off and takes its handset off the shelf.
Result<void> write_off_donor(db::Connection& connection, const Donor& donor, std::string_view time) {
  const auto closed = TRY(db::conn_execute(connection,
                                           "UPDATE phone_acquisition_cycles SET status = 'written_off', sold_at = ?1 "
                                           "WHERE id = ?2 AND status = 'in_stock'",
                                           {time, *donor.cycle_id}));
  if (closed != 1) return db::sql_invalid_input_error("Donor handset is not in stock");
  TRY(db::conn_execute(connection, "UPDATE phone_registrations SET acquired_for_parts = 1 WHERE id = ?1",
                       {*donor.registration_id}));
  if (donor.product_barcode && !db::trim_unicode(*donor.product_barcode).empty()) {
    TRY(db::conn_execute(connection,
                         "UPDATE products SET stock_quantity = 0 WHERE barcode = ?1 AND stock_quantity > 0",
                         {*donor.product_barcode}));
  }
  return {};
}

Result<void> insert_line(db::Connection& connection, std::int64_t teardown_id, const PhoneTeardownLineInput& line,
                         std::int64_t qty, std::optional<std::int64_t> product_id,
                         std::optional<std::string_view> stocked_at) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO phone_teardown_lines (teardown_id, component_id, disposition, functional_grade, "
                       "cosmetic_grade, qty, product_barcode, product_id, pull_code, allocated_cost_cents, "
                       "expected_price_cents, notes, stocked_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                       {teardown_id, line.component_id, line.disposition, line.functional_grade, line.cosmetic_grade,
                        qty, line.product_barcode, product_id, line.pull_code, line.allocated_cost_cents,
                        line.expected_price_cents, line.notes, stocked_at}));
  return {};
}

// A dismantled handset leaves no column for why it left stock; like a
// write-off, the reason goes to the audit log in the same transaction.
Result<void> audit_dismantling(db::Connection& connection, const Donor& donor, std::int64_t number,
                               std::string_view notes, const TeardownActor& actor) {
  auto reason = fmt::format("Dismantled in teardown #{}", number);
  if (const auto note = db::trim_unicode(notes); !note.empty()) reason += fmt::format(": {}", note);
  TRY(accounts::insert_audit_log_entry(connection,
                                       accounts::AuditRow{.action = "phone_register.dismantled",
                                                          .user = std::string(actor.name),
                                                          .details = std::move(reason),
                                                          .entity_type = std::string("phone_registration"),
                                                          .entity_id = std::to_string(*donor.registration_id)},
                                       actor.now));
  return {};
}

}  // namespace

Result<std::int64_t> db_phone_teardown_create(db::Database& db, const PhoneTeardownInput& input,
                                              const TeardownActor& actor) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::deferred(connection));

  const auto donor = TRY(read_donor(connection, input));
  const auto amount = TRY(amount_to_allocate(input.donor_cost_cents, input.scrap_value_cents));
  const auto total = TRY(allocation_total(input.lines));
  if (amount > 0 && total != amount) {
    return db::sql_invalid_input_error_owned(
        fmt::format("Allocation mismatch: lines total {} cents but {} cents must be allocated", total, amount));
  }
  if (input.lines.empty()) return db::sql_invalid_input_error("A teardown must record at least one component");

  const auto number = TRY(db::query_row(connection, kNextNumberSql, {}, db::read_int64));
  const auto time = local_wall_clock(actor.now);

  TRY(db::conn_execute(connection,
                       "INSERT INTO phone_teardowns (teardown_number, phone_registration_id, phone_cycle_id, "
                       "donor_brand, donor_model, donor_imei, donor_cost_cents, scrap_value_cents, allocation_method, "
                       "allocated_cents, technician, notes, donor_prior_for_parts, torn_down_at) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
                       {number, donor.registration_id, donor.cycle_id, donor.brand, donor.model, donor.imei,
                        input.donor_cost_cents, input.scrap_value_cents, input.allocation_method, total,
                        input.technician, input.notes, donor.prior_for_parts, time}));
  const auto teardown_id = db::last_insert_rowid(connection);

  if (donor.registration_id) {
    TRY(write_off_donor(connection, donor, time));
    TRY(audit_dismantling(connection, donor, number, input.notes, actor));
  }

  const SalvageContext salvage{number, donor.brand, donor.model, actor.name};
  for (const auto& line : input.lines) {
    const auto qty = counted_qty(line.qty);
    std::optional<std::int64_t> product_id;
    std::optional<std::string_view> stocked_at;
    if (line.disposition == "harvested" || line.disposition == "kept") {
      if (line.product_barcode && !db::trim_unicode(*line.product_barcode).empty()) {
        product_id = TRY(stock_salvaged_part(connection, line, *line.product_barcode, qty, salvage));
      }
      stocked_at = time;
    }
    TRY(insert_line(connection, teardown_id, line, qty, product_id, stocked_at));
  }

  TRY(tx.commit());
  return teardown_id;
}

Result<std::int64_t> db_phone_teardown_next_number(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, kNextNumberSql, {}, db::read_int64);
}

}  // namespace pos::phone
