#include "phone/tools/system_device_reader.hpp"

#include "phone/tools/android_reader.hpp"
#include "phone/tools/iphone_reader.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace {

class SystemDeviceReader final : public DeviceReader {
 public:
  bool idevice_tools_available() override { return is_idevice_tools_available(); }
  bool adb_available() override { return is_adb_available(); }
  std::vector<std::string> list_ios_device_udids() override { return phone::list_ios_device_udids(); }
  std::vector<std::string> list_adb_device_serials() override { return phone::list_adb_device_serials(); }
  Result<PhoneDeviceInfo> read_android_details(const std::string& serial) override {
    return phone::read_android_details(serial);
  }
  Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>& udid) override {
    return phone::read_iphone_details(udid);
  }
};

}  // namespace

std::shared_ptr<DeviceReader> system_device_reader() { return std::make_shared<SystemDeviceReader>(); }

}  // namespace pos::phone
