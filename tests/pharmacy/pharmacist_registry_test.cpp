// Pharmacist profiles through their commands: licence keys, staff accounts,
// PIN forms, removal, audit rows and what answers may carry.
#include <string>

#include <gtest/gtest.h>

#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/licence_key.hpp"
#include "pharmacist_test_support.hpp"

namespace pos::pharmacy::test {
namespace {

class PharmacistRegistry : public PharmacyCommandsTest {
 protected:
  std::string save(const std::string& pharmacist) {
    return call_text("upsert_pharmacist", R"({"pharmacist":)" + pharmacist + "}");
  }
  static std::string profile(const std::string& licence, const std::string& pin, std::int64_t user,
                             const std::string& extra = "") {
    return R"({"full_name":"Ignored","license_number":")" + licence + R"(","pin_hash":")" + pin +
           R"(","is_active":1,"user_id":)" + std::to_string(user) + extra + "}";
  }
};

TEST(LicenceKey, TrimsAndUpperCasesByFullUnicodeRules) {
  EXPECT_EQ(licence_key("  ph-12a \t"), "PH-12A");
  EXPECT_EQ(licence_key("straße"), "STRASSE");
  EXPECT_EQ(licence_key("\u00a0é-7\u3000"), "É-7");  // no-break and ideographic spaces trimmed
  EXPECT_EQ(licence_key("   "), "");
}

TEST_F(PharmacistRegistry, LicenceIsStoredAsItsKeyAndUniqueUnderIt) {
  sign_in("Owner", "admin");
  const auto amal = add_user("Amal", "pharmacist");
  const auto badr = add_user("Badr", "pharmacist");

  EXPECT_EQ(save(profile("  ph-straße ", "123456", amal)), "1");
  EXPECT_EQ(text("SELECT license_number FROM pharmacists WHERE id = 1"), "PH-STRASSE");
  EXPECT_EQ(text("SELECT full_name FROM pharmacists WHERE id = 1"), "Amal");  // the account's name, not the record's

  // Another profile whose licence folds to the same key, ASCII or not.
  for (const char* clash : {"PH-STRASSE", " ph-strasse", "Ph-Straße"})
    EXPECT_EQ(save(profile(clash, "654321", badr)),
              "ERR: Invalid parameter name: License PH-STRASSE is already on Amal")
        << clash;
  // Saving the profile itself under its own licence is no clash.
  EXPECT_EQ(save(profile("ph-strasse", "", amal, R"(,"id":1)")), "1");

  EXPECT_EQ(save(profile("  ", "123456", badr)), "ERR: Invalid parameter name: License number is required");
  EXPECT_EQ(save(profile("PH-2", "123456", 999)), "ERR: Invalid parameter name: Staff account not found");
  EXPECT_EQ(save(profile("PH-2", "123456", amal)),
            "ERR: Invalid parameter name: This staff account already has a pharmacist profile");
  EXPECT_EQ(save(R"({"full_name":"X","license_number":"PH-2","pin_hash":"123456","is_active":1})"),
            "ERR: Invalid parameter name: A pharmacist profile must be attached to a staff account");
  EXPECT_EQ(save(profile("PH-2", "123456", badr, R"(,"id":77)")), "ERR: Invalid parameter name: Pharmacist not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pharmacists"), 1);

  // An update without user_id keeps the stored account.
  EXPECT_EQ(save(R"({"id":1,"full_name":"X","license_number":"PH-STRASSE","is_active":1})"), "1");
  EXPECT_EQ(scalar_int("SELECT user_id FROM pharmacists WHERE id = 1"), amal);
}

