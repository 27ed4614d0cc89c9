// The one answer of every accessory check (AirPods, Lightning cable, Lightning
// accessory): what was checked, whether a device was found, the weighted
// evidence with the verdict drawn from it, detail lines, what the check could
// not examine, raw identifiers, and why the check could not run when it could
// not. The record only travels to the page; nothing reads it back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"

namespace pos::phone {

struct CheckEvidence {
  std::string kind;  // "pass", "warn" or "info"
  std::string code;
  std::string detail;
  std::int32_t weight = 0;
};
POS_RECORD(CheckEvidence, "CheckEvidence", field("kind", &CheckEvidence::kind, required),
           field("code", &CheckEvidence::code, required), field("detail", &CheckEvidence::detail, required),
           field("weight", &CheckEvidence::weight, required));

struct CheckField {
  std::string label;
  std::string value;
  bool mono = false;  // machine identifiers, shown in a fixed-width font
};
POS_RECORD(CheckField, "CheckField", field("label", &CheckField::label, required),
           field("value", &CheckField::value, required), field("mono", &CheckField::mono, required));

struct AccessoryCheckVerdict {
  std::string target;
  std::string verdict;
  std::uint8_t confidence = 0;
  bool device_present = false;
  std::string device_label;
  std::vector<CheckEvidence> evidence;
  std::vector<CheckField> fields;
  std::vector<std::string> limitations;
  std::map<std::string, std::string> raw;
  std::string blocked_reason;
};
POS_RECORD(AccessoryCheckVerdict, "AccessoryCheckVerdict", field("target", &AccessoryCheckVerdict::target, required),
           field("verdict", &AccessoryCheckVerdict::verdict, required),
           field("confidence", &AccessoryCheckVerdict::confidence, required),
           field("device_present", &AccessoryCheckVerdict::device_present, required),
           field("device_label", &AccessoryCheckVerdict::device_label, required),
           field("evidence", &AccessoryCheckVerdict::evidence, required),
           field("fields", &AccessoryCheckVerdict::fields, required),
           field("limitations", &AccessoryCheckVerdict::limitations, required),
           field("raw", &AccessoryCheckVerdict::raw, required),
           field("blocked_reason", &AccessoryCheckVerdict::blocked_reason, required));

inline constexpr std::string_view kUnableToVerify = "unable_to_verify";
inline constexpr std::string_view kPossiblyCounterfeit = "possibly_counterfeit";
inline constexpr std::string_view kLikelyGenuine = "likely_genuine";

// A fresh result: "unable_to_verify", confidence 0, nothing found.
AccessoryCheckVerdict new_accessory_result(std::string_view target);
// A check that could not run, with the code of why.
AccessoryCheckVerdict accessory_result_with_detail(std::string_view target, std::string_view blocked_reason);

CheckEvidence pass_evidence(std::string_view code, std::string detail, std::int32_t weight);
CheckEvidence warn_evidence(std::string_view code, std::string detail, std::int32_t weight);
CheckEvidence info_evidence(std::string_view code, std::string detail);
CheckField new_check_field(std::string_view label, std::string value, bool mono);

struct VerdictAndConfidence {
  std::string verdict;
  std::uint8_t confidence = 0;
};
// The weighted rule: evidence against the device is looked at first, then
// evidence for it; `unverified_weight` (the checks that could not be made)
// dilutes both, so a check that sees little stays "unable_to_verify".
VerdictAndConfidence build_accessory_verdict(const std::vector<CheckEvidence>& evidence,
                                             std::int32_t unverified_weight);

// Sets `verdict` and `confidence` of `result` from its evidence.
void apply_accessory_verdict(AccessoryCheckVerdict& result, std::int32_t unverified_weight);

}  // namespace pos::phone
