// Reading an iPhone attached over USB into the register's device record,
// through "ideviceinfo" and "idevicediagnostics" (one child at a time) and
// the SpringBoard wallpaper. Only the first full lockdown dump can fail the
// reading; every later source that is missing leaves its fields at their
// start values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "phone/device_reader_records.hpp"
#include "phone/tools/ios_answers.hpp"
#include "phone/tools/ios_components.hpp"
#include "phone/tools/syscfg.hpp"

namespace pos::phone {

Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>& udid);

// The figures computed from the gathered answers.
void compute_iphone_storage(const TextMap& disk_usage, PhoneDeviceInfo& info);
void compute_iphone_battery(const TextMap& battery_domain, const TextMap& power_entry, const TextMap& gestalt,
                            const TextMap& lockdown, PhoneDeviceInfo& info);
void compute_iphone_cable(const TextMap& port_entry, PhoneDeviceInfo& info);
// Sets the part fields and answers the component entries of the raw values.
TextMap compute_iphone_parts(const IphoneComponentIdentity& report, const TextMap& gestalt,
                             const ComponentSerialsAnswer& component_query, PhoneDeviceInfo& info);

}  // namespace pos::phone