TEST_F(PharmacistRegistry, PinFormsAreHashedKeptOrRefused) {
  sign_in("Owner", "admin");
  const std::string refused = "ERR: Invalid parameter name: PIN must be exactly 6 digits";
  const std::string digest(64, 'a');
  struct Case {
    std::string pin;
    bool saved;
  };
  int n = 0;
  for (const Case& c : {Case{"", false}, Case{"12345", false}, Case{"1234567", false}, Case{"12a456", false},
                        Case{"１２３４５６", false},  // full-width digits are no ASCII digits
                        Case{digest, false},         // older digests are not taken for new PINs
                        Case{"$argon2id$v=19$broken", false}, Case{" 246810 ", true}}) {
    const auto user = add_user("User " + std::to_string(++n), "pharmacist");
    const std::string answer = save(profile("PIN-" + std::to_string(n), c.pin, user));
    if (!c.saved) {
      EXPECT_EQ(answer, refused) << c.pin;
      continue;
    }
    const std::string stored = text("SELECT pin_hash FROM pharmacists WHERE id = " + answer);
    EXPECT_TRUE(stored.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << stored;
    EXPECT_EQ(match_stored_pin("246810", stored, ""), PinMatch::Argon2);  // trimmed before hashing
  }

  // An Argon2id hash handed in is stored as it is; an empty PIN on update keeps it.
  const auto hash = hash_pharmacist_pin("135790").value();
  const auto user = add_user("Hashed", "pharmacist");
  const std::string id = save(profile("PIN-HASH", hash, user));
  ASSERT_FALSE(id.starts_with("ERR")) << id;
  EXPECT_EQ(text("SELECT pin_hash FROM pharmacists WHERE id = " + id), hash);
  EXPECT_EQ(save(profile("PIN-HASH", "", user, R"(,"id":)" + id)), id);
  EXPECT_EQ(text("SELECT pin_hash FROM pharmacists WHERE id = " + id), hash);
  // No save ever leaves a readable code behind.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pharmacists WHERE authorization_code IS NOT NULL"), 0);
}

TEST_F(PharmacistRegistry, AnswersNeverCarryThePinOrACode) {
  sign_in("Owner", "admin");
  const auto amal = add_user("Amal", "pharmacist");
  const auto zed = add_user("Zed", "pharmacist");
  ASSERT_EQ(save(profile("LIC-Z", "111111", zed)), "1");
  ASSERT_EQ(save(R"({"full_name":"","license_number":"LIC-A","pin_hash":"222222","is_active":2,"user_id":)" +
                 std::to_string(amal) + "}"),
            "2");
  // Even a code left by an older release stays inside.
  exec("UPDATE pharmacists SET authorization_code = '222222'");

  const std::string list = call_text("list_pharmacists", R"({"includeInactive":true})");
  EXPECT_EQ(list.find("$argon2"), std::string::npos) << list;
  EXPECT_EQ(list.find("222222"), std::string::npos) << list;
  EXPECT_LT(list.find("\"Amal\""), list.find("\"Zed\"")) << list;  // by the account's name
  EXPECT_EQ(call_text("list_pharmacists"), call_text("list_pharmacists", R"({"includeInactive":null})"));
  EXPECT_EQ(call_text("list_pharmacists").find("LIC-A"), std::string::npos);  // is_active 2 counts as inactive

  const std::string one = call_text("get_pharmacist_by_license", R"({"licenseNumber":" lic-z "})");
  EXPECT_TRUE(one.starts_with(R"({"id":1,"full_name":"Zed","license_number":"LIC-Z","pin_hash":"","authorization_code":null,"is_active":1,)"))
      << one;
  EXPECT_TRUE(one.ends_with(R"("require_code_each_time":1,"staff_name":"Zed","staff_active":1})")) << one;
  EXPECT_EQ(call_text("get_pharmacist_by_license", R"({"licenseNumber":"nobody"})"), "null");
}

TEST_F(PharmacistRegistry, RemovalDeactivatesWhatSalesNameAndAuditsEachStep) {
  sign_in("Owner", "admin");
  const auto amal = add_user("Amal", "pharmacist");
  const auto badr = add_user("Badr", "pharmacist");
  ASSERT_EQ(save(profile("LIC-1", "111111", amal)), "1");
  ASSERT_EQ(save(profile("LIC-2", "222222", badr)), "2");
  ASSERT_EQ(save(profile("lic-1", "", amal, R"(,"id":1)")), "1");
  exec("INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, pharmacist_id) "
       "VALUES ('D', 1, 100, 1, 1)");

  EXPECT_EQ(call_text("remove_pharmacist_profile", R"({"id":1})"), R"("deactivated")");
  EXPECT_EQ(call_text("remove_pharmacist_profile", R"({"id":1})"), R"("deactivated")");
  EXPECT_EQ(scalar_int("SELECT is_active FROM pharmacists WHERE id = 1"), 0);
  EXPECT_EQ(call_text("remove_pharmacist_profile", R"({"id":2})"), R"("removed")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pharmacists WHERE id = 2"), 0);
  EXPECT_EQ(call_text("remove_pharmacist_profile", R"({"id":2})"), "ERR: Invalid parameter name: Pharmacist not found");

  struct Row {
    const char* action;
    const char* details;
  };
  const Row expected[] = {
      {"pharmacist.profile_created", "Pharmacist profile LIC-1 for Amal"},
      {"pharmacist.profile_created", "Pharmacist profile LIC-2 for Badr"},
      {"pharmacist.profile_updated", "Pharmacist profile LIC-1 for Amal"},
      {"pharmacist.profile_deactivated", "Turned off pharmacist profile LIC-1 because sales already use it"},
      {"pharmacist.profile_deactivated", "Turned off pharmacist profile LIC-1 because sales already use it"},
      {"pharmacist.profile_removed", "Removed unused pharmacist profile LIC-2"},
  };
  const std::string actions = text(
      "SELECT group_concat(action || '|' || details || '|' || user || '|' || entity_type || '|' || severity, ';') "
      "FROM (SELECT * FROM audit_log WHERE action LIKE 'pharmacist.%' ORDER BY rowid)");
  std::string want;
  for (const Row& r : expected) {
    if (!want.empty()) want += ';';
    want += std::string(r.action) + '|' + r.details + "|Owner|pharmacist|medium";
  }
  EXPECT_EQ(actions, want);
}

TEST_F(PharmacistRegistry, GuardsComeAfterTheArgumentsAndNeedTheirKeys) {
  EXPECT_EQ(call_text("list_pharmacists"), "ERR: Authentication required");
  sign_in("Cashier", "cashier");
  EXPECT_EQ(call_text("list_pharmacists"), "ERR: Permission denied: pharmacy.pharmacists.view");
  EXPECT_EQ(call_text("upsert_pharmacist", R"({"pharmacist":{"full_name":"A","license_number":"L","is_active":1}})"),
            "ERR: Permission denied: pharmacy.pharmacists.manage");
  const auto denied = denied_rows();
  EXPECT_TRUE(call_text("remove_pharmacist_profile", R"({"id":"1"})").starts_with("ERR: invalid args"));
  EXPECT_EQ(denied_rows(), denied);  // a bad argument never reaches the guard
  EXPECT_EQ(call_text("verify_pharmacist_pin", R"({"licenseNumber":"L","pin":"123456"})"),
            "ERR: Invalid parameter name: Invalid PIN");  // cashiers hold "checkout"
}

}  // namespace
}  // namespace pos::pharmacy::test
