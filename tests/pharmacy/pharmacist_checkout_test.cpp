// What the till asks about pharmacists through its commands: the PIN check
// that opens the gate for the one who typed it, the signed-in user's own
// code-free profile, and whether a profile may be named at all.
#include <string>

#include <gtest/gtest.h>

#include "pharmacist_test_support.hpp"
#include "pharmacy/pharmacist_gate.hpp"
#include "pharmacy/pharmacist_pin.hpp"

namespace pos::pharmacy::test {
namespace {

class PharmacistCheckout : public PharmacyCommandsTest {};

// The program stops at start when two groups register one name.
TEST(PharmacyCommandGroups, RegisterTogetherWithoutClashing) {
  commands::CommandTable table;
  register_pharmacy_commands(table);
  for (const char* name : {"list_dispense_candidates", "capture_checkout_prescription", "verify_pharmacist_pin",
                           "export_mutuelle_claims_csv", "import_dci_database_from_csv"})
    EXPECT_NE(table.find(name), nullptr) << name;
}

TEST_F(PharmacistCheckout, AVerifiedPinOpensTheGateForTheUserWhoTypedIt) {
  const auto clerk = sign_in("Clerk", "cashier");
  const auto other = add_user("Other", "cashier");
  const auto staff = add_user("Amal", "pharmacist");
  const auto id = seed_pharmacist("LIC-77", hash_pharmacist_pin("770077").value(), staff);
  exec("UPDATE pharmacists SET authorization_code = '$argon2id$kept' WHERE id = " + std::to_string(id));

  const std::string missing = "Invalid parameter name: Pharmacist authorization is missing";
  const auto gate = [&](std::int64_t user) {
    auto answer = check_pharmacist_authorization(*db_, user, id);
    return answer ? answer->value_or("<none>") : answer.error().message;
  };
  EXPECT_EQ(gate(clerk.id), missing);
  const std::string answer = call_text("verify_pharmacist_pin", R"({"licenseNumber":" lic-77","pin":"770077"})");
  EXPECT_TRUE(answer.starts_with(
      R"({"id":)" + std::to_string(id) +
      R"(,"full_name":"Seeded LIC-77","license_number":"LIC-77","pin_hash":"","authorization_code":null,)"))
      << answer;
  EXPECT_EQ(gate(clerk.id), "LIC-77");
  EXPECT_EQ(gate(other), missing);

  session_.clear();
  EXPECT_EQ(call_text("verify_pharmacist_pin", R"({"licenseNumber":"LIC-77","pin":"770077"})"),
            "ERR: Authentication required");
}

TEST_F(PharmacistCheckout, OwnCodeFreeProfileAndCheckoutStatus) {
  const auto amal = sign_in("Amal", "pharmacist");
  const auto off_user = add_user("Off", "pharmacist", false);
  const auto own = seed_pharmacist("LIC-OWN", "x", amal.id, 1, 0);
  const auto coded = seed_pharmacist("LIC-CODED", "x", add_user("Coded", "pharmacist"), 1, 1);
  const auto inactive = seed_pharmacist("LIC-OFF", "x", add_user("Gone", "pharmacist"), 0, 0);
  const auto staff_off = seed_pharmacist("LIC-STAFFOFF", "x", off_user, 1, 0);
  const auto unlinked = seed_pharmacist("LIC-FREE", "x", std::nullopt, 1, 0);
  const auto deleted_staff = seed_pharmacist("LIC-DEL", "x", 9999, 1, 0);

  const std::string mine = call_text("session_pharmacist_for_checkout");
  EXPECT_TRUE(mine.starts_with(R"({"id":)" + std::to_string(own) + R"(,"full_name":"Seeded LIC-OWN")")) << mine;
  EXPECT_NE(mine.find(R"("pin_hash":"","authorization_code":null)"), std::string::npos) << mine;
  // With its code required, the same profile is not offered.
  exec("UPDATE pharmacists SET require_code_each_time = 1 WHERE id = " + std::to_string(own));
  EXPECT_EQ(call_text("session_pharmacist_for_checkout"), "null");

  struct Case {
    std::int64_t id;
    const char* answer;
  };
  for (const Case& c : {Case{own, "true"}, Case{coded, "true"}, Case{unlinked, "true"}, Case{inactive, "false"},
                        Case{staff_off, "false"}, Case{deleted_staff, "false"}, Case{424242, "false"}})
    EXPECT_EQ(call_text("pharmacist_checkout_status", R"({"pharmacistId":)" + std::to_string(c.id) + "}"), c.answer)
        << c.id;

  sign_in("Tech", "technician");
  EXPECT_EQ(call_text("pharmacist_checkout_status", R"({"pharmacistId":1})"), "ERR: Permission denied: checkout");
}

TEST_F(PharmacistCheckout, DispenseCandidatesAreTheFiftyNewestMatches) {
  sign_in("Clerk", "cashier");
  exec(R"sql(
    INSERT INTO products (id, barcode, name, price) VALUES (1, 'RX-1', 'Amoxicilline', 3);
    INSERT INTO patients (id, code, full_name) VALUES (1, 'P-1', 'Sara'), (2, 'P-2', 'Omar');
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
    INSERT INTO prescriptions (rx_number, patient_id, product_barcode, refills_total, refills_used, status, created_at)
    SELECT printf('RX-%04d', i), 1, 'RX-1', 1, CASE WHEN i = 60 THEN 1 ELSE 0 END,
           CASE WHEN i = 60 THEN 'exhausted' ELSE 'active' END, printf('2026-01-01T10:%02d:00+00:00', i - 1) FROM n;
    INSERT INTO prescriptions (rx_number, patient_id, product_barcode, refills_total, is_deleted, created_at)
    VALUES ('RX-HIDDEN', 1, 'RX-1', 1, 1, '2027-01-01T00:00:00+00:00'),
           ('RX-OMAR', 2, 'RX-1', 1, 0, '2026-01-02T00:00:00+00:00');
  )sql");
  const auto candidates = [&](const std::string& args) {
    return call_text("list_dispense_candidates", R"({"productBarcode":"RX-1")" + args + "}");
  };
  const auto numbers = [&](const std::string& args) {
    std::string answer = candidates(args), out;
    for (std::size_t at = answer.find("\"rx_number\":\""); at != std::string::npos;
         at = answer.find("\"rx_number\":\"", at + 1))
      out += answer.substr(at + 13, answer.find('"', at + 13) - at - 13) + " ";
    return out;
  };

  EXPECT_EQ(candidates(""), "[]");
  EXPECT_EQ(candidates(R"(,"rxNumber":"   ")"), "[]");
  EXPECT_EQ(numbers(R"(,"rxNumber":" rx-0007 ")"), "RX-0007 ");
  EXPECT_EQ(call_text("list_dispense_candidates", R"({"productBarcode":"rx-1","patientId":1})"), "[]");
  EXPECT_EQ(numbers(R"(,"patientId":2)"), "RX-OMAR ");
  EXPECT_EQ(numbers(R"(,"patientId":2,"rxNumber":"RX-0007")"), "");

  const std::string fifty = numbers(R"(,"patientId":1)");
  EXPECT_TRUE(fifty.starts_with("RX-0060 RX-0059 ")) << fifty;  // newest first, the exhausted one included
  EXPECT_TRUE(fifty.ends_with("RX-0012 RX-0011 ")) << fifty;
  EXPECT_EQ(fifty.find("HIDDEN"), std::string::npos);
  const std::string one = candidates(R"(,"rxNumber":"RX-0060")");
  EXPECT_NE(one.find(R"("status":"exhausted","notes":null,"created_at":"2026-01-01T10:59:00+00:00")"), std::string::npos)
      << one;
  EXPECT_NE(one.find(R"("dosage_value":null,"dosage_unit":null)"), std::string::npos) << one;
}

}  // namespace
}  // namespace pos::pharmacy::test
