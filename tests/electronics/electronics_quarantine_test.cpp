// The quarantine review on its own rows: pages, the refusals of a retry,
// and the state that each resolution recounts.
#include <gtest/gtest.h>

#include <vector>

#include "electronics_query_fixture.hpp"

namespace pos::electronics {
namespace {

class ElectronicsQuarantine : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    ElectronicsQueryTest::SetUp();
    sign_in("Nadia", "admin");
    insert_item(test::item().serial("live"));
    exec(R"(INSERT INTO electronics_migration_quarantine (id, migration_id, source_key, source_index, raw_json, )"
         R"(error, resolved_at, version, created_at, updated_at, created_by_id, created_by_name, updated_by_id, )"
         R"(updated_by_name) VALUES )"
         R"(('eq_a', 'electronics-register-hardening-v79', 'electronics_register_records', 0, )"
         R"('{"brand":"B","model":"M","serial_number":"LIVE"}', 'e', NULL, 2, '2026-01-01T00:00:01+00:00', 'u', )"
         R"('migration', 'System Migration', 'migration', 'System Migration'),)"
         R"(('eq_b', 'electronics-register-hardening-v79', 'electronics_register_records', NULL, '{}', )"
         R"('expected a JSON array', NULL, 1, '2026-01-01T00:00:02+00:00', 'u', 'migration', 'System Migration', )"
         R"('migration', 'System Migration'),)"
         R"(('eq_c', 'electronics-register-hardening-v79', 'electronics_register_records', 1, )"
         R"('{"brand":"B","model":"M","serial_number":"NEW"}', 'e', NULL, 1, '2026-01-01T00:00:02+00:00', 'u', )"
         R"('migration', 'System Migration', 'migration', 'System Migration'),)"
         R"(('eq_d', 'electronics-register-hardening-v79', 'electronics_register_audit', 0, '{}', 'e', )"
         R"('2026-01-02T00:00:00+00:00', 3, '2026-01-01T00:00:03+00:00', 'u', 'migration', 'System Migration', )"
         R"('migration', 'System Migration'),)"
         R"(('eq_e', 'another-migration', 'electronics_register_records', 0, '{}', 'e', NULL, 1, )"
         R"('2026-01-01T00:00:04+00:00', 'u', 'migration', 'System Migration', 'migration', 'System Migration'))");
  }

  std::vector<std::string> ids_of(const std::string& args) {
    const auto page = answer_value("electronics_migration_quarantine_list_page", "{" + args + "}");
    std::vector<std::string> ids;
    if (const json::Value* items = page.get("items"))
      for (const auto& item : items->as_array()) ids.push_back(item.get("id")->as_string());
    return ids;
  }

  std::string retry(const std::string& id, int version, const std::string& extra = "") {
    return call_text("electronics_migration_quarantine_retry", R"({"quarantineId":")" + id +
                                                                   R"(","expectedVersion":)" +
                                                                   std::to_string(version) + extra + "}");
  }
};

