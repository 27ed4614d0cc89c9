// The patient register through the command handler: generated codes, saves,
// search, hiding, and the guards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rx_test_support.hpp"

namespace pos::pharmacy {
namespace {

class Patients : public test::RxTest {
 protected:
  std::string upsert(const std::string& fields) {
    return call_text("upsert_patient", R"({"patient":{"is_deleted":0,)" + fields + "}}");
  }
  void add_row(const std::string& code, int hidden, const std::string& created_at = "2026-01-01") {
    exec("INSERT INTO patients (code, full_name, is_deleted, created_at, updated_at) VALUES ('" + code + "', 'Row " +
         code + "', " + std::to_string(hidden) + ", '" + created_at + "', '" + created_at + "')");
  }
};

TEST_F(Patients, GeneratedCodesFollowTheHighestNumberOfEveryRowHiddenOnesIncluded) {
  sign_in("Admin", "admin");
  const auto first = upsert(R"("code":"","full_name":"Amal")");
  EXPECT_EQ(text_value("SELECT code FROM patients WHERE id = " + first), "P-1");

  add_row("P-7", 0);
  add_row("P-0012", 0);
  add_row("P-20", 1);  // hidden, still reserves its number
  add_row("p-3", 0);
  add_row("P-12abc", 0);
  add_row("OTHER-99", 0);
  const auto next = upsert(R"("code":"","full_name":"Badr")");
  EXPECT_EQ(text_value("SELECT code FROM patients WHERE id = " + next), "P-21");

  // A code given is kept byte for byte and stays unique.
  const auto own = upsert(R"("code":"X 1","full_name":"Chafik")");
  EXPECT_EQ(text_value("SELECT code FROM patients WHERE id = " + own), "X 1");
  EXPECT_EQ(upsert(R"("code":"X 1","full_name":"Dina")"), "ERR: UNIQUE constraint failed: patients.code");

  // Codes with suffixes that read as numbers only by their digits.
  add_row("P-30xyz", 1);
  EXPECT_EQ(text_value("SELECT code FROM patients WHERE id = " + upsert(R"("code":"","full_name":"E")")), "P-31");
}

TEST_F(Patients, SavesStampTimesAndUpdatesKeepCreationAndVisibility) {
  sign_in("Admin", "admin");
  const auto id = upsert(R"("code":"","full_name":"Amal","phone":"0600","mutuelle_coverage_percent":150,)"
                         R"("created_at":"1999-01-01","is_deleted":1)");
  EXPECT_EQ(text_value("SELECT created_at || '|' || updated_at || '|' || is_deleted FROM patients WHERE id = " + id),
            "2026-03-01T10:00:00.250+00:00|2026-03-01T10:00:00.250+00:00|0");
  exec("UPDATE patients SET created_at = '2025-01-01T00:00:00+00:00', is_deleted = 1 WHERE id = " + id);

  // An update rewrites the fields as sent, a hidden patient stays hidden.
  EXPECT_EQ(upsert(R"("id":)" + id + R"(,"code":"","full_name":"Amal B","is_deleted":0)"), id);
  EXPECT_EQ(text_value("SELECT code || '|' || full_name || '|' || COALESCE(phone, 'null') || '|' || created_at || "
                       "'|' || is_deleted FROM patients WHERE id = " + id),
            "|Amal B|null|2025-01-01T00:00:00+00:00|1");

  // An update that meets no row says so instead of answering success.
  EXPECT_EQ(upsert(R"("id":999,"code":"Z","full_name":"Nobody")"), "ERR: Invalid parameter name: Patient 999 not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM patients"), 1);

  // The insurer must exist.
  EXPECT_EQ(upsert(R"("code":"","full_name":"F","mutuelle_id":77)"), "ERR: FOREIGN KEY constraint failed");

