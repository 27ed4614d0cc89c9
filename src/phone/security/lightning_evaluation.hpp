// Is the Lightning cable, or the accessory in an iPhone's Lightning port, a
// certified part? The iPhone's own view decides: its Lightning port entry and
// the entry of the attached accessory's authentication chip, two registry
// property maps. The evaluation is a pure function of the two maps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "phone/security/accessory_verdict.hpp"
#include "phone/tools/tool_maps.hpp"

namespace pos::phone {

// The verdict for `target` ("lightning_cable" or "lightning_accessory"):
// "tristar_unreadable" when both maps are empty, "nothing_attached" when
// nothing in them shows an attached part.
AccessoryCheckVerdict evaluate_lightning_properties(std::string_view target, const TextMap& port_properties,
                                                    const TextMap& auth_properties);

// Registry data (standard base64, canonical padding) as upper-case
// hexadecimal, two digits a byte; none for a blank or undecodable text.
std::optional<std::string> decode_registry_data(std::string_view text);

}  // namespace pos::phone
