// The pure readers of adb output, as tables of the cases that decide them.
#include <gtest/gtest.h>

#include "phone/tools/android_parsers.hpp"
#include "phone/tools/imei_text.hpp"

namespace pos::test {
namespace {

using phone::PropertyMap;

TEST(AndroidParsersTest, ImeiPlausibilityAndExtraction) {
  // 490154203237518 is a valid IMEI.
  EXPECT_TRUE(phone::is_plausible_imei("49-015420-323751-8"));
  EXPECT_FALSE(phone::is_plausible_imei("490154203237519"));   // check digit
  EXPECT_FALSE(phone::is_plausible_imei("000000000000000"));   // one repeated digit
  EXPECT_FALSE(phone::is_plausible_imei("123456781234567"));   // TAC counts up (and fails Luhn)
  EXPECT_EQ(phone::imei_check_digit("12345678000000"), '2');
  EXPECT_EQ(phone::imei_check_digit("00000000000000"), '0');

  struct Case {
    const char* text;
    std::vector<std::string> imeis;
  };
  const Case cases[] = {
      {"", {}},
      {"IMEI: 490154203237518 again 490154203237518", {"490154203237518"}},
      {"49015420323751", {"490154203237518"}},                                   // 14 digits get their check digit
      {"490154203237518356938035643809", {"490154203237518", "356938035643809"}},  // two whole pieces
      {"490154203237518000000000000000", {"490154203237518"}},                   // second piece fails: first window
      {"1490154203237518", {"490154203237518"}},                                 // 16 digits, last 15 pass
      {"49 015420 323751 8", {}},                                                // groups are short runs
      {"\xD9\xA4" "90154203237518", {"901542032375181"}},                        // an Arabic-Indic digit ends a run
  };
  for (const auto& c : cases) EXPECT_EQ(phone::extract_imeis_from_text(c.text), c.imeis) << c.text;
}

TEST(AndroidParsersTest, PropertiesModemAndImeiProperty) {
  const auto props = phone::parse_getprop_output(
      "[ro.product.model]: [Pixel 7]\n  [k]: [a]]]\n[empty]: []\n[]: [skipped]\n[dup]: [one]\n[dup]: [two]\n"
      "continuation line\n[ro.ril.IMEI1]: [490154203237518]\n[a.imei]: [356938035643809]\n");
  EXPECT_EQ(props.at("ro.product.model"), "Pixel 7");
  EXPECT_EQ(props.at("k"), "a");
  EXPECT_EQ(props.at("empty"), "");
  EXPECT_EQ(props.at("dup"), "two");
  EXPECT_FALSE(props.contains(""));
  // Ties go to the name that sorts first; the match is on the lower-cased name.
  const auto imei = phone::find_imei_property(props);
  ASSERT_TRUE(imei);
  EXPECT_EQ(imei->first, "a.imei");

  struct Case {
    PropertyMap props;
    bool modem;
  };
  const Case cases[] = {
      {{}, false},
      {{{"gsm.current.phone-type", "0"}, {"gsm.sim.state", "READY"}}, false},
      {{{"ro.radio.noril", "TRUE"}, {"gsm.sim.state", "ABSENT"}}, true},
      {{{"ro.radio.noril", "true"}, {"gsm.sim.state", "ABSENT"}}, false},
      {{{"gsm.current.phone-type", "0,0"}}, true},
      {{{"gsm.current.phone-type", " "}}, false},
      {{{"gsm.current.phone-type", ""}, {"ro.telephony.default_network", ""}}, true},
      {{{"ro.product.model", "x"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(phone::has_cellular_modem(c.props), c.modem);

  EXPECT_EQ(phone::extract_imeis_from_labelled_lines("Phone Subscriber Info:\n  Device ID = 490154203237518\n"
                                                    "  other 356938035643809\n  IMEI2: 356938035643809\n"),
            (std::vector<std::string>{"490154203237518", "356938035643809"}));
}

TEST(AndroidParsersTest, BinderPlansAndParcels) {
  const auto sdk30 = phone::iphonesubinfo_primary_plans(30);
  ASSERT_EQ(sdk30.size(), 9u);
  EXPECT_EQ(sdk30[0], (phone::ServiceCallPlan{1, {"s16", "com.android.shell", "s16", "com.android.shell"}}));
  EXPECT_EQ(phone::iphonesubinfo_primary_plans(25).size(), 6u);
  for (int sdk : {20, 27, 33}) {
    const auto fallback = phone::iphonesubinfo_fallback_plans(sdk);
    EXPECT_EQ(fallback.size(), 22u) << sdk;
    for (const auto& plan : phone::iphonesubinfo_primary_plans(sdk))
      EXPECT_EQ(std::count(fallback.begin(), fallback.end(), plan), 0) << sdk;
  }

  const auto text = phone::parse_service_call_parcel(
      "Result: Parcel(\n"
      "  0x00000000: 00000000 0000000f 00390034 00310030 '........4.9.0.1.'\n"
      "  0x00000010: 00340035 00300032 00320033 00370033 '5.4.2.0.3.2.3.7.'\n"
      "  0x00000020: 00310035 00000038                   '5.1.8...        ')\n");
  ASSERT_TRUE(std::holds_alternative<phone::ParcelText>(text));
  EXPECT_EQ(std::get<phone::ParcelText>(text).text, "490154203237518");

  const auto refused = phone::parse_service_call_parcel(
      "Result: Parcel(\n  0x00000000: ffffffff 00000004 00650053 00750063 '....Secu')");
  ASSERT_TRUE(std::holds_alternative<phone::ParcelException>(refused));
  EXPECT_EQ(std::get<phone::ParcelException>(refused).code, -1);
  EXPECT_EQ(std::get<phone::ParcelException>(refused).message, "Secu");

  EXPECT_TRUE(std::holds_alternative<phone::ParcelNull>(
      phone::parse_service_call_parcel("Result: Parcel(\n0x00000000: 00000000 ffffffff '........')")));
  for (const char* nothing : {"", "  ", "Result: Parcel(Error: 0xffffffb6)", "Service iphonesubinfo does not exist",
                              "Result: Parcel(\n0x00000000: 00000000 '....')"})
    EXPECT_TRUE(std::holds_alternative<phone::ParcelNothing>(phone::parse_service_call_parcel(nothing))) << nothing;
  // An unpaired surrogate becomes U+FFFD.
  EXPECT_EQ(phone::decode_parcel_string16({2, 0x0041D800}), "\xEF\xBF\xBD" "A");
}

TEST(AndroidParsersTest, StorageAndDumpsysFields) {
  using Pair = std::pair<double, double>;
  EXPECT_EQ(phone::parse_df_capacity_line("/dev/block/dm-0 115343360 20971520 94371840 19% /data"), (Pair{110.0, 20.0}));
  EXPECT_EQ(phone::parse_df_capacity_line("/dev/block/dm-0 115G 48G 67G 42% /data"), (Pair{115.0, 48.0}));
  EXPECT_EQ(phone::parse_df_capacity_line("/dev/x 120000000 50000000 1 1% /data"), (Pair{114.4, 47.7}));
  EXPECT_EQ(phone::parse_df_capacity_line("only three fields"), (Pair{0.0, 0.0}));
  EXPECT_DOUBLE_EQ(phone::parse_size_gib("512M"), 0.5);
  EXPECT_DOUBLE_EQ(phone::parse_size_gib("1T"), 0.0);
  EXPECT_DOUBLE_EQ(phone::parse_size_gib("abc"), 0.0);

  const char* dumpsys = "  Max charging current: 500000\n  Cycle count: 5\n  level: x\n  level: 9\n";
  EXPECT_EQ(phone::dumpsys_int_field(dumpsys, "max_charging_current"), 500000);
  EXPECT_EQ(phone::dumpsys_int_field(dumpsys, "cycle count"), 5);
  EXPECT_EQ(phone::dumpsys_int_field(dumpsys, "level"), -1);  // the first matching line decides
  EXPECT_EQ(phone::dumpsys_int_field(dumpsys, "health"), -1);
}

TEST(AndroidParsersTest, BatteryReadings) {
  auto r = phone::parse_android_battery_readings(
      "charge_full_design=4000000\ncharge_full=3600000\ncurrent_now=-350000\ntemp=315\nvoltage_now=4321000\n"
      "cycle_count=25000\ncharge_full=1\n",
      "  Cycle count: 12\n  Max charging current: 2000000\n", "");
  EXPECT_EQ(r.design_capacity_mah, 4000);
  EXPECT_EQ(r.full_charge_capacity_mah, 3600);  // the first value of a name stays
  EXPECT_EQ(r.health_percent, 90);
  EXPECT_EQ(r.current_ma, 350);
  EXPECT_DOUBLE_EQ(r.temperature_c, 31.5);
  EXPECT_EQ(r.voltage_mv, 4321);
  EXPECT_EQ(r.cycle_count, 12);  // 25000 is out of range: dumpsys decides
  EXPECT_EQ(r.charge_current_limit_ma, 2000);

  // Out-of-range design capacity: the capacity text decides; health capped at 100.
  r = phone::parse_android_battery_readings("charge_full_design=50000\ncharge_full=4500\n", "  temperature: 285\n",
                                            "Capacity: 4000 mAh\n");
  EXPECT_EQ(r.design_capacity_mah, 4000);
  EXPECT_EQ(r.health_percent, 100);
  EXPECT_DOUBLE_EQ(r.temperature_c, 28.5);
  EXPECT_EQ(r.current_ma, -1);
  EXPECT_EQ(r.voltage_mv, -1);

  r = phone::parse_android_battery_readings("", "", "");
  EXPECT_EQ(r.design_capacity_mah, -1);
  EXPECT_EQ(r.health_percent, -1);
  EXPECT_DOUBLE_EQ(r.temperature_c, -1.0);
}

}  // namespace
}  // namespace pos::test
