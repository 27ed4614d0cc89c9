#include "phone/device_reader.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kNotAvailable = "Phone diagnostics are not available in this build";

class UnavailableDeviceReader final : public DeviceReader {
 public:
  bool idevice_tools_available() override { return false; }
  bool adb_available() override { return false; }
  std::vector<std::string> list_ios_device_udids() override { return {}; }
  std::vector<std::string> list_adb_device_serials() override { return {}; }
  Result<PhoneDeviceInfo> read_android_details(const std::string&) override { return fail(std::string(kNotAvailable)); }
  Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>&) override {
    return fail(std::string(kNotAvailable));
  }
};

bool is_identifier_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == ':' || c == '-';
}

}  // namespace

std::shared_ptr<DeviceReader> unavailable_device_reader() { return std::make_shared<UnavailableDeviceReader>(); }

PhoneConnectionSummary detect_attached_phones(DeviceReader& reader) {
  PhoneConnectionSummary summary;
  summary.idevice_available = reader.idevice_tools_available();
  summary.adb_available = reader.adb_available();
  if (summary.idevice_available) summary.iphone_udids = reader.list_ios_device_udids();
  if (summary.adb_available) summary.android_serials = reader.list_adb_device_serials();
  summary.iphone_connected_count = static_cast<std::int64_t>(summary.iphone_udids.size());
  summary.android_connected_count = static_cast<std::int64_t>(summary.android_serials.size());
  return summary;
}

bool is_device_identifier(std::string_view text) {
  if (text.empty() || text.front() == '-') return false;
  for (char c : text)
    if (!is_identifier_char(c)) return false;
  return true;
}

}  // namespace pos::phone
