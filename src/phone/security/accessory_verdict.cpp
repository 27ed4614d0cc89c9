#include "phone/security/accessory_verdict.hpp"

#include <algorithm>
#include <cmath>

namespace pos::phone {

AccessoryCheckVerdict new_accessory_result(std::string_view target) {
  AccessoryCheckVerdict result;
  result.target = std::string(target);
  result.verdict = std::string(kUnableToVerify);
  return result;
}

AccessoryCheckVerdict accessory_result_with_detail(std::string_view target, std::string_view blocked_reason) {
  auto result = new_accessory_result(target);
  result.blocked_reason = std::string(blocked_reason);
  return result;
}

CheckEvidence pass_evidence(std::string_view code, std::string detail, std::int32_t weight) {
  return {"pass", std::string(code), std::move(detail), weight};
}

CheckEvidence warn_evidence(std::string_view code, std::string detail, std::int32_t weight) {
  return {"warn", std::string(code), std::move(detail), weight};
}

CheckEvidence info_evidence(std::string_view code, std::string detail) {
  return {"info", std::string(code), std::move(detail), 0};
}

CheckField new_check_field(std::string_view label, std::string value, bool mono) {
  return {std::string(label), std::move(value), mono};
}

namespace {

// Percent of a single-precision share, rounded half away from zero, kept
// within [low, high].
std::uint8_t percent(float share, int bonus, int low, int high) {
  const auto rounded = static_cast<int>(std::lround(share * 100.0f)) + bonus;
  return static_cast<std::uint8_t>(std::clamp(rounded, low, high));
}

}  // namespace

VerdictAndConfidence build_accessory_verdict(const std::vector<CheckEvidence>& evidence,
                                             std::int32_t unverified_weight) {
  // Sums wrap as 32-bit numbers would; computed unsigned so that wrapping is
  // defined.
  std::uint32_t pass = 0, warn = 0;
  for (const auto& item : evidence) {
    if (item.kind == "pass") pass += static_cast<std::uint32_t>(item.weight);
    if (item.kind == "warn") warn += static_cast<std::uint32_t>(item.weight);
  }
  const auto total = static_cast<std::int32_t>(pass + warn + static_cast<std::uint32_t>(unverified_weight));
  if (total < 1) return {std::string(kUnableToVerify), 0};

  // The thresholds are single-precision on purpose: 17/50 and 13/20 land
  // exactly on them and must count as reached.
  const auto whole = static_cast<float>(total);
  const float warn_share = static_cast<float>(static_cast<std::int32_t>(warn)) / whole;
  const float pass_share = static_cast<float>(static_cast<std::int32_t>(pass)) / whole;
  if (warn_share >= 0.34f) return {std::string(kPossiblyCounterfeit), percent(warn_share, 10, 20, 95)};
  if (pass_share >= 0.65f) return {std::string(kLikelyGenuine), percent(pass_share, 0, 20, 97)};
  const float seen_share = static_cast<float>(static_cast<std::int32_t>(pass + warn)) / whole;
  return {std::string(kUnableToVerify), percent(seen_share, 0, 0, 60)};
}

void apply_accessory_verdict(AccessoryCheckVerdict& result, std::int32_t unverified_weight) {
  auto decided = build_accessory_verdict(result.evidence, unverified_weight);
  result.verdict = std::move(decided.verdict);
  result.confidence = decided.confidence;
}

}  // namespace pos::phone
