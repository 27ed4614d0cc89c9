// Commercial documents at shop scale: 10,000 stored invoices of 2025 (three
// lines each). The save of a new 50-line invoice (validation, number, totals,
// snapshot, lines, activity and read-back) beside a plain SQL transaction
// that inserts the same document row and 50 lines on the same connection;
// and the accountant's export of the whole year. Figures are medians of 5
// runs of 20 saves (one export) after one warm-up.
#include <spdlog/spdlog.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "commercial/document_store.hpp"
#include "commercial/journal_export.hpp"
#include "db/statement.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;
using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 10'000;
constexpr int kLines = 50;
constexpr int kSavesPerRun = 20;

Result<void> seed(db::Connection& c) {
  const auto run = [&](const char* sql) { return db::conn_execute_no_params(c, sql); };
  TRY(run("BEGIN IMMEDIATE"));
  TRY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
          "INSERT INTO commercial_documents (public_id, kind, status, party_role, party_id, party_name, "
          "document_number, issued_at, subtotal_cents, vat_20_cents, total_cents, balance_due_cents, "
          "party_snapshot_json, locked_at) SELECT printf('cdoc_seed_%05d', i), 'invoice', 'sent', 'customer', "
          "printf('ptn_%d', i % 200), printf('Client %d', i % 200), printf('FAC-2025-%05d', i), "
          "date('2025-01-01', '+' || (i % 365) || ' days'), 30000, 6000, 36000, 36000, '{}', '2025-01-01' FROM n"));
  TRY(run("WITH RECURSIVE l(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM l WHERE k < 3) "
          "INSERT INTO commercial_document_lines (document_public_id, line_order, description, quantity, "
          "unit_price_cents, vat_rate, total_cents) SELECT d.public_id, k, 'Line ' || k, 1, 10000, 20, 10000 "
          "FROM commercial_documents d, l"));
  TRY(run("COMMIT"));
  TRY(run("ANALYZE"));
  return {};
}

commercial::CommercialDocument new_invoice() {
  commercial::CommercialDocument d;
  d.kind = "invoice";
  d.status = "draft";
  d.party_role = "customer";
  d.party_id = "ptn_7";
  d.party_name = "Client 7";
  d.currency = "DH";
  d.issued_at = "2026-03-01";
  d.due_at = "2026-03-31";
  d.payment_schedule_json = "[]";
  d.party_snapshot_json = "{\"name\":\"Client 7\"}";
  for (int i = 0; i < kLines; ++i)
    d.lines.push_back({std::nullopt, i, "Article " + std::to_string(i), 2, 12.5 + i, 0, 20, 0});
  return d;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) die(sqlite3_errmsg(db));
}

// The same rows by hand: one document and its 50 lines in one transaction.
void plain_save(sqlite3* db, sqlite3_stmt* document, sqlite3_stmt* line, int serial) {
  check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
  const auto id = "cdoc_plain_" + std::to_string(serial);
  const auto number = "RAW-" + std::to_string(serial);
  sqlite3_reset(document);
  sqlite3_bind_text(document, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(document, 2, number.c_str(), -1, SQLITE_TRANSIENT);
  check(sqlite3_step(document), db);
  for (int i = 0; i < kLines; ++i) {
    sqlite3_reset(line);
    sqlite3_bind_text(line, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(line, 2, i);
    const auto description = "Article " + std::to_string(i);
    sqlite3_bind_text(line, 3, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(line, 4, 1250 + 100 * i);
    sqlite3_bind_int64(line, 5, 2 * (1250 + 100 * i));
    check(sqlite3_step(line), db);
  }
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const TempStore store("pos-commercial-bench");
  db::Database database = store.open();
  const auto seeding = Clock::now();
  {
    auto guard = must(database.conn(), "lock");
    if (auto seeded = seed(*guard); !seeded) die("seed: " + seeded.error().message);
  }
  std::printf("seeded %d documents in %.1f s\n", kDocuments,
              std::chrono::duration<double>(Clock::now() - seeding).count());

  const auto invoice = new_invoice();
  const auto now = std::chrono::system_clock::now();
  int plain_serial = 0;
  sqlite3_stmt* document = nullptr;
  sqlite3_stmt* line = nullptr;
  {
    auto guard = must(database.conn(), "lock");
    sqlite3* db = guard->handle();
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO commercial_documents (public_id, kind, status, party_role, party_id, "
                             "party_name, document_number, currency, issued_at, due_at, subtotal_cents, "
                             "vat_20_cents, total_cents, balance_due_cents, payment_schedule_json, "
                             "party_snapshot_json, company_snapshot_json, created_by) VALUES (?1, 'invoice', "
                             "'draft', 'customer', 'ptn_7', 'Client 7', ?2, 'DH', '2026-03-01', '2026-03-31', "
                             "185000, 37000, 222000, 222000, '[]', '{\"name\":\"Client 7\"}', '{}', 'bench')",
                             -1, &document, nullptr),
          db);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO commercial_document_lines (document_public_id, line_order, description, "
                             "quantity, unit_price_cents, discount_cents, vat_rate, total_cents) VALUES (?1, ?2, ?3, "
                             "2, ?4, 0, 20, ?5)",
                             -1, &line, nullptr),
          db);
  }

  const auto save_figures = medians(
      [&] {
        for (int i = 0; i < kSavesPerRun; ++i)
          must(commercial::db_save_commercial_document(database, invoice, "bench", now), "save");
      },
      [&] {
        auto guard = must(database.conn(), "lock");
        for (int i = 0; i < kSavesPerRun; ++i) plain_save(guard->handle(), document, line, ++plain_serial);
      });
  sqlite3_finalize(document);
  sqlite3_finalize(line);
  report("save 20 new 50-line invoices", save_figures, "per save " + std::to_string(save_figures.first / kSavesPerRun) +
                                                          " ms vs " + std::to_string(save_figures.second / kSavesPerRun) +
                                                          " ms");

  std::size_t bytes = 0;
  std::vector<double> exports;
  for (int i = 0; i <= kRuns; ++i) {
    const auto ms = millis_of([&] { bytes = must(commercial::db_export_commercial_fec(database, 2025), "export").size(); });
    if (i > 0) exports.push_back(ms);
  }
  std::ranges::sort(exports);
  std::printf("export of the 2025 journal (%d documents, %zu bytes): %.1f ms\n", kDocuments, bytes,
              exports[exports.size() / 2]);
  return 0;
}
