#include "phone/security/lightning_evaluation.hpp"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

// The digital id that identifies the common C94 cable chip.
constexpr std::string_view kC94DigitalId = "100908000000";

std::string text_of(const TextMap& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  return it == map.end() ? std::string() : it->second;
}

bool equals_ascii_nocase(std::string_view text, std::string_view expected) {
  if (text.size() != expected.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != expected[i]) return false;
  return true;
}

// Absent, true ("1" or "true" in any case) or false (any other text).
std::optional<bool> registry_bool(const TextMap& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  if (it == map.end()) return std::nullopt;
  return it->second == "1" || equals_ascii_nocase(it->second, "true");
}

// The chip serial as upper-case hexadecimal; empty unless the text is an
// unsigned 64-bit decimal number (one "+" allowed).
std::string chip_serial_of(std::string_view text) {
  auto digits = db::trim_unicode(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return {};
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return {};
  return fmt::format("{:X}", value);
}

}  // namespace

std::optional<std::string> decode_registry_data(std::string_view text) {
  const auto trimmed = db::trim_unicode(text);
  if (trimmed.empty()) return std::nullopt;
  const auto bytes = base64_decode_strict(trimmed);
  if (!bytes) return std::nullopt;
  std::string hex;
  hex.reserve(bytes->size() * 2);
  for (unsigned char byte : *bytes) hex += fmt::format("{:02X}", byte);
  return hex;
}

