// Migrations v77 to v105 and the end of start-up: a new file reaches the
// newest version with its catalogues, older files get there, and the data
// moves of v90 to v105 (return customers, the compact-code counter, remote
// approvals, pharmacists becoming staff accounts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "accounts/pin_hash.hpp"
#include "db/db_test_support.hpp"
#include "schema/init_schema.hpp"
#include "db/settings.hpp"

namespace pos::db {
namespace {

class NewestMigrations : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_.path() / "store.db"; }

  // A start that must succeed, up to a version or to the newest.
  Database start(std::optional<std::int64_t> stop_at = std::nullopt) {
    auto db = open_store_database(path(), SchemaInitOptions{.stop_at = stop_at});
    EXPECT_TRUE(db) << db.error().message;
    if (!db) throw std::runtime_error(db.error().message);
    return std::move(*db);
  }

  static void exec(Database& db, const std::string& sql) {
    auto g = db.conn();
    ASSERT_TRUE(g);
    auto done = conn_execute_batch(**g, sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message;
  }

  static std::vector<std::string> texts(Database& db, const std::string& sql) {
    auto g = db.conn();
    auto rows = query_rows(**g, sql, {}, [](const Row& row) -> Result<std::string> {
      std::string line;
      for (int i = 0; i < row.column_count(); ++i) {
        auto v = TRY(row.get_value(i));
        if (i) line += "|";
        if (auto* s = std::get_if<std::string>(&v)) line += *s;
        else if (auto* n = std::get_if<std::int64_t>(&v)) line += std::to_string(*n);
        else if (auto* d = std::get_if<double>(&v)) line += std::to_string(*d);
        else line += "null";
      }
      return line;
    });
    EXPECT_TRUE(rows) << sql << ": " << rows.error().message;
    return rows.value_or(std::vector<std::string>{});
  }

  static std::string text(Database& db, const std::string& sql) {
    auto all = texts(db, sql);
    return all.empty() ? "<no row>" : all.front();
  }

  test::TempDir dir_;
};

TEST_F(NewestMigrations, NewFileReachesTheNewestVersionWithItsCatalogues) {
  {
    auto db = start();
    EXPECT_EQ(text(db, "SELECT value FROM settings WHERE key = 'db_schema_version'"), "105");
    EXPECT_EQ(text(db, "SELECT COUNT(*), MIN(version), MAX(version) FROM schema_migrations"), "103|3|105");
    for (const char* table : {"case_catalog_meta", "screen_protector_catalog_meta", "display_catalog_meta",
                              "charging_catalog_meta", "battery_catalog_meta"}) {
      auto row = text(db, std::string("SELECT provider, length(bundle_sha256), group_count > 0 FROM ") + table);
      EXPECT_EQ(row, "bundled|64|1") << table;
    }
  }
  auto first = [&] {
    auto db = start();
    return texts(db, "SELECT provider || installed_at FROM case_catalog_meta UNION ALL "
                     "SELECT provider || installed_at FROM battery_catalog_meta");
  }();
  auto db = start();
  EXPECT_EQ(texts(db, "SELECT provider || installed_at FROM case_catalog_meta UNION ALL "
                      "SELECT provider || installed_at FROM battery_catalog_meta"),
            first);
  // The second start only adds the markers of versions 1 and 2.
  EXPECT_EQ(text(db, "SELECT COUNT(*) FROM schema_migrations"), "105");
}

TEST_F(NewestMigrations, OlderFilesAt76And101ReachTheNewestVersion) {
  for (std::int64_t older : {76, 101}) {
    test::TempDir folder;
    auto file = folder.path() / "store.db";
    {
      auto db = open_store_database(file, SchemaInitOptions{.stop_at = older});
      ASSERT_TRUE(db) << db.error().message;
      EXPECT_EQ(text(*db, "SELECT value FROM settings WHERE key = 'db_schema_version'"), std::to_string(older));
    }
    auto db = open_store_database(file);
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_EQ(text(*db, "SELECT value FROM settings WHERE key = 'db_schema_version'"), "105");
    EXPECT_EQ(text(*db, "SELECT COUNT(*) FROM schema_migrations WHERE version > " + std::to_string(older)),
              std::to_string(105 - older));
  }
}

TEST_F(NewestMigrations, ANewerFileIsRefusedAndLeftAlone) {
  {
    auto db = start();
    exec(db, "UPDATE settings SET value = '106' WHERE key = 'db_schema_version'");
  }
  auto refused = open_store_database(path());
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().message, ::testing::HasSubstr("Database schema version 106 is newer than this app"));
}

