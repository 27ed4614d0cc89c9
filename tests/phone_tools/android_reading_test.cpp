// A whole Android reading against a fake adb that answers like a phone, the
// IMEI sources and their statuses, and the readiness check.
#include <fmt/format.h>

#include <fstream>

#include <gtest/gtest.h>

#include "fake_tools.hpp"
#include "json/json.hpp"
#include "phone/tools/android_reader.hpp"

namespace pos::test {
namespace {

// The dump of `service call` answering `text` as a parcel string.
std::string parcel_of(const std::string& text) {
  std::vector<std::uint32_t> words{0, static_cast<std::uint32_t>(text.size())};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::uint32_t low = static_cast<unsigned char>(text[i]);
    std::uint32_t high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    words.push_back(low | (high << 16));
  }
  std::string dump = "Result: Parcel(\n";
  for (std::size_t i = 0; i < words.size(); i += 4) {
    dump += fmt::format("  0x{:08x}:", i * 4);
    for (std::size_t j = i; j < std::min(words.size(), i + 4); ++j) dump += fmt::format(" {:08x}", words[j]);
    dump += " '................'\n";
  }
  return dump + ")";
}

class AndroidReadingTest : public ::testing::Test {
 protected:
  // A fake adb: each "case" pattern of `answers` (matched against all its
  // arguments joined by blanks) prints the file of that case.
  void fake_adb(const std::vector<std::pair<std::string, std::string>>& answers) {
    std::string body = FakeTools::log_args() + "\ncase \"$*\" in\n";
    int n = 0;
    for (const auto& [pattern, output] : answers) {
      const auto file = tools_.root() / ("answer" + std::to_string(n++));
      std::ofstream(file) << output;
      body += "  " + pattern + ") cat '" + file.string() + "' ;;\n";
    }
    body += "  *) exit 1 ;;\nesac\n";
    tools_.add("adb", body);
  }
  FakeTools tools_;
};

const std::string kProps =
    "[ro.product.brand]: [samsung]\n[ro.product.model]: [SM-G991B]\n[ro.config.marketing_name]: [samsung Galaxy S21]\n"
    "[ro.serialno]: [R58N123]\n[ro.build.version.release]: [14]\n[ro.build.display.id]: [UP1A.231005]\n"
    "[ro.build.version.sdk]: [34]\n[ro.build.version.incremental]: [G991BXXU]\n[ro.hardware]: [exynos2100]\n"
    "[ro.board.platform]: [exynos2100]\n[gsm.operator.alpha]: [Orange]\n[gsm.sim.state]: [READY]\n"
    "[persist.service.bdroid.bdaddr]: [11:22:33:44:55:66]\n[ro.build.version.security_patch]: [2024-01-01]\n";

TEST_F(AndroidReadingTest, AWholeReadingWithTheWorkedNumbers) {
  fake_adb({
      {"'-s SER get-state'", "device\n"},
      {"'-s SER shell getprop'", kProps},
      {"'-s SER shell service list'", "0\tphone: [com.android.internal.telephony.ITelephony]\n"
                                      "5\tiphonesubinfo: [com.android.internal.telephony.IPhoneSubInfo]\n"},
      {"'-s SER shell service call iphonesubinfo 1 s16 com.android.shell s16 com.android.shell'",
       parcel_of("490154203237518")},
      {"*'df /data'*", "/dev/block/dm-0 115343360 20971520 94371840 19% /data\n"},
      {"'-s SER shell dumpsys battery'", "Current Battery Service state:\n  health: 2\n  level: 87\n"
                                        "  Max charging current: 500000\n  voltage: 4321\n  temperature: 285\n"},
      {"*power_supply*", "charge_full_design=5000000\ncharge_full=4500000\ncurrent_now=-350000\n"},
      {"*wlan0*", "aa:bb:cc:dd:ee:ff\n"},
  });
  const auto info = phone::read_android_details("SER");
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->brand, "Samsung");
  EXPECT_EQ(info->model, "Galaxy S21");
  EXPECT_EQ(info->model_number, "SM-G991B");
  EXPECT_EQ(info->serial_number, "R58N123");
  EXPECT_EQ(info->imei, "490154203237518");
  EXPECT_EQ(info->imei_source, "binder:iphonesubinfo#1");
  EXPECT_EQ(info->imei_status, "read");
  EXPECT_EQ(info->os_version, "Android 14");
  EXPECT_EQ(info->storage_total_gb, 110.0);
  EXPECT_EQ(info->storage_used_gb, 20.0);
  EXPECT_EQ(info->battery_level_percent, 87);
  EXPECT_EQ(info->battery_health_status, "good");
  EXPECT_EQ(info->battery_design_capacity_mah, 5000);
  EXPECT_EQ(info->battery_max_capacity_mah, 4500);
  EXPECT_EQ(info->battery_health_percent, 90);
  EXPECT_EQ(info->battery_current_ma, 350);
  EXPECT_EQ(info->battery_charge_current_limit_ma, 500);
  EXPECT_EQ(info->battery_voltage_mv, 4321);
  EXPECT_DOUBLE_EQ(info->battery_temperature_c, 28.5);
  EXPECT_EQ(info->wifi_address, "aa:bb:cc:dd:ee:ff");
  EXPECT_EQ(info->bluetooth_address, "11:22:33:44:55:66");
  EXPECT_EQ(info->carrier, "Orange");
  EXPECT_EQ(info->wallpaper_status, "platform_restricted");  // SDK 34
  const auto* raw = info->raw_info.get("imei_trace.0");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(*raw->get_string(), "binder iphonesubinfo#1 -> ok");
  EXPECT_EQ(*info->raw_info.get("battery_temperature_c")->get_string(), "28.5");
  EXPECT_EQ(*info->raw_info.get("security_patch")->get_string(), "2024-01-01");