  // The reader refuses a patient without its required keys before any guard.
  session_.clear();
  EXPECT_NE(call_text("upsert_patient", R"({"patient":{"code":"","full_name":"G"}})").find("missing field `is_deleted`"),
            std::string::npos);
}

TEST_F(Patients, SearchListsVisiblePatientsNewestFirstWithWildcardsAndPaging) {
  sign_in("Admin", "admin");
  add_row("P-1", 0, "2026-01-01");
  add_row("P-2", 0, "2026-01-03");
  add_row("P-3", 1, "2026-01-04");
  add_row("P-4", 0, "2026-01-02");
  exec("UPDATE patients SET full_name = 'axb', phone = ' ali' WHERE code = 'P-1'");
  exec("UPDATE patients SET email = 'ALI@x' WHERE code = 'P-2'");

  auto codes = [&](const std::string& args) {
    auto text = call_text("list_patients", args);
    std::string out;
    for (std::size_t at = text.find("\"code\":\""); at != std::string::npos; at = text.find("\"code\":\"", at + 1))
      out += text.substr(at + 8, text.find('"', at + 8) - at - 8) + " ";
    return out;
  };
  struct Case {
    std::string args;
    std::string codes;
  };
  for (const auto& c : std::vector<Case>{
           {"{}", "P-2 P-4 P-1 "},
           {R"({"query":"   "})", "P-2 P-4 P-1 "},
           {R"({"query":"a_b"})", "P-1 "},           // "_" matches any one character
           {R"({"query":" ali"})", "P-1 "},          // the leading blank stays in the pattern
           {R"({"query":"ali"})", "P-2 P-1 "},       // ASCII case ignored
           {R"({"query":"P-3"})", ""},               // hidden
           {R"({"limit":2})", "P-2 P-4 "},
           {R"({"limit":2,"offset":2})", "P-1 "},
           {R"({"limit":-1,"offset":1})", "P-4 P-1 "},
       })
    EXPECT_EQ(codes(c.args), c.codes) << c.args;

  const auto hidden = text_value("SELECT id FROM patients WHERE code = 'P-3'");
  const auto visible = text_value("SELECT id FROM patients WHERE code = 'P-4'");
  EXPECT_EQ(call_text("get_patient", R"({"id":)" + hidden + "}"), "null");
  EXPECT_EQ(call_text("get_patient", R"({"id":)" + visible + "}"),
            R"({"id":)" + visible +
                R"(,"code":"P-4","full_name":"Row P-4","phone":null,"email":null,"national_id":null,)"
                R"("date_of_birth":null,"gender":null,"allergies":null,"chronic_conditions":null,"notes":null,)"
                R"("created_at":"2026-01-02","updated_at":"2026-01-02","is_deleted":0,"mutuelle_id":null,)"
                R"("mutuelle_card_number":null,"mutuelle_coverage_percent":null})");

  // Hiding twice is fine; an unknown id is refused rather than a silent success.
  EXPECT_EQ(call_text("soft_delete_patient", R"({"id":)" + visible + "}"), "null");
  EXPECT_EQ(call_text("soft_delete_patient", R"({"id":)" + visible + "}"), "null");
  EXPECT_EQ(call_text("get_patient", R"({"id":)" + visible + "}"), "null");
  EXPECT_EQ(call_text("soft_delete_patient", R"({"id":999})"), "ERR: Invalid parameter name: Patient 999 not found");
}

TEST_F(Patients, CommandsNeedTheirPermission) {
  struct Case {
    std::string command;
    std::string body;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"upsert_patient", R"({"patient":{"code":"","full_name":"A","is_deleted":0}})", "pharmacy.patients.manage"},
      {"soft_delete_patient", R"({"id":1})", "pharmacy.patients.manage"},
      {"list_patients", "{}", "pharmacy.patients.view"},
      {"get_patient", R"({"id":1})", "pharmacy.patients.view"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Authentication required") << c.command;
  sign_in("Karim", "cashier");
  for (const auto& c : cases) EXPECT_EQ(call_text(c.command, c.body), "ERR: Permission denied: " + c.key) << c.command;
  EXPECT_EQ(denied_rows(), 4);
  // The pharmacist role may look but not change.
  sign_in("Amal", "pharmacist");
  EXPECT_EQ(call_text("list_patients"), "[]");
  EXPECT_EQ(call_text(cases[0].command, cases[0].body), "ERR: Permission denied: pharmacy.patients.manage");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM patients"), 0);
}

}  // namespace
}  // namespace pos::pharmacy
