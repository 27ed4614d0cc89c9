// The second part of the start-up tables (credit, gift cards, staff, floors,
// audit, expenses, customers, company profile, commercial documents,
// register, stock, goods receipts, Z reports) and the parcel tables: what a
// new file gets, what a repeated start leaves alone, what older tables gain,
// and the rules the tables enforce.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "schema/base_schema.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"
#include "schema/row_dump.hpp"

namespace pos::db {
namespace {

using ::testing::ElementsAre;
using test::dump_rows;

constexpr const char* kTables[] = {
    "customer_credits", "credit_transactions", "gift_cards", "gift_card_transactions", "pin_lockouts",
    "time_entries", "time_shifts", "floors", "floor_tables", "reservations", "audit_log", "expenses", "customers",
    "moroccan_company_profile", "commercial_document_sequences", "commercial_documents",
    "commercial_document_lines", "commercial_document_payments", "commercial_document_activity",
    "commercial_recurring_documents", "commercial_reminder_rules", "commercial_reminder_log",
    "commercial_partners", "commercial_document_templates", "register_shifts", "cash_movements",
    "inventory_adjustments", "stock_takes", "grn", "grn_lines", "z_reports", "stock_take_sessions",
    "stock_take_lines", "schema_migrations",
};

// Everything the schema holds plus the seeded row: equal snapshots mean a
// run changed nothing.
std::vector<std::string> snapshot(Connection& c) {
  auto rows = dump_rows(c, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  for (auto& row : dump_rows(c, "SELECT * FROM moroccan_company_profile")) rows.push_back(row);
  return rows;
}

class MoneyStaffDocumentTables : public test::DbTest {
 protected:
  void create_tables(Connection& c) {
    auto created = create_customer_staff_and_document_tables(c);
    ASSERT_TRUE(created) << created.error().message;
  }
};

TEST_F(MoneyStaffDocumentTables, NewFileGetsEveryTableAndASecondRunChangesNothing) {
  auto g = guard();
  create_tables(*g);
  for (const char* table : kTables) EXPECT_TRUE(table_exists(*g, table).value()) << table;
  // Columns that only the additions bring, and indexes of each kind.
  for (auto [table, column] : {std::pair{"credit_transactions", "recorded_by"}, {"customers", "phones_json"},
                               {"customers", "loyalty_barcode"}, {"expenses", "generated_automatically"},
                               {"register_shifts", "difference_cents"}, {"reservations", "timezone_name"}})
    EXPECT_TRUE(column_exists(*g, table, column).value()) << table << "." << column;
  for (const char* index : {"idx_gift_cards_code_hash", "idx_expenses_recurring_unique", "idx_audit_log_entity",
                            "idx_commercial_doc_activity_doc", "idx_stock_take_lines_session_id"})
    EXPECT_TRUE(index_exists(*g, index).value()) << index;

  const auto first = snapshot(*g);
  create_tables(*g);
  EXPECT_EQ(snapshot(*g), first);
}

TEST_F(MoneyStaffDocumentTables, CompanyProfileIsSeededOnceAndAnEditedProfileIsKept) {
  auto g = guard();
  create_tables(*g);
  EXPECT_THAT(dump_rows(*g, "SELECT id, business_name, legal_form, country, invoice_prefix, quote_prefix, "
                            "delivery_note_prefix, credit_note_prefix, bca_prefix, br_prefix, faf_prefix, avf_prefix, "
                            "sale_account_code, purchase_account_code, receivable_account_code, payable_account_code, "
                            "bank_account_code, vat_collect_account_code, vat_deduct_account_code, ras_rate_percent, "
                            "tax_regime, ras_enabled FROM moroccan_company_profile"),
              ElementsAre("1||SARL|Morocco|FAC|DEV|BL|AV|BCA|BR|FAF|AVF|7111|6111|3421|4411|5141|4455|3455|10|real|0"));

  // The seeded row is a row of defaults with id 1.
  const auto seeded = dump_rows(*g, "SELECT * FROM moroccan_company_profile");
  exec(*g, "DELETE FROM moroccan_company_profile; INSERT INTO moroccan_company_profile (id) VALUES (1)");
  const auto defaults = dump_rows(*g, "SELECT * FROM moroccan_company_profile");
  ASSERT_EQ(seeded.size(), 1u);
  ASSERT_EQ(defaults.size(), 1u);
  // updated_at (the last column) is the time of each insert.
  EXPECT_EQ(seeded[0].substr(0, seeded[0].rfind('|')), defaults[0].substr(0, defaults[0].rfind('|')));

  exec(*g, "UPDATE moroccan_company_profile SET business_name = 'Atlas SARL', invoice_prefix = 'F'");
  create_tables(*g);
  EXPECT_THAT(dump_rows(*g, "SELECT id, business_name, invoice_prefix FROM moroccan_company_profile"),
              ElementsAre("1|Atlas SARL|F"));
}

TEST_F(MoneyStaffDocumentTables, OlderTablesGainTheirColumnsAndKeepTheirRows) {
  auto g = guard();
  exec(*g, R"(
    CREATE TABLE register_shifts (id INTEGER PRIMARY KEY AUTOINCREMENT, shift_id TEXT NOT NULL,
      opened_at TEXT NOT NULL, closed_at TEXT, opening_balance REAL NOT NULL, closing_balance REAL,
      expected_balance REAL, difference REAL, total_sales_cash REAL NOT NULL DEFAULT 0,
      total_sales_card REAL NOT NULL DEFAULT 0, total_refunds REAL NOT NULL DEFAULT 0, notes TEXT DEFAULT '',
      opened_by TEXT NOT NULL, closed_by TEXT, status TEXT NOT NULL DEFAULT 'open',
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
    INSERT INTO register_shifts (shift_id, opened_at, opening_balance, opened_by) VALUES ('s1', '2023-01-02', 150.5, 'amina');
    CREATE TABLE reservations (id INTEGER PRIMARY KEY AUTOINCREMENT, table_id INTEGER NOT NULL,
      customer_name TEXT NOT NULL, customer_phone TEXT DEFAULT '', party_size INTEGER NOT NULL DEFAULT 1,
      reserved_date TEXT NOT NULL, reserved_time TEXT NOT NULL, duration_minutes INTEGER NOT NULL DEFAULT 90,
      notes TEXT DEFAULT '', status TEXT NOT NULL DEFAULT 'pending', created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
    INSERT INTO reservations (table_id, customer_name, reserved_date, reserved_time) VALUES (3, 'Youssef', '2023-05-01', '20:00');
    CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id TEXT NOT NULL, name TEXT NOT NULL,
      phone TEXT DEFAULT '', total_spent REAL NOT NULL DEFAULT 0);
    INSERT INTO customers (customer_id, name, total_spent) VALUES ('c1', 'Salma', 99.99);
  )");
  create_tables(*g);
  EXPECT_THAT(dump_rows(*g, "SELECT shift_id, opening_balance, opening_balance_cents, closing_balance_cents, "
                            "expected_balance_cents, difference_cents, total_sales_cash_cents, "
                            "total_sales_card_cents, total_refunds_cents FROM register_shifts"),
              ElementsAre("s1|150.5|0|NULL|NULL|NULL|0|0|0"));
  EXPECT_THAT(dump_rows(*g, "SELECT customer_name, reserved_at_utc, timezone_name FROM reservations"),
              ElementsAre("Youssef||UTC"));
  EXPECT_THAT(dump_rows(*g, "SELECT customer_id, total_spent, total_spent_cents, deleted_at, phones_json, "
                            "preferred_fit FROM customers"),
              ElementsAre("c1|99.99|0|NULL|[]|NULL"));
}

// Shop data that a unique index does not fit must not stop the till: the
// index is left out, everything after it is still created.
TEST_F(MoneyStaffDocumentTables, DuplicateGiftCardHashesDoNotStopStartUp) {
  auto g = guard();
  exec(*g, R"(
    CREATE TABLE gift_cards (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL, code_hash TEXT NOT NULL,
      initial_value REAL NOT NULL);
    INSERT INTO gift_cards (code, code_hash, initial_value) VALUES ('A', 'h1', 10), ('B', 'h1', 20);
  )");
  create_tables(*g);
  EXPECT_FALSE(index_exists(*g, "idx_gift_cards_code_hash").value());
  EXPECT_TRUE(table_exists(*g, "stock_take_lines").value());
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM gift_cards"), 2);
}

TEST_F(MoneyStaffDocumentTables, TablesRefuseWhatTheirKeysForbid) {
  auto g = guard();
  create_tables(*g);
  exec(*g, R"(
    INSERT INTO gift_cards (code, code_hash, initial_value) VALUES ('GC1', 'hash-1', 100);
    INSERT INTO expenses (expense_id, date, category, amount, recurring_source_expense_id)
      VALUES ('g1', '2024-02-01', 'rent', 500, 'tpl-1');
    INSERT INTO commercial_documents (public_id, kind, party_role, party_name, document_number, issued_at)
      VALUES ('doc-1', 'invoice', 'customer', 'Client', 'FAC-1', '2024-01-01');
    INSERT INTO z_reports (z_number, generated_at) VALUES (1, '2024-01-01');
    INSERT INTO stock_take_sessions (session_number, started_at) VALUES ('ST-1', '2024-01-01');
  )");
  struct Case {
    const char* what;
    const char* sql;
  };
  const Case refused[] = {
      {"a second company profile", "INSERT INTO moroccan_company_profile (id) VALUES (2)"},
      {"a gift card code hash twice", "INSERT INTO gift_cards (code, code_hash, initial_value) VALUES ('GC2', 'hash-1', 5)"},
      {"two occurrences of one template on one date",
       "INSERT INTO expenses (expense_id, date, category, amount, recurring_source_expense_id) "
       "VALUES ('g2', '2024-02-01', 'rent', 500, 'tpl-1')"},
      {"a document public id twice",
       "INSERT INTO commercial_documents (public_id, kind, party_role, party_name, document_number, issued_at) "
       "VALUES ('doc-1', 'quote', 'customer', 'Client', 'DEV-1', '2024-01-01')"},
      {"a document number twice",
       "INSERT INTO commercial_documents (public_id, kind, party_role, party_name, document_number, issued_at) "
       "VALUES ('doc-2', 'invoice', 'customer', 'Client', 'FAC-1', '2024-01-01')"},
      {"a Z number twice", "INSERT INTO z_reports (z_number, generated_at) VALUES (1, '2024-01-02')"},
      {"a stock-take session number twice",
       "INSERT INTO stock_take_sessions (session_number, started_at) VALUES ('ST-1', '2024-01-02')"},
      {"a cash movement of a missing shift",
       "INSERT INTO cash_movements (movement_id, shift_db_id, type, amount, timestamp) VALUES ('m', 99, 'in', 1, 't')"},
      {"a receipt line of a missing note",
       "INSERT INTO grn_lines (grn_id, product_barcode, product_name, received_qty) VALUES (99, 'b', 'n', 1)"},
      {"a count line of a missing session",
       "INSERT INTO stock_take_lines (session_id, product_barcode, product_name) VALUES (99, 'b', 'n')"},
      {"a table on a missing floor", "INSERT INTO floor_tables (number, floor_id) VALUES (1, 99)"},
      {"a reservation of a missing table",
       "INSERT INTO reservations (table_id, customer_name, reserved_date, reserved_time) VALUES (99, 'c', 'd', 't')"},
      {"a credit movement of a missing account",
       "INSERT INTO credit_transactions (credit_id, amount, type) VALUES (99, 1, 'charge')"},
      {"a gift card movement of a missing card",
       "INSERT INTO gift_card_transactions (card_id, type, amount) VALUES (99, 'redeem', 1)"},
      {"a line of a missing document",
       "INSERT INTO commercial_document_lines (document_public_id, description) VALUES ('nope', 'x')"},
  };
  for (const Case& c : refused) {
    auto done = conn_execute_no_params(*g, c.sql);
    EXPECT_FALSE(done) << c.what;
    if (!done) {
      EXPECT_EQ(done.error().kind, ErrorKind::Conflict) << c.what << ": " << done.error().message;
    }
  }
  // Hand-entered expenses (no template) are not limited to one per date.
  exec(*g, R"(
    INSERT INTO expenses (expense_id, date, category, amount) VALUES ('h1', '2024-02-01', 'rent', 1), ('h2', '2024-02-01', 'rent', 1);
    INSERT INTO expenses (expense_id, date, category, amount, recurring_source_expense_id)
      VALUES ('h3', '2024-02-01', 'rent', 1, ''), ('h4', '2024-02-01', 'rent', 1, '');
  )");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM expenses"), 5);
}

TEST_F(MoneyStaffDocumentTables, DefaultsFillWhatAWriterLeavesOutAndADocumentTakesItsChildrenAlong) {
  auto g = guard();
  create_tables(*g);
  exec(*g, R"(
    INSERT INTO audit_log (entry_id, timestamp, action) VALUES ('a1', '2024-01-01 10:00:00', 'login');
    INSERT INTO time_entries (user_id, user_name, entry_type, timestamp) VALUES (1, 'Nadia', 'clock_in', 't');
    INSERT INTO commercial_documents (public_id, kind, party_role, party_name, document_number, issued_at)
      VALUES ('doc-1', 'invoice', 'customer', 'Client', 'FAC-1', '2024-01-01');
    INSERT INTO commercial_document_lines (document_public_id, description) VALUES ('doc-1', 'Service');
    INSERT INTO commercial_document_payments (document_public_id, payment_date) VALUES ('doc-1', '2024-01-05');
    INSERT INTO commercial_document_activity (document_public_id, action) VALUES ('doc-1', 'created');
    INSERT INTO commercial_reminder_log (document_public_id) VALUES ('doc-1');
  )");
  EXPECT_THAT(dump_rows(*g, "SELECT user, details, severity FROM audit_log"), ElementsAre("System||info"));
  EXPECT_THAT(dump_rows(*g, "SELECT location, auto_clocked FROM time_entries"), ElementsAre("POS Terminal|0"));
  EXPECT_THAT(dump_rows(*g, "SELECT status, currency, total_cents, balance_due_cents, payment_schedule_json, "
                            "party_snapshot_json, company_snapshot_json, created_by FROM commercial_documents"),
              ElementsAre("draft|DH|0|0|[]|{}|{}|system"));

  exec(*g, "DELETE FROM commercial_documents WHERE public_id = 'doc-1'");
  for (const char* table : {"commercial_document_lines", "commercial_document_payments",
                            "commercial_document_activity", "commercial_reminder_log"})
    EXPECT_EQ(scalar_int(*g, fmt::format("SELECT COUNT(*) FROM {}", table)), 0) << table;
}

// The parcel tables come from a step of the run order that runs on every
// start, whatever version the file already has.
TEST_F(MoneyStaffDocumentTables, ParcelTablesArriveOnAnyVersionAndTheStepIsHarmlessTwice) {
  auto g = guard();
  exec(*g, test::kSettingsTableSql);
  ASSERT_TRUE(create_migration_journal(*g));
  ASSERT_TRUE(write_setting_on(*g, "db_schema_version", "50"));
  MigrationPlan plan;
  plan.steps.push_back(parcel_tables_step());
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_TRUE(table_exists(*g, "ozon_shipments").value());
  EXPECT_TRUE(table_exists(*g, "ozon_cities").value());
  for (const char* index : {"idx_ozon_shipments_status", "idx_ozon_shipments_sale", "idx_ozon_shipments_bl",
                            "idx_ozon_shipments_created_at"})
    EXPECT_TRUE(index_exists(*g, index).value()) << index;

  exec(*g, "INSERT INTO ozon_shipments (tracking_number, receiver, phone, city_code, address) "
           "VALUES ('TRK1', 'Omar', '0600', 'CAS', 'Rue 1')");
  const auto before = dump_rows(*g, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_EQ(dump_rows(*g, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), before);
  EXPECT_THAT(dump_rows(*g, "SELECT tracking_number, price_cents, nature, status FROM ozon_shipments"),
              ElementsAre("TRK1|0||created"));
  EXPECT_FALSE(conn_execute_no_params(*g, "INSERT INTO ozon_shipments (tracking_number, receiver, phone, city_code, "
                                          "address) VALUES ('TRK1', 'Ali', '0611', 'RBA', 'Rue 2')"));
}

}  // namespace
}  // namespace pos::db