TEST_F(NewestMigrations, ReturnsTakeTheCustomerOfTheirSale) {
  {
    auto db = start(89);
    // A file where the column was already there (v90 only probes for it).
    exec(db, R"(
ALTER TABLE returns ADD COLUMN customer_id TEXT;
INSERT INTO sales (id, total_amount, timestamp, items_count, device_id, customer_id) VALUES
  (1, 10, '2026-01-01 10:00:00', 1, 'till', 'C-7'),
  (2, 10, '2026-01-01 10:00:00', 1, 'till', '   '),
  (3, 10, '2026-01-01 10:00:00', 1, 'till', NULL);
INSERT INTO returns (id, product_barcode, product_name, quantity, reason, status, original_sale_id, customer_id)
  VALUES (1, '1', 'a', 1, 'OTHER', 'PENDING', 1, ''),
         (2, '1', 'a', 1, 'OTHER', 'PENDING', 2, NULL),
         (3, '1', 'a', 1, 'OTHER', 'PENDING', 1, 'KEEP'),
         (4, '1', 'a', 1, 'OTHER', 'PENDING', 99, NULL);)");
  }
  auto db = start();
  EXPECT_THAT(texts(db, "SELECT id || ':' || IFNULL(customer_id, 'null') FROM returns ORDER BY id"),
              ::testing::ElementsAre("1:C-7", "2:null", "3:KEEP", "4:null"));
}

TEST_F(NewestMigrations, CompactCodeCounterLandsInTheSixDigitRange) {
  struct Case {
    std::int64_t stored;
    std::int64_t expected;
  };
  for (const Case& c : {Case{20000000, 100000}, Case{25000000, 100000}, Case{19999999, 19999999},
                        Case{1000, 100000}, Case{100000, 100000}, Case{123456, 123456}}) {
    test::TempDir folder;
    auto file = folder.path() / "store.db";
    {
      auto db = open_store_database(file, SchemaInitOptions{.stop_at = 91});
      ASSERT_TRUE(db);
      exec(*db, "UPDATE brantel_compact_barcode_seq SET next_value = " + std::to_string(c.stored));
    }
    auto db = open_store_database(file);
    ASSERT_TRUE(db);
    EXPECT_EQ(text(*db, "SELECT next_value FROM brantel_compact_barcode_seq WHERE id = 1"), std::to_string(c.expected))
        << c.stored;
  }
}

TEST_F(NewestMigrations, RemoteApprovalRequestsSurviveTheWideningAndPoliciesStartDisabled) {
  {
    auto db = start(96);
    exec(db, R"(INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name,
      amount_cents, context_id, payload_hash, status, created_at, expires_at, updated_at)
      VALUES ('q1', 'large_discount', 4, 'Sara', 1500, 'sale-9', 'h', 'pending', 't0', 't1', 't0'))");
  }
  auto db = start();
  EXPECT_EQ(text(db, "SELECT id, request_type, requester_name, amount_cents, status FROM remote_approval_requests"),
            "q1|large_discount|Sara|1500|pending");
  EXPECT_EQ(text(db, "SELECT COUNT(*), SUM(enabled), MIN(expiry_minutes), MAX(expiry_minutes) FROM remote_approval_policies"),
            "6|0|5|5");
  auto g = db.conn();
  ASSERT_TRUE(g);
  auto insert = [&](const char* type) {
    return conn_execute(**g,
                        "INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, "
                        "amount_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) "
                        "VALUES (?1, ?2, 1, 'x', 1, 'c', 'h', 'pending', 't', 't', 't')",
                        {std::string("id-") + type, type});
  };
  EXPECT_TRUE(insert("cash_out"));
  EXPECT_FALSE(insert("refund"));
  for (auto [minutes, accepted] : {std::pair{0, false}, std::pair{1, true}, std::pair{1440, true}, std::pair{1441, false}}) {
    auto updated = conn_execute(**g, "UPDATE remote_approval_policies SET expiry_minutes = ?1 WHERE action = 'cash_out'",
                                {minutes});
    EXPECT_EQ(updated.has_value(), accepted) << minutes;
  }
}