TEST_F(ElectronicsQuarantine, PagesListTheMigrationsRowsNewestFirst) {
  using Ids = std::vector<std::string>;
  EXPECT_EQ(ids_of(R"("limit":1000)"), (Ids{"eq_c", "eq_b", "eq_a"}));
  EXPECT_EQ(ids_of(R"("limit":0)"), (Ids{"eq_c"}));
  EXPECT_EQ(ids_of(R"("limit":10,"includeResolved":true)"), (Ids{"eq_d", "eq_c", "eq_b", "eq_a"}));
  EXPECT_EQ(ids_of(R"("limit":10,"beforeCreatedAt":"2026-01-01T00:00:02+00:00","beforeId":"eq_c")"),
            (Ids{"eq_b", "eq_a"}));
  EXPECT_EQ(member_text(answer_value("electronics_migration_quarantine_list_page", R"({"limit":1000})"), "limit"),
            "100");
  EXPECT_EQ(call_text("electronics_migration_quarantine_list_page", R"({"limit":10,"beforeCreatedAt":"x"})"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");
  const auto first = call_text("electronics_migration_quarantine_list_page", R"({"limit":1})");
  EXPECT_EQ(first.rfind(R"({"items":[{"created_at":"2026-01-01T00:00:02+00:00","error":"e","id":"eq_c",)"
                        R"("migration_id":"electronics-register-hardening-v79","raw_json":"{\"brand\":\"B\",)"
                        R"(\"model\":\"M\",\"serial_number\":\"NEW\"}","resolved_at":null,"source_index":1,)"
                        R"("source_key":"electronics_register_records","updated_at":"u","version":1}],"limit":1,)"
                        R"("migration_status":{)",
                        0),
            0u)
      << first;
}

TEST_F(ElectronicsQuarantine, ARetryIsRefusedWithoutAnyChangeUnlessItCanImport) {
  struct Case {
    std::string id;
    int version;
    std::string answer;
  } cases[] = {
      {"eq_a", 1, "ERR: Invalid parameter name: version conflict: expected 1, current 2"},
      {"eq_a", 2,
       "ERR: Invalid parameter name: retry import skipped because an active electronics record already exists "
       "for this identity"},
      {"eq_b", 1, "ERR: Invalid parameter name: a whole legacy value cannot be retried; dismiss it"},
      {"eq_d", 3, "ERR: Invalid parameter name: quarantine row not found or already resolved"},
      {"nope", 1, "ERR: Invalid parameter name: quarantine row not found or already resolved"},
  };
  for (const auto& c : cases) EXPECT_EQ(retry(c.id, c.version), c.answer) << c.id;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 1);
  EXPECT_EQ(scalar_int("SELECT SUM(version) FROM electronics_migration_quarantine"), 8);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), 0);

  // The stored text as it is: the request says it was not corrected.
  const auto done = answer_value("electronics_migration_quarantine_retry",
                                 R"({"quarantineId":"eq_c","expectedVersion":1})");
  EXPECT_EQ(member_text(*done.get("migration_status"), "status"), R"("needs_attention")");
  EXPECT_EQ(member_text(*done.get("migration_status"), "quarantined"), "2");
  EXPECT_EQ(text_value("SELECT updated_by_id || '|' || updated_by_name FROM electronics_migration_quarantine WHERE "
                       "id = 'eq_c'"),
            std::to_string(scalar_int("SELECT id FROM users WHERE name = 'Nadia'")) + "|Nadia");
  EXPECT_EQ(text_value("SELECT request_json FROM electronics_register_audit"),
            R"({"corrected":false,"quarantine_id":"eq_c"})");
  EXPECT_EQ(text_value("SELECT value FROM settings WHERE key = '_electronics_migrated_to_sql'"), "false");
}

TEST_F(ElectronicsQuarantine, WithoutAStateRowTheStatusIsNullAndADismissStillResolves) {
  exec("DELETE FROM electronics_migration_state");
  EXPECT_EQ(call_text("electronics_migration_status", "{}"), "null");
  const auto done = answer_value("electronics_migration_quarantine_dismiss",
                                 R"({"quarantineId":"eq_b","expectedVersion":1})");
  EXPECT_EQ(member_text(done, "migration_status"), "null");
  EXPECT_EQ(member_text(*done.get("quarantine"), "raw_json"), R"("{}")");
  EXPECT_EQ(member_text(*done.get("quarantine"), "error"), R"("expected a JSON array")");
  EXPECT_EQ(call_text("electronics_migration_quarantine_dismiss", R"({"quarantineId":"eq_b","expectedVersion":2})"),
            "ERR: Invalid parameter name: quarantine dismiss failed (not found, already resolved, or version "
            "conflict)");

  sign_in("Sam", "cashier");
  EXPECT_EQ(call_text("electronics_migration_status", "{}"), "ERR: Permission denied: electronics_register");
  EXPECT_EQ(call_text("electronics_migration_quarantine_retry", R"({"quarantineId":"eq_c"})")
                .rfind("ERR: invalid args `expectedVersion`", 0),
            0u);
}

}  // namespace
}  // namespace pos::electronics
