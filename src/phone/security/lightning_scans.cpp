#include "phone/security/lightning_scans.hpp"

#include "phone/security/lightning_evaluation.hpp"
#include "phone/tools/ios_components.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {

LightningRegistry read_lightning_registry(const std::optional<std::string>& udid, bool over_network) {
  const auto read = [&](std::string_view entry) {
    return over_network ? query_ioreg_entry_network(udid, entry) : query_ioreg_entry(udid, entry);
  };
  LightningRegistry registry;
  for (const char* entry : {"Port-Lightning", "AppleTriStarBuiltIn", "AppleHydraBuiltIn"}) {
    registry.port = read(entry);
    if (!registry.port.empty()) break;
  }
  registry.auth = read("AppleAuthCPAID");
  return registry;
}

AccessoryCheckVerdict run_lightning_cable_check(const std::optional<std::string>& udid) {
  constexpr std::string_view kTarget = "lightning_cable";
  if (!is_idevice_tools_available()) return accessory_result_with_detail(kTarget, "idevice_tools_missing");
  const auto listed = list_ios_device_udids();
  // A given udid is used as it is; the list only says whether any iPhone is
  // on USB at all.
  if (listed.empty()) return accessory_result_with_detail(kTarget, "no_iphone_over_usb");
  const auto registry = read_lightning_registry(udid ? udid : std::optional<std::string>(listed.front()), false);
  return evaluate_lightning_properties(kTarget, registry.port, registry.auth);
}

AccessoryCheckVerdict run_lightning_accessory_check(const std::optional<std::string>& udid) {
  constexpr std::string_view kTarget = "lightning_accessory";
  if (!is_idevice_tools_available()) return accessory_result_with_detail(kTarget, "idevice_tools_missing");
  auto registry = read_lightning_registry(udid, true);
  if (registry.port.empty() && registry.auth.empty()) {
    registry = read_lightning_registry(udid, false);
    if (registry.port.empty() && registry.auth.empty())
      return accessory_result_with_detail(kTarget, "no_iphone_over_wifi");
  }
  return evaluate_lightning_properties(kTarget, registry.port, registry.auth);
}

}  // namespace pos::phone
