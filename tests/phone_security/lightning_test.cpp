// The Lightning checks: the evaluation of the iPhone's port and
// authentication entries, and the two checks over a fake idevicediagnostics.
#include <gtest/gtest.h>

#include "phone/security/lightning_evaluation.hpp"
#include "phone_security/accessory_test_support.hpp"

namespace pos::test {
namespace {

using phone::TextMap;

std::string evidence_of(const phone::AccessoryCheckVerdict& result) {
  std::string out;
  for (const auto& item : result.evidence)
    out += item.kind + ":" + item.code + "=" + item.detail + ":" + std::to_string(item.weight) + " ";
  return out;
}

std::string fields_of(const phone::AccessoryCheckVerdict& result) {
  std::string out;
  for (const auto& field : result.fields) out += field.label + "=" + field.value + (field.mono ? "" : "(text)") + "; ";
  return out;
}

// A chip the iPhone accepted, with its certificate.
TextMap accepted_auth() {
  return {{"AuthPassed", "true"},
          {"AuthFullPass", "1"},
          {"FdrValidationStatus", "PASS"},
          {"AccessoryCertificate", "MIIB..."},
          {"AccessoryCertificateSerialNumber", "ABCDEF0123"}};
}

TEST(LightningEvaluation, EarlyOutcomesCarryOnlyTheirReason) {
  const std::pair<TextMap, std::string> cases[] = {
      {{}, "tristar_unreadable"},
      {{{"IOAccessoryPowerHandshake", "true"}}, "nothing_attached"},
      {{{"ConnectionActive", "false"}}, "nothing_attached"},
      {{{"IOAccessoryDigitalID", "not base64!"}}, "nothing_attached"},
      {{{"IOAccessoryInterfaceDeviceSerialNumber", "-5"}}, "nothing_attached"},
  };
  for (const auto& [port, reason] : cases) {
    const auto result = phone::evaluate_lightning_properties("lightning_cable", port, {});
    EXPECT_EQ(json::to_text(result), json::to_text(phone::accessory_result_with_detail("lightning_cable", reason)));
  }
}

TEST(LightningEvaluation, AnActiveConnectionAloneIsWeighedAgainstWhatCouldNotBeSeen) {
  const auto result = phone::evaluate_lightning_properties("lightning_cable", {{"ConnectionActive", "1"}}, {});
  EXPECT_TRUE(result.device_present);
  EXPECT_EQ(result.device_label, "Lightning cable");
  EXPECT_EQ(evidence_of(result),
            "warn:mfi_certificate_absent=no accessory certificate:10 warn:mfi_serial_absent=no head serial reported:4 ");
  EXPECT_TRUE(result.fields.empty());
  EXPECT_EQ(result.verdict, "unable_to_verify");
  EXPECT_EQ(int(result.confidence), 25);  // warn 14 of 56
  EXPECT_EQ(result.limitations, (std::vector<std::string>{"verdict_is_relayed_from_iphone", "mfi_chip_not_cable_proof",
                                                          "production_date_not_publicly_decodable"}));
  EXPECT_EQ(result.raw, (std::map<std::string, std::string>{{"port.ConnectionActive", "1"}}));
}

TEST(LightningEvaluation, VerdictRules) {
  struct Case {
    const char* name;
    TextMap port, auth;
    std::string verdict;
    int confidence;
  };
  const TextMap identity = {{"IOAccessoryAccessoryName", "Lightning to USB Cable"},
                            {"IOAccessoryAccessoryModelNumber", "MD818"},
                            {"IOAccessoryAccessorySerialNumber", "C4H1234"}};
  const auto with = [](TextMap map, std::initializer_list<std::pair<const std::string, std::string>> changes) {
    for (const auto& [k, v] : changes) map[k] = v;
    return map;
  };
  const Case cases[] = {
      {"accepted with a full identity", identity, accepted_auth(), "likely_genuine", 85},
      {"accepted, name and model only",
       {{"IOAccessoryAccessoryName", "Cable"}, {"IOAccessoryAccessoryModelNumber", "MD818"}}, accepted_auth(),
       "likely_genuine", 85},
      {"accepted, one identity item", {{"IOAccessoryAccessoryName", "Cable"}}, accepted_auth(), "unable_to_verify", 0},
      {"auth failed despite everything else", identity, with(accepted_auth(), {{"AuthPassed", "false"}}),
       "possibly_counterfeit", 92},
      {"full pass answered yes", identity, with(accepted_auth(), {{"AuthFullPass", "yes"}}), "possibly_counterfeit", 92},
      {"FDR Passed", identity, with(accepted_auth(), {{"FdrValidationStatus", "Passed"}}), "possibly_counterfeit", 92},
      {"FDR with a blank", identity, with(accepted_auth(), {{"FdrValidationStatus", "pass "}}), "possibly_counterfeit",
       92},
      {"no certificate: weighed, capped", identity,
       {{"AuthPassed", "true"}, {"AuthFullPass", "true"}, {"FdrValidationStatus", "pass"}}, "unable_to_verify", 60},
      {"empty certificate counts as none", identity, with(accepted_auth(), {{"AccessoryCertificate", ""}}),
       "unable_to_verify", 60},
  };
  for (const auto& c : cases) {
    const auto result = phone::evaluate_lightning_properties("lightning_accessory", c.port, c.auth);
    EXPECT_EQ(result.verdict, c.verdict) << c.name;
    EXPECT_EQ(int(result.confidence), c.confidence) << c.name;
    EXPECT_TRUE(result.device_present) << c.name;
  }

  const auto failed = phone::evaluate_lightning_properties("lightning_cable", identity,
                                                           with(accepted_auth(), {{"FdrValidationStatus", "pass "}}));
  EXPECT_NE(evidence_of(failed).find("warn:mfi_fdr_failed=pass :8 "), std::string::npos);
}

TEST(LightningEvaluation, AnAcceptedChipWithoutIdentityWarnsAboutTheAssembly) {
  auto auth = accepted_auth();
  auth["AuthMajorVersion"] = "3";
  auth["AuthCPPID"] = "4660";
  auth["FirmwareVersion"] = "1.2";
  const TextMap port = {{"IOAccessoryAccessorySerialNumber", ""},
                        {"IOAccessoryInterfaceModuleSerialNumber", "ABC"},
                        {"IOAccessoryDigitalID", "EAkIAAAA"},
                        {"IOAccessoryInterfaceDeviceInfo", " AQI= "},
                        {"IOAccessoryInterfaceDeviceSerialNumber", " +123 "},
                        {"IOAccessoryManagerPortAuthentication", "TRUE"},
                        {"IOAccessoryPowerHandshake", "false"},
                        {"AuthPassed", "shadowed in raw only"}};
  const auto result = phone::evaluate_lightning_properties("lightning_accessory", port, auth);
  EXPECT_EQ(result.device_label, "Lightning C94 cable");
  EXPECT_EQ(evidence_of(result),
            "pass:mfi_auth_passed=AuthPassed=true:14 pass:mfi_full_auth_passed=AuthFullPass=true:10 "
            "pass:mfi_fdr_passed=PASS:7 pass:mfi_certificate_present=ABCDEF0123:10 pass:mfi_serial_present=ABC:5 "
            "pass:digital_id_present=100908000000:4 pass:chip_information_present=0102:3 "
            "pass:chip_serial_present=7B:4 pass:port_authentication_required=Lightning port authentication active:2 "
            "warn:assembly_identity_missing=product name / manufacturer / model not reported:0 "
            "info:mfi_chip_only=accepted chip does not authenticate the cable assembly:0 ");
  EXPECT_EQ(fields_of(result),
            "Lightning head serial number=ABC; Lightning chip ID=100908000000 (C94); "
            "Lightning chip information=0102; Lightning chip serial number=7B; MFi certificate serial=ABCDEF0123; "
            "MFi authentication version=3.0; Authentication coprocessor=VID \u2014 / PID 4660; "
            "Authentication firmware=1.2; ");
  EXPECT_EQ(result.verdict, "unable_to_verify");
  EXPECT_EQ(int(result.confidence), 0);
  EXPECT_EQ(result.raw.at("port.AuthPassed"), "shadowed in raw only");
  EXPECT_EQ(result.raw.at("auth.AuthPassed"), "true");
  EXPECT_EQ(result.raw.size(), port.size() + auth.size());

  // Certificate present without its serial: 7 and 3 unseen; identity fields
  // in their order.
  auto plain = accepted_auth();
  plain.erase("AccessoryCertificateSerialNumber");
  plain["AuthMinorVersion"] = "1";
  const auto named = phone::evaluate_lightning_properties(
      "lightning_cable",
      {{"IOAccessoryAccessoryManufacturer", "Apple Inc."}, {"IOAccessoryAccessoryModelNumber", "MD818"}}, plain);
  EXPECT_EQ(named.device_label, "MD818");
  EXPECT_NE(evidence_of(named).find("pass:mfi_certificate_present=Apple accessory certificate:7 "
                                    "warn:mfi_serial_absent=no head serial reported:4 "
                                    "info:manufacturer_reported=Apple Inc.:0 "),
            std::string::npos)
      << evidence_of(named);
  EXPECT_EQ(fields_of(named), "Manufacturer=Apple Inc.(text); Model number=MD818; ");
  EXPECT_EQ(named.verdict, "likely_genuine");
}

TEST(LightningEvaluation, RegistryDataAndChipSerials) {
  EXPECT_EQ(phone::decode_registry_data("EAkIAAAA"), "100908000000");
  EXPECT_EQ(phone::decode_registry_data("  "), std::nullopt);
  EXPECT_EQ(phone::decode_registry_data("EAkIAAA"), std::nullopt);  // padding missing
  const std::pair<const char*, const char*> serials[] = {
      {"255", "FF"}, {"0", "0"}, {"+123", "7B"}, {"-1", ""}, {"12a", ""}, {"18446744073709551616", ""},
      {"18446744073709551615", "FFFFFFFFFFFFFFFF"}, {"++1", ""}};
  for (const auto& [text, hex] : serials) {
    const auto result = phone::evaluate_lightning_properties(
        "lightning_cable", {{"IOAccessoryInterfaceDeviceSerialNumber", text}, {"ConnectionActive", "1"}}, {});
    std::string got;
    for (const auto& item : result.evidence)
      if (item.code == "chip_serial_present") got = item.detail;
    EXPECT_EQ(got, hex) << text;
  }
}

class LightningScanTest : public AccessoryChecksTest {
 protected:
  void SetUp() override {
    AccessoryChecksTest::SetUp();
    sign_in("Tech", "technician");
  }
  std::string reason(const std::string& command, const std::string& body = "{}") {
    const auto answer = call_text(command, body);
    const auto at = answer.find(R"("blocked_reason":")");
    return at == std::string::npos ? answer : answer.substr(at + 18, answer.size() - at - 20);
  }
};

TEST_F(LightningScanTest, WithoutTheIphoneToolsNothingElseRuns) {
  EXPECT_EQ(reason("accessory_scan_lightning_cable"), "idevice_tools_missing");
  EXPECT_EQ(reason("accessory_scan_lightning_accessory", R"({"udid":null})"), "idevice_tools_missing");
}

TEST_F(LightningScanTest, TheCableIsReadOverUsbFromTheFirstIphoneUnlessOneIsNamed) {
  fake_iphone_tools("");
  EXPECT_EQ(reason("accessory_scan_lightning_cable", R"({"udid":"given"})"), "no_iphone_over_usb");
  EXPECT_TRUE(registry_reads().empty());

  write_file(answers() / "udids.txt", "first-udid\nsecond-udid\n");
  EXPECT_EQ(reason("accessory_scan_lightning_cable"), "tristar_unreadable");
  EXPECT_EQ(registry_reads(), (std::vector<std::string>{"usb:Port-Lightning", "usb:AppleTriStarBuiltIn",
                                                        "usb:AppleHydraBuiltIn", "usb:AppleAuthCPAID"}));
  const auto first_call = tools_.calls("idevicediagnostics").front();
  EXPECT_EQ(first_call, (std::vector<std::string>{"-u", "first-udid", "ioregentry", "Port-Lightning"}));

  registry_answer("usb", "Port-Lightning", "ConnectionActive: 1\nIOAccessoryAccessoryName: Lightning Cable\n");
  registry_answer("usb", "AppleTriStarBuiltIn", "ConnectionActive: 0\n");
  std::filesystem::remove(tools_.log_path("idevicediagnostics"));
  const auto answer = call_text("accessory_scan_lightning_cable", R"({"udid":"second-udid"})");
  EXPECT_TRUE(answer.starts_with(
      R"({"target":"lightning_cable","verdict":"unable_to_verify","confidence":25,"device_present":true,)"
      R"("device_label":"Lightning Cable",)"))
      << answer;
  EXPECT_EQ(registry_reads(), (std::vector<std::string>{"usb:Port-Lightning", "usb:AppleAuthCPAID"}));
  EXPECT_EQ(tools_.calls("idevicediagnostics").front()[1], "second-udid");
}

TEST_F(LightningScanTest, TheAccessoryIsReadOverTheNetworkFirst) {
  fake_iphone_tools("");
  EXPECT_EQ(reason("accessory_scan_lightning_accessory"), "no_iphone_over_wifi");
  EXPECT_EQ(registry_reads(),
            (std::vector<std::string>{"net:Port-Lightning", "net:AppleTriStarBuiltIn", "net:AppleHydraBuiltIn",
                                      "net:AppleAuthCPAID", "usb:Port-Lightning", "usb:AppleTriStarBuiltIn",
                                      "usb:AppleHydraBuiltIn", "usb:AppleAuthCPAID"}));
  // No udid given: none is passed, and no device list is taken.
  EXPECT_EQ(tools_.calls("idevicediagnostics").front(),
            (std::vector<std::string>{"-n", "ioregentry", "Port-Lightning"}));

  // Over USB only: evaluated with those maps, target kept.
  registry_answer("usb", "AppleHydraBuiltIn", "ConnectionActive: true\n");
  registry_answer("usb", "AppleAuthCPAID", "AuthPassed: false\n");
  auto answer = call_text("accessory_scan_lightning_accessory");
  EXPECT_TRUE(answer.starts_with(
      R"({"target":"lightning_accessory","verdict":"possibly_counterfeit","confidence":92,"device_present":true,)"))
      << answer;
  EXPECT_NE(answer.find(R"("device_label":"Lightning accessory")"), std::string::npos);

  // The network giving the authentication entry alone is enough.
  registry_answer("net", "AppleAuthCPAID", "AccessoryCertificate: MIIB\nAuthPassed: true\n");
  std::filesystem::remove(tools_.log_path("idevicediagnostics"));
  std::filesystem::remove(tools_.log_path("idevice_id"));
  answer = call_text("accessory_scan_lightning_accessory", R"({"udid":"abc"})");
  EXPECT_NE(answer.find(R"("raw":{"auth.AccessoryCertificate":"MIIB","auth.AuthPassed":"true"})"), std::string::npos)
      << answer;
  EXPECT_EQ(registry_reads(), (std::vector<std::string>{"net:Port-Lightning", "net:AppleTriStarBuiltIn",
                                                        "net:AppleHydraBuiltIn", "net:AppleAuthCPAID"}));
  EXPECT_EQ(tools_.calls("idevice_id").size(), 1u);  // the probe only, no device list
}

}  // namespace
}  // namespace pos::test
