// Listing and reading attached phones over a fake reader, and the reader of
// a build without the phone diagnostics.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <mutex>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "phone/device_reader_commands.hpp"

namespace pos::phone {
namespace {

// Answers what the test sets and notes every read it is asked for.
class FakeDeviceReader final : public DeviceReader {
 public:
  bool ios_tools = false;
  bool adb = false;
  std::vector<std::string> udids;
  std::vector<std::string> serials;
  Result<PhoneDeviceInfo> reply = PhoneDeviceInfo{};

  bool broken = false;  // the tools' detection throws

  bool idevice_tools_available() override {
    if (broken) throw std::runtime_error("usb stack gone");
    return ios_tools;
  }
  bool adb_available() override { return adb; }
  std::vector<std::string> list_ios_device_udids() override {
    note("list ios");
    return udids;
  }
  std::vector<std::string> list_adb_device_serials() override {
    note("list adb");
    return serials;
  }
  Result<PhoneDeviceInfo> read_android_details(const std::string& serial) override {
    note("android " + serial);
    return reply;
  }
  Result<PhoneDeviceInfo> read_iphone_details(const std::optional<std::string>& udid) override {
    note("iphone " + udid.value_or("<none>"));
    return reply;
  }

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class DeviceReads : public pos::test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_device_reader_commands(table, reader_);
    start(std::move(table));
    sign_in("Tarek", "technician");
  }
  std::shared_ptr<FakeDeviceReader> reader_ = std::make_shared<FakeDeviceReader>();
};

TEST_F(DeviceReads, DetectionAsksOnlyTheToolsThatCanRun) {
  reader_->udids = {"00008030-001A"};
  reader_->serials = {"R58M", "emulator-5554"};
  EXPECT_EQ(call_text("phone_register_detect_devices"),
            R"({"idevice_available":false,"adb_available":false,"iphone_connected_count":0,)"
            R"("android_connected_count":0,"iphone_udids":[],"android_serials":[]})");
  EXPECT_TRUE(reader_->calls().empty());

  reader_->adb = true;
  EXPECT_EQ(call_text("phone_register_detect_devices"),
            R"({"idevice_available":false,"adb_available":true,"iphone_connected_count":0,)"
            R"("android_connected_count":2,"iphone_udids":[],"android_serials":["R58M","emulator-5554"]})");
  reader_->ios_tools = true;
  EXPECT_EQ(call_text("phone_register_detect_devices"),
            R"({"idevice_available":true,"adb_available":true,"iphone_connected_count":1,)"
            R"("android_connected_count":2,"iphone_udids":["00008030-001A"],)"
            R"("android_serials":["R58M","emulator-5554"]})");

  // Only a job that breaks down fails the detection.
  reader_->broken = true;
  EXPECT_EQ(call_text("phone_register_detect_devices"),
            R"(ERR: Task error: task panicked with message "usb stack gone")");
}

TEST_F(DeviceReads, ReadsPassTheIdentifierAndTheReaderAnswerUnchanged) {
  PhoneDeviceInfo info;
  info.connection_type = "usb_android";
  info.connected = true;
  info.brand = "Acme";
  info.imei = "356938035643809";
  info.storage_total_gb = 128;
  info.battery_temperature_c = std::numeric_limits<double>::quiet_NaN();
  info.raw_info = json::Value::object({{"ro.product.model", "N5"}});
  reader_->reply = info;

  const auto android = call_text("phone_register_read_android", R"({"serial":"R58M:5555"})");
  EXPECT_EQ(android.rfind(R"({"connection_type":"usb_android","connected":true,"brand":"Acme","model":"",)", 0), 0u)
      << android;
  EXPECT_NE(android.find(R"("battery_temperature_c":null,)"), std::string::npos) << android;
  EXPECT_NE(android.find(R"(,"wallpaper_source":"","raw_info":{"ro.product.model":"N5"}})"), std::string::npos)
      << android;
  EXPECT_EQ(call_text("phone_register_read_iphone", "{}"), call_text("phone_register_read_iphone", R"({"udid":null})"));
  call_text("phone_register_read_iphone", R"({"udid":"00008030-001A"})");
  EXPECT_EQ(reader_->calls(),
            (std::vector<std::string>{"android R58M:5555", "iphone <none>", "iphone <none>", "iphone 00008030-001A"}));

  reader_->reply = fail(
      "Device not ready. State: 'unauthorized'. Make sure USB debugging is enabled and you tapped 'Allow' on the "
      "phone.");
  EXPECT_EQ(call_text("phone_register_read_android", R"({"serial":"R58M"})"),
            "ERR: Device not ready. State: 'unauthorized'. Make sure USB debugging is enabled and you tapped 'Allow' "
            "on the phone.");
}

// Identifiers reach the tools as arguments: one that a tool could take for an
// option, or that carries anything but the characters of a serial, is refused
// before any tool runs.
TEST_F(DeviceReads, RefusesIdentifiersThatAreNotSerials) {
  for (const auto* serial : {"", "-s", "--help", "R58M; reboot", "R58M 2", "R58M\\nX", "$(id)", "\u00e9"}) {
    EXPECT_EQ(call_text("phone_register_read_android", std::string(R"({"serial":")") + serial + R"("})"),
              "ERR: Invalid device serial")
        << serial;
    EXPECT_EQ(call_text("phone_register_read_iphone", std::string(R"({"udid":")") + serial + R"("})"),
              "ERR: Invalid device udid")
        << serial;
  }
  EXPECT_TRUE(reader_->calls().empty());
  EXPECT_EQ(call_text("phone_register_read_android", "{}").rfind(
                "ERR: invalid args `serial` for command `phone_register_read_android`", 0),
            0u);
}

TEST(DeviceReader, ABuildWithoutDiagnosticsSeesNoToolAndReadsNothing) {
  const auto reader = unavailable_device_reader();
  const auto summary = detect_attached_phones(*reader);
  EXPECT_EQ(json::to_text(summary),
            R"({"idevice_available":false,"adb_available":false,"iphone_connected_count":0,)"
            R"("android_connected_count":0,"iphone_udids":[],"android_serials":[]})");
  for (const auto& read : {reader->read_android_details("R58M"), reader->read_iphone_details(std::nullopt),
                           reader->read_iphone_details("00008030")}) {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "Phone diagnostics are not available in this build");
  }
}

}  // namespace
}  // namespace pos::phone
