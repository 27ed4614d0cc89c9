// The device reader of this machine: adb and the iPhone tools as children,
// found in the tools folder or on the search path.
#pragma once

#include <memory>

#include "phone/device_reader.hpp"

namespace pos::phone {

std::shared_ptr<DeviceReader> system_device_reader();

}  // namespace pos::phone