  // The record keeps all 69 keys, the maps as objects.
  const auto written = json::parse_json_value_text(json::to_text(*info));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->as_object().size(), 69u);
  EXPECT_TRUE(written->get("factory_info")->is_object());
}

TEST_F(AndroidReadingTest, ImeiStatusesWhenNoSourceAnswers) {
  const std::string telephony = "[gsm.sim.state]: [READY]\n";
  const std::string refusal = "Result: Parcel(\n  0x00000000: ffffffff 00000003 00650053 00000063 '....Sec.')\n";
  const std::string null_text = "Result: Parcel(\n  0x00000000: 00000000 ffffffff '........')\n";
  struct Case {
    std::int32_t sdk;
    std::string props;
    std::string binder_answer;
    const char* status;
  };
  const Case cases[] = {
      {30, telephony, refusal, "restricted"},
      {27, telephony, null_text, "no_modem"},
      {27, "", "", "no_modem"},
      {27, telephony, "", "unavailable"},
      {29, telephony, "", "restricted"},
  };
  for (const auto& c : cases) {
    fake_adb({{"'-s SER shell service call'*", c.binder_answer}});
    const auto result = phone::read_android_imei("SER", phone::parse_getprop_output(c.props), c.sdk);
    EXPECT_EQ(result.status, c.status) << c.sdk << " " << c.binder_answer;
    EXPECT_TRUE(result.imei.empty());
    EXPECT_LE(result.trace.size(), 6u);
    if (c.binder_answer == refusal) {
      ASSERT_FALSE(result.trace.empty());
      EXPECT_EQ(result.trace.front(), "binder iphonesubinfo#1 -> exception -1 Sec");
    }
  }

  // The later sources, each alone.
  fake_adb({{"'-s SER shell dumpsys iphonesubinfo'", "Device ID = 490154203237518\nIMEI 2: 356938035643809\n"}});
  auto dumped = phone::read_android_imei("SER", {}, 27);
  EXPECT_EQ(dumped.source, "dumpsys:iphonesubinfo");
  EXPECT_EQ(dumped.imei2, "356938035643809");
  auto prop = phone::read_android_imei("SER", phone::parse_getprop_output("[persist.radio.IMEI]: [490154203237518]\n"), 27);
  EXPECT_EQ(prop.source, "getprop:persist.radio.IMEI");
  fake_adb({{"\"-s SER shell su -c 'service call iphonesubinfo 1 s16 com.android.shell s16 com.android.shell'\"",
             parcel_of("490154203237518")}});
  auto su = phone::read_android_imei("SER", {}, 27);
  EXPECT_EQ(su.source, "binder:su");
  EXPECT_EQ(su.trace, std::vector<std::string>{"su binder -> ok"});
}

TEST_F(AndroidReadingTest, ReadinessDecidesWhetherTheReadingRuns) {
  fake_adb({{"'-s SER get-state'", "unauthorized\n"}});
  auto refused = phone::read_android_details("SER");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Device not ready. State: 'unauthorized'. Make sure USB debugging is enabled and you tapped 'Allow' on "
            "the phone.");
  // A device that never answers: the 30-second bound, and no child left.
  const auto pid_file = tools_.root() / "pid";
  tools_.add("adb", "echo $$ > '" + pid_file.string() + "'; exec sleep 120");
  auto slow = phone::read_android_details("SER");
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error().message, "Process timed out (30s). Check USB connection and try again.");
  std::ifstream in(pid_file);
  pid_t pid = 0;
  in >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST_F(AndroidReadingTest, WallpaperThroughTheCompanionApplication) {
  const std::string jpeg = std::string("\xFF\xD8") + "image" + "\xFF\xD9";
  fake_adb({{"'-s SER shell pm path com.brantel.security'", "package:/data/app/base.apk\n"},
            {"'-s SER shell am broadcast'*", "Broadcast completed: result=0\n"},
            {"*phone_register_wallpaper.status", "ready: lock_screen \n"},
            {"'-s SER exec-out cat'*", jpeg}});
  auto read = phone::read_android_wallpaper("SER", 32);
  EXPECT_EQ(read.status, "read");
  EXPECT_EQ(read.source, "brantel_security:lock_screen");
  EXPECT_EQ(read.data_url, "data:image/jpeg;base64,/9hpbWFnZf/Z");
  bool removed = false;
  for (const auto& call : tools_.calls("adb")) removed = removed || (call.size() > 3 && call[3] == "rm");
  EXPECT_TRUE(removed);

  EXPECT_EQ(phone::read_android_wallpaper("SER", 33).status, "platform_restricted");
  fake_adb({});
  EXPECT_EQ(phone::read_android_wallpaper("SER", 30).status, "companion_required");
  fake_adb({{"'-s SER shell pm path com.brantel.security'", "package:/x\n"},
            {"*phone_register_wallpaper.status", "decode_failed"}});
  EXPECT_EQ(phone::read_android_wallpaper("SER", 30).status, "unavailable");
}

}  // namespace
}  // namespace pos::test
