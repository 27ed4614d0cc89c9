// The counter's two Lightning checks. The cable check reads the iPhone on
// USB; the accessory check reads it over the network first and over USB only
// when the network gives nothing. Both read the iPhone's Lightning port entry
// and its accessory authentication entry and hand them to the evaluation.
// The checks never fail: every outcome is a verdict, early ones with a
// blocked reason.
#pragma once

#include <optional>
#include <string>

#include "phone/security/accessory_verdict.hpp"
#include "phone/tools/tool_maps.hpp"

namespace pos::phone {

struct LightningRegistry {
  TextMap port;  // the first of "Port-Lightning", "AppleTriStarBuiltIn", "AppleHydraBuiltIn" that answers
  TextMap auth;  // "AppleAuthCPAID"
};
LightningRegistry read_lightning_registry(const std::optional<std::string>& udid, bool over_network);

AccessoryCheckVerdict run_lightning_cable_check(const std::optional<std::string>& udid);
AccessoryCheckVerdict run_lightning_accessory_check(const std::optional<std::string>& udid);

}  // namespace pos::phone