TEST_F(NewestMigrations, PharmacistProfilesBecomeStaffAccounts) {
  {
    auto db = start(101);
    exec(db, R"(
INSERT INTO users (id, name, role, active) VALUES (1, 'Sara Amrani', 'cashier', 1), (2, 'Omar', 'cashier', 1),
  (3, 'Gone', 'cashier', 1);
INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active) VALUES
  (1, '  sara AMRANI ', 'L-1', 'h1', 1),
  (2, 'Omar', 'L-2', 'h2', 1),
  (3, 'Omar', ' L-2 ', 'h3', 0),
  (4, '', 'L-4', 'h4', 1),
  (5, '  ', '  ', 'h5', 1);)");
  }
  auto db = start();
  EXPECT_THAT(texts(db, "SELECT p.id || ':' || p.full_name || ':' || u.name || ':' || u.role || ':' || u.active "
                        "FROM pharmacists p JOIN users u ON u.id = p.user_id ORDER BY p.id"),
              ::testing::ElementsAre("1:Sara Amrani:Sara Amrani:cashier:1", "2:Omar \xC2\xB7 L-2:Omar \xC2\xB7 L-2:pharmacist:1",
                                     "3:Omar \xC2\xB7 L-2 #3:Omar \xC2\xB7 L-2 #3:pharmacist:0",
                                     "4:Pharmacist L-4:Pharmacist L-4:pharmacist:1", "5:Pharmacist 5:Pharmacist 5:pharmacist:1"));
  EXPECT_EQ(text(db, "SELECT COUNT(*) FROM users WHERE role = 'pharmacist' AND pin IS NULL AND pin_length IS NULL"), "4");
  auto account = text(db, "SELECT user_id FROM pharmacists WHERE id = 4");
  EXPECT_EQ(text(db, "SELECT new_value FROM audit_log WHERE entry_id LIKE 'audit-pharmacist-adopt-4-%'"),
            R"({"id":)" + account + R"(,"license_number":"L-4","name":"Pharmacist L-4","pharmacist_id":4,"pin":"","role":"pharmacist"})");
  EXPECT_EQ(text(db, "SELECT action, user, entity_type, severity, details FROM audit_log "
                     "WHERE entry_id LIKE 'audit-pharmacist-adopt-4-%'"),
            "user.created|system|user|high|Moved pharmacist profile L-4 onto a new staff account. Login PIN was not set.");
  EXPECT_EQ(text(db, "SELECT COUNT(*) FROM role_permission_grants WHERE role_key = 'pharmacist'"), "19");
  EXPECT_EQ(text(db, "SELECT label, contribution_kind, sort_order, is_system, active FROM roles WHERE key = 'pharmacist'"),
            "Pharmacist|sales|45|1|1");
}

TEST_F(NewestMigrations, PlainPharmacistCodesAreKeptOnlyAsHashes) {
  {
    auto db = start(104);
    exec(db, R"(INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active) VALUES
      (1, 'A', 'L1', '123456', 1), (2, 'B', 'L2', '12345a', 1), (3, 'C', 'L3', '$argon2id$v=19$m=1,t=1,p=1$x$y', 1);)");
  }
  auto db = start();
  auto rows = texts(db, "SELECT IFNULL(authorization_code, 'null') || '|' || pin_hash FROM pharmacists ORDER BY id");
  ASSERT_EQ(rows.size(), 3u);
  auto hashed = rows[0].substr(0, rows[0].find('|'));
  EXPECT_TRUE(accounts::verify_secret_argon2("123456", hashed)) << rows[0];
  EXPECT_EQ(rows[0], hashed + "|" + hashed);
  EXPECT_EQ(rows[1], "null|12345a");
  EXPECT_EQ(rows[2], "null|$argon2id$v=19$m=1,t=1,p=1$x$y");
}

TEST_F(NewestMigrations, AProfileWhoseAccountIsGoneKeepsItsName) {
  {
    auto db = start(103);
    exec(db, R"(INSERT INTO users (id, name, role, active) VALUES (9, 'Nadia', 'pharmacist', 1);
      INSERT INTO pharmacists (id, full_name, license_number, pin_hash, is_active, user_id) VALUES (1, 'Nadia B.', 'L9', 'h', 1, 9);
      DELETE FROM users WHERE id = 9;)");
  }
  auto db = start();
  EXPECT_EQ(text(db, "SELECT full_name, user_id FROM pharmacists WHERE id = 1"), "Nadia B.|9");
}

}  // namespace
}  // namespace pos::db
