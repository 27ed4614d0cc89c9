// The cash-drawer import: the closed shifts of `pos_register_shifts`, then
// the shift that was open when the older release last ran
// (`pos_active_shift`, one object), each with its cash movements. Every
// movement is tied to the row id of the shift inserted just before it.
#include <optional>

#include <fmt/format.h>

#include "schema/legacy_import_records.hpp"
#include "schema/legacy_import_support.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::db::legacy {
namespace {

constexpr std::string_view kShiftsKey = "pos_register_shifts";
constexpr std::string_view kActiveShiftKey = "pos_active_shift";

constexpr std::string_view kInsertShift = R"(INSERT OR IGNORE INTO register_shifts
    (shift_id, opened_at, closed_at,
     opening_balance, opening_balance_cents, closing_balance, closing_balance_cents,
     expected_balance, expected_balance_cents, difference, difference_cents,
     total_sales_cash, total_sales_cash_cents, total_sales_card, total_sales_card_cents,
     total_refunds, total_refunds_cents, notes, opened_by, closed_by, status)
    VALUES (?1, ?2, ?3,
     ?4, CAST(ROUND(?4 * 100) AS INTEGER), ?5, CAST(ROUND(?5 * 100) AS INTEGER),
     ?6, CAST(ROUND(?6 * 100) AS INTEGER), ?7, CAST(ROUND(?7 * 100) AS INTEGER),
     ?8, CAST(ROUND(?8 * 100) AS INTEGER), ?9, CAST(ROUND(?9 * 100) AS INTEGER),
     ?10, CAST(ROUND(?10 * 100) AS INTEGER), ?11, ?12, ?13, ?14))";

// The open shift: its closing figures stay NULL, and it is open whatever
// status the stored object names.
constexpr std::string_view kInsertActiveShift = R"(INSERT OR IGNORE INTO register_shifts
    (shift_id, opened_at, opening_balance, opening_balance_cents,
     total_sales_cash, total_sales_cash_cents, total_sales_card, total_sales_card_cents,
     total_refunds, total_refunds_cents, notes, opened_by, status)
    VALUES (?1, ?2, ?3, CAST(ROUND(?3 * 100) AS INTEGER),
     ?4, CAST(ROUND(?4 * 100) AS INTEGER), ?5, CAST(ROUND(?5 * 100) AS INTEGER),
     ?6, CAST(ROUND(?6 * 100) AS INTEGER), ?7, ?8, 'open'))";

constexpr std::string_view kInsertMovement = R"(INSERT INTO cash_movements
    (movement_id, shift_db_id, type, amount, amount_cents, reason, timestamp, user)
    VALUES (?1, ?2, ?3, ?4, CAST(ROUND(?4 * 100) AS INTEGER), ?5, ?6, ?7))";

// Inserts the movements of the shift just inserted as `shift_row_id`. A
// movement that is not an object (or a `movements` member that is not a
// list) is kept in the quarantine with the shift's row id, so it can still be
// tied to its shift by hand.
class MovementImport {
 public:
  explicit MovementImport(Connection& connection) : connection_(connection) {}

  Result<void> insert_for(std::string_view key, std::optional<std::int64_t> position, std::int64_t shift_row_id,
                          const json::Value& shift) {
    const json::Value* movements = shift.get("movements");
    if (!movements || movements->is_null()) return {};
    if (!movements->is_array())
      return keep_unimported(connection_, key, position, json::json_value_to_text(*movements),
                             fmt::format("movements of register shift row {} are not a JSON list", shift_row_id));
    const auto& list = movements->as_array();
    for (std::size_t j = 0; j < list.size(); ++j) {
      const json::Value& m = list[j];
      if (!m.is_object()) {
        TRY(keep_unimported(connection_, key, position, json::json_value_to_text(m),
                            fmt::format("movement {} of register shift row {} is not a JSON object", j, shift_row_id)));
        continue;
      }
      if (!statement_) statement_ = TRY(conn_prepare(connection_, kInsertMovement));
      TRY(statement_->execute({text(m, "id"), shift_row_id, text(m, "type"), real(m, "amount"), text(m, "reason"),
                               text(m, "timestamp"), optional_text(m, "user")}));
    }
    return {};
  }

 private:
  Connection& connection_;
  std::optional<Statement> statement_;
};

Result<void> import_closed_shifts(Connection& connection, MovementImport& movements) {
  const ListImport list{
      .key = kShiftsKey,
      .insert_sql = kInsertShift,
      .imported_line = "Migrated {} register shifts to dedicated table",
  };
  auto insert_shift = [&](Statement& insert, const json::Value& r, std::int64_t position) -> Result<bool> {
    const bool added = TRY(inserted_row(insert.execute(
        {text(r, "id"), text(r, "opened_at"), optional_text(r, "closed_at"), real(r, "opening_balance"),
         optional_real(r, "closing_balance"), optional_real(r, "expected_balance"), optional_real(r, "difference"),
         real(r, "total_sales_cash"), real(r, "total_sales_card"), real(r, "total_refunds"), text(r, "notes"),
         text(r, "opened_by"), optional_text(r, "closed_by"), text(r, "status", "closed")})));
    // A refused shift is kept whole, movements included.
    if (added) TRY(movements.insert_for(kShiftsKey, position, last_insert_rowid(connection), r));
    return added;
  };
  return import_list(connection, list, insert_shift);
}

Result<void> import_active_shift(Connection& connection, MovementImport& movements) {
  constexpr std::string_view kLine = "Migrated active shift to dedicated table";
  const auto stored = TRY(read_value(connection, kActiveShiftKey));
  if (!stored) return {};
  Tally tally;
  // The older release wrote "null" (or nothing) when no shift was open.
  if (stored->empty() || *stored == "null") return finish_key(connection, kActiveShiftKey, kLine, tally);

  auto shift = json::parse_json_value_text(*stored);
  std::string refused;
  if (!shift) refused = fmt::format("not JSON: {}", shift.error().message);
  else if (shift->is_null()) return finish_key(connection, kActiveShiftKey, kLine, tally);
  else if (!shift->is_object()) refused = "not a JSON object";
  else {
    const json::Value& r = *shift;
    const bool added = TRY(inserted_row(conn_execute(
        connection, kInsertActiveShift,
        {text(r, "id"), text(r, "opened_at"), real(r, "opening_balance"), real(r, "total_sales_cash"),
         real(r, "total_sales_card"), real(r, "total_refunds"), text(r, "notes"), text(r, "opened_by")})));
    if (added) {
      TRY(movements.insert_for(kActiveShiftKey, std::nullopt, last_insert_rowid(connection), r));
      tally.imported = 1;
    } else {
      refused = "refused by an existing row";
    }
  }
  if (!refused.empty()) {
    TRY(keep_unimported(connection, kActiveShiftKey, std::nullopt, *stored, refused));
    tally.kept = 1;
  }
  return finish_key(connection, kActiveShiftKey, kLine, tally);
}

}  // namespace

Result<void> import_legacy_register_shifts(Connection& connection) {
  MovementImport movements(connection);
  TRY(import_closed_shifts(connection, movements));
  return import_active_shift(connection, movements);
}

}  // namespace pos::db::legacy
