// The weighted rule every accessory check ends with, and the written form of
// its answer.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "phone/security/accessory_verdict.hpp"

namespace pos::phone {
namespace {

std::vector<CheckEvidence> weights(std::int32_t pass, std::int32_t warn) {
  std::vector<CheckEvidence> evidence;
  if (pass != 0) evidence.push_back(pass_evidence("p", "", pass));
  if (warn != 0) evidence.push_back(warn_evidence("w", "", warn));
  evidence.push_back(info_evidence("i", "neutral"));
  return evidence;
}

TEST(VerdictRule, WarningsWinThenPassesAndUnverifiedWeightDilutesBoth) {
  struct Case {
    std::int32_t pass, warn, unverified;
    std::string verdict;
    int confidence;
  };
  const Case cases[] = {
      {0, 0, 0, "unable_to_verify", 0},
      {0, 0, 5, "unable_to_verify", 0},       // only neutral evidence
      {0, 17, 33, "possibly_counterfeit", 44},  // exactly 0.34 in single precision
      {13, 0, 7, "likely_genuine", 65},        // exactly 0.65 in single precision
      {15, 0, 13, "unable_to_verify", 54},
      {60, 0, 0, "likely_genuine", 97},        // 100 capped
      {0, 9, 1, "possibly_counterfeit", 95},   // 90 + 10 capped
      {8, 1, 0, "likely_genuine", 89},
      {10, 10, 0, "possibly_counterfeit", 60},  // a warning share of one half beats an equal pass share
      {1, 0, 99, "unable_to_verify", 1},
      {0, 1, 99, "unable_to_verify", 1},
      {0, 1, 9, "unable_to_verify", 10},
      {0, 2, 0, "possibly_counterfeit", 95},
      {13, 0, 8, "unable_to_verify", 60},       // 62 capped
      {5, 0, -10, "unable_to_verify", 0},       // a total below 1 sees nothing
  };
  for (const auto& c : cases) {
    const auto got = build_accessory_verdict(weights(c.pass, c.warn), c.unverified);
    EXPECT_EQ(got.verdict, c.verdict) << c.pass << "/" << c.warn << "/" << c.unverified;
    EXPECT_EQ(int(got.confidence), c.confidence) << c.pass << "/" << c.warn << "/" << c.unverified;
  }
  // Kinds other than exactly "pass" and "warn" count for nothing.
  const auto odd = build_accessory_verdict({{"PASS", "x", "", 50}, {"warning", "y", "", 50}}, 0);
  EXPECT_EQ(odd.verdict, "unable_to_verify");
  EXPECT_EQ(int(odd.confidence), 0);
}

TEST(VerdictRule, ABlockedResultAndItsItemsAreWrittenKeyByKeyInOrder) {
  EXPECT_EQ(json::to_text(accessory_result_with_detail("airpods", "no_airpods_found")),
            R"({"target":"airpods","verdict":"unable_to_verify","confidence":0,"device_present":false,)"
            R"("device_label":"","evidence":[],"fields":[],"limitations":[],"raw":{},)"
            R"("blocked_reason":"no_airpods_found"})");

  auto result = new_accessory_result("lightning_cable");
  result.evidence.push_back(warn_evidence("assembly_identity_missing", "a \"quoted\" detail", -3));
  result.fields.push_back(new_check_field("Vendor ID", "0x004C", true));
  result.limitations.emplace_back("no_mfi_challenge");
  result.raw["transport"] = "usb_case";
  apply_accessory_verdict(result, 0);
  EXPECT_EQ(json::to_text(result),
            R"({"target":"lightning_cable","verdict":"unable_to_verify","confidence":0,"device_present":false,)"
            R"("device_label":"","evidence":[{"kind":"warn","code":"assembly_identity_missing",)"
            R"("detail":"a \"quoted\" detail","weight":-3}],"fields":[{"label":"Vendor ID","value":"0x004C",)"
            R"("mono":true}],"limitations":["no_mfi_challenge"],"raw":{"transport":"usb_case"},"blocked_reason":""})");
}

}  // namespace
}  // namespace pos::phone
