// v31 moves the stock takes of the single-table form (items in one JSON text
// per row) into sessions and lines of mode "snapshot"; v32 creates the ledger
// of sold IMEIs from the paid sales recorded so far.
#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"
#include "json/json.hpp"

namespace pos::db {
namespace {

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

constexpr std::string_view kSelectLegacyStockTakes =
    "SELECT id, session_id, name, status, started_at, completed_at, started_by, total_products, counted_products, "
    "discrepancies, notes, items_json FROM stock_takes ORDER BY id";

constexpr std::string_view kInsertSession = R"(INSERT INTO stock_take_sessions
    (session_number, status, started_by, started_at, committed_at, cancelled_at, notes, mode)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'snapshot'))";

constexpr std::string_view kInsertLine = R"(INSERT INTO stock_take_lines
    (session_id, product_barcode, product_name, expected_qty, counted_qty, variance, approved)
    VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))";

// The quantities of a line are 32-bit in the session tables; a larger count
// keeps its low 32 bits, and the variance is taken in the same width.
std::int32_t low_32_bits(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

struct SessionLine {
  std::string barcode;
  std::string name;
  std::int32_t expected = 0;
  std::int32_t counted = 0;
  std::int32_t variance = 0;
  bool approved = false;
};

SessionLine line_from_item(const json::Value& item) {
  auto text = [&](std::string_view key) -> const std::string* {
    const json::Value* member = item.get(key);
    return member ? member->get_string() : nullptr;
  };
  auto integer = [&](std::string_view key) -> std::int64_t {
    const json::Value* member = item.get(key);
    return member ? member->get_i64().value_or(0) : 0;
  };
  SessionLine line;
  line.barcode = text("barcode") ? *text("barcode") : std::string();
  line.name = text("product_name") ? *text("product_name") : std::string("Unknown");
  line.expected = low_32_bits(integer("expected_quantity"));
  line.counted = low_32_bits(integer("counted_quantity"));
  line.variance = static_cast<std::int32_t>(static_cast<std::uint32_t>(line.counted) -
                                            static_cast<std::uint32_t>(line.expected));
  line.approved = text("status") && *text("status") == "counted";
  return line;
}

// A stock take without a session identifier still becomes a session: it gets
// one derived from its row id, which a repeated run finds again.
std::string session_number_of(const LegacyStockTake& take) {
  if (take.session_id && !take.session_id->empty()) return *take.session_id;
  return fmt::format("legacy-stock-take-{}", take.id);
}

Result<bool> session_exists(Connection& c, const std::string& session_number) {
  auto found = TRY(query_optional_row(c, "SELECT 1 FROM stock_take_sessions WHERE session_number = ?1 LIMIT 1",
                                      {session_number}, read_int64));
  return found.has_value();
}

Result<void> migrate_stock_take(Connection& c, const LegacyStockTake& take) {
  const std::string status = take.status.value_or("");
  const char* session_status = status == "completed" ? "committed" : status == "in_progress" ? "open" : "cancelled";
  const std::optional<std::string> committed_at =
      status == "completed" ? take.completed_at : std::optional<std::string>();
  const std::optional<std::string> cancelled_at =
      status == "cancelled" ? take.completed_at : std::optional<std::string>();
  TRY(conn_execute(c, kInsertSession,
                   {session_number_of(take), session_status, take.started_by, take.started_at.value_or(""),
                    committed_at, cancelled_at, take.notes}));
  const std::int64_t session_id = last_insert_rowid(c);

  // Items that are not a JSON array leave the session without lines; the
  // legacy row keeps them.
  if (!take.items_json) return {};
  auto items = json::parse_json_value_list(*take.items_json);
  if (!items) return {};
  for (const json::Value& item : *items) {
    const SessionLine line = line_from_item(item);
    TRY(conn_execute(c, kInsertLine,
                     {session_id, line.barcode, line.name, line.expected, line.counted, line.variance,
                      line.approved ? 1 : 0}));
  }
  return {};
}

}  // namespace

Result<LegacyStockTake> read_legacy_stock_take_row(const Row& row) {
  auto counter = [&](int index) -> std::optional<std::int64_t> {
    auto value = row.get_optional_int64(index);
    return value ? *value : std::nullopt;
  };
  LegacyStockTake take;
  take.id = TRY(row.get_int64(0));
  take.session_id = TRY(row.get_optional_text(1));
  take.name = TRY(row.get_optional_text(2));
  take.status = TRY(row.get_optional_text(3));
  take.started_at = TRY(row.get_optional_text(4));
  take.completed_at = TRY(row.get_optional_text(5));
  take.started_by = TRY(row.get_optional_text(6));
  take.total_products = counter(7);
  take.counted_products = counter(8);
  take.discrepancies = counter(9);
  take.notes = TRY(row.get_optional_text(10));
  take.items_json = TRY(row.get_optional_text(11));
  return take;
}

Result<void> migration_v31(Connection& c) {
  TRY(add_column_if_missing(c, "stock_take_sessions", "mode", "TEXT NOT NULL DEFAULT 'scan'"));
  // Everything is read before anything is written.
  const auto takes = TRY(query_rows(c, kSelectLegacyStockTakes, {}, read_legacy_stock_take_row));
  std::int64_t migrated = 0;
  for (const LegacyStockTake& take : takes) {
    // Already a session (an earlier run, or an earlier row of this run with
    // the same identifier): the legacy row stays where it is.
    if (TRY(session_exists(c, session_number_of(take)))) continue;
    TRY(migrate_stock_take(c, take));
    ++migrated;
  }
  logger()->info("Migrated {} stock-take sessions from stock_takes to stock_take_sessions", migrated);
  return {};
}

Result<void> migration_v32(Connection& c) {
  TRY(run_required(c, R"(CREATE TABLE IF NOT EXISTS sold_imeis (
    imei TEXT PRIMARY KEY NOT NULL,
    sale_item_id INTEGER NOT NULL,
    sold_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (sale_item_id) REFERENCES sale_items(id) ON DELETE CASCADE
))"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_sold_imeis_sale_item ON sold_imeis(sale_item_id)"));
  // An IMEI sold on several paid items is recorded once, by its first item.
  TRY(run_required(c, R"(INSERT OR IGNORE INTO sold_imeis (imei, sale_item_id, sold_at)
    SELECT si.imei, si.id, s.timestamp
    FROM sale_items si
    JOIN sales s ON s.id = si.sale_id
    WHERE si.imei IS NOT NULL AND si.imei <> '' AND s.payment_status = 'paid'
    ORDER BY si.id)"));
  return {};
}

}  // namespace pos::db
