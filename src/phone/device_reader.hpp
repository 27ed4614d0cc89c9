// Reading phones attached over USB through the outside device tools (the
// Android debug bridge, the iOS device tools). Every call blocks while a tool
// runs, so callers run them on the blocking pool.
//
// An implementation runs each tool with an argument vector (the serial or
// UDID one element of it), never through a shell line, and passes the texts
// of its failures on unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "phone/device_reader_records.hpp"

namespace pos::phone {

class DeviceReader {
 public:
  virtual ~DeviceReader() = default;

  virtual bool idevice_tools_available() = 0;
  virtual bool adb_available() = 0;
  // Empty when the tool fails.
  virtual std::vector<std::string> list_ios_device_udids() = 0;
  virtual std::vector<std::string> list_adb_device_serials() = 0;
  virtual Result<PhoneDeviceInfo> read_android_details(const std::string& serial) = 0;
  // Without a UDID the tools read the one attached iPhone.
  virtual Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>& udid) = 0;
};

// The reader of a build without the phone diagnostics: no tool is
// available, nothing is attached, and every read fails with "Phone
// diagnostics are not available in this build".
std::shared_ptr<DeviceReader> unavailable_device_reader();

// Which tools can run and which phones they see; a tool that is not
// available is not asked for its list.
PhoneConnectionSummary detect_attached_phones(DeviceReader& reader);

// A serial or UDID as the tools print them: letters, digits, ".", "_", ":"
// and "-", not starting with "-" (which a tool would take as an option).
bool is_device_identifier(std::string_view text);

}  // namespace pos::phone