AccessoryCheckVerdict evaluate_lightning_properties(std::string_view target, const TextMap& port,
                                                    const TextMap& auth) {
  if (port.empty() && auth.empty()) return accessory_result_with_detail(target, "tristar_unreadable");

  const auto connection_active = registry_bool(port, "ConnectionActive");
  auto head_serial = text_of(port, "IOAccessoryAccessorySerialNumber");
  if (head_serial.empty()) head_serial = text_of(port, "IOAccessoryInterfaceModuleSerialNumber");
  const auto chip_id = decode_registry_data(text_of(port, "IOAccessoryDigitalID")).value_or("");
  const auto chip_info = decode_registry_data(text_of(port, "IOAccessoryInterfaceDeviceInfo")).value_or("");
  const auto chip_serial = chip_serial_of(text_of(port, "IOAccessoryInterfaceDeviceSerialNumber"));
  const auto certificate_serial = text_of(auth, "AccessoryCertificateSerialNumber");
  const bool certificate_present = !text_of(auth, "AccessoryCertificate").empty();

  const bool attached = !head_serial.empty() || !chip_id.empty() || !chip_info.empty() || certificate_present ||
                        !chip_serial.empty() || connection_active == true;
  if (!attached) return accessory_result_with_detail(target, "nothing_attached");

  auto result = new_accessory_result(target);
  result.device_present = true;
  const auto product_name = text_of(port, "IOAccessoryAccessoryName");
  const auto model_number = text_of(port, "IOAccessoryAccessoryModelNumber");
  const auto manufacturer = text_of(port, "IOAccessoryAccessoryManufacturer");
  if (!product_name.empty()) result.device_label = product_name;
  else if (!model_number.empty()) result.device_label = model_number;
  else if (chip_id == kC94DigitalId) result.device_label = fmt::format("Lightning {} cable", "C94");
  else result.device_label = target == "lightning_cable" ? "Lightning cable" : "Lightning accessory";

  for (const auto& [name, value] : port) result.raw["port." + name] = value;
  for (const auto& [name, value] : auth) result.raw["auth." + name] = value;

  const auto auth_passed = registry_bool(auth, "AuthPassed");
  const auto full_pass = registry_bool(auth, "AuthFullPass");
  const auto fdr = text_of(auth, "FdrValidationStatus");
  const bool fdr_pass = equals_ascii_nocase(fdr, "pass");
  const bool chip_accepted = auth_passed == true && full_pass == true && fdr_pass && certificate_present;
  const bool failure_signal = auth_passed == false || full_pass == false || (!fdr.empty() && !fdr_pass);

  auto& evidence = result.evidence;
  std::int32_t unverified = 0;
  if (auth_passed == true) evidence.push_back(pass_evidence("mfi_auth_passed", "AuthPassed=true", 14));
  else if (auth_passed == false) evidence.push_back(warn_evidence("mfi_auth_failed", "AuthPassed=false", 18));
  else unverified += 14;
  if (full_pass == true) evidence.push_back(pass_evidence("mfi_full_auth_passed", "AuthFullPass=true", 10));
  else if (full_pass == false) evidence.push_back(warn_evidence("mfi_full_auth_failed", "AuthFullPass=false", 12));
  else unverified += 10;
  if (fdr_pass) evidence.push_back(pass_evidence("mfi_fdr_passed", fdr, 7));
  else if (!fdr.empty()) evidence.push_back(warn_evidence("mfi_fdr_failed", fdr, 8));
  else unverified += 7;
  if (certificate_present && !certificate_serial.empty()) {
    evidence.push_back(pass_evidence("mfi_certificate_present", certificate_serial, 10));
  } else if (certificate_present) {
    evidence.push_back(pass_evidence("mfi_certificate_present", "Apple accessory certificate", 7));
    unverified += 3;
  } else {
    evidence.push_back(warn_evidence("mfi_certificate_absent", "no accessory certificate", 10));
  }
  if (!head_serial.empty()) evidence.push_back(pass_evidence("mfi_serial_present", head_serial, 5));
  else evidence.push_back(warn_evidence("mfi_serial_absent", "no head serial reported", 4));
  if (!chip_id.empty()) evidence.push_back(pass_evidence("digital_id_present", chip_id, 4));
  else unverified += 4;
  if (!chip_info.empty()) evidence.push_back(pass_evidence("chip_information_present", chip_info, 3));
  else unverified += 3;
  if (!chip_serial.empty()) evidence.push_back(pass_evidence("chip_serial_present", chip_serial, 4));
  else unverified += 4;
  if (!manufacturer.empty()) evidence.push_back(info_evidence("manufacturer_reported", manufacturer));
  if (registry_bool(port, "IOAccessoryManagerPortAuthentication") == true)
    evidence.push_back(pass_evidence("port_authentication_required", "Lightning port authentication active", 2));
  if (registry_bool(port, "IOAccessoryPowerHandshake") == true)
    evidence.push_back(pass_evidence("power_handshake_passed", "IOAccessoryPowerHandshake=true", 2));

  auto& fields = result.fields;
  if (!head_serial.empty()) fields.push_back(new_check_field("Lightning head serial number", head_serial, true));
  if (!chip_id.empty())
    fields.push_back(new_check_field("Lightning chip ID",
                                     chip_id == kC94DigitalId ? fmt::format("{} ({})", chip_id, "C94") : chip_id, true));
  if (!chip_info.empty()) fields.push_back(new_check_field("Lightning chip information", chip_info, true));
  if (!chip_serial.empty()) fields.push_back(new_check_field("Lightning chip serial number", chip_serial, true));
  if (!certificate_serial.empty()) fields.push_back(new_check_field("MFi certificate serial", certificate_serial, true));
  if (const auto major = text_of(auth, "AuthMajorVersion"); !major.empty()) {
    const auto minor = text_of(auth, "AuthMinorVersion");
    fields.push_back(new_check_field("MFi authentication version",
                                     fmt::format("{}.{}", major, minor.empty() ? "0" : minor), true));
  }
  const auto vid = text_of(auth, "AuthCPVID"), pid = text_of(auth, "AuthCPPID");
  if (!vid.empty() || !pid.empty()) {
    const auto shown = [](const std::string& text) { return text.empty() ? std::string("\u2014") : text; };
    fields.push_back(
        new_check_field("Authentication coprocessor", fmt::format("VID {} / PID {}", shown(vid), shown(pid)), true));
  }
  if (const auto firmware = text_of(auth, "FirmwareVersion"); !firmware.empty())
    fields.push_back(new_check_field("Authentication firmware", firmware, true));
  if (!manufacturer.empty()) fields.push_back(new_check_field("Manufacturer", manufacturer, false));
  if (!model_number.empty()) fields.push_back(new_check_field("Model number", model_number, true));
  if (!product_name.empty()) fields.push_back(new_check_field("Product name", product_name, false));

  const int identity_count = int(!manufacturer.empty()) + int(!model_number.empty()) + int(!product_name.empty());
  // An accepted chip proves the chip, not the cable around it.
  if (chip_accepted && identity_count == 0) {
    evidence.push_back(warn_evidence("assembly_identity_missing", "product name / manufacturer / model not reported", 0));
    evidence.push_back(info_evidence("mfi_chip_only", "accepted chip does not authenticate the cable assembly"));
  }
  for (const char* code :
       {"verdict_is_relayed_from_iphone", "mfi_chip_not_cable_proof", "production_date_not_publicly_decodable"})
    result.limitations.emplace_back(code);

  if (failure_signal) {
    result.verdict = std::string(kPossiblyCounterfeit);
    result.confidence = 92;
  } else if (chip_accepted && identity_count >= 2) {
    result.verdict = std::string(kLikelyGenuine);
    result.confidence = 85;
  } else if (chip_accepted) {
    result.verdict = std::string(kUnableToVerify);
    result.confidence = 0;
  } else {
    // The weighted rule only says how much could be seen; without the chip's
    // acceptance the answer stays "unable_to_verify".
    const auto weighed = build_accessory_verdict(evidence, unverified);
    result.verdict = std::string(kUnableToVerify);
    result.confidence = std::min<std::uint8_t>(weighed.confidence, 60);
  }
  return result;
}

}  // namespace pos::phone
