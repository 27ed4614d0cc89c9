// The readers of the iPhone tools' answers and the fixed tables, as tables
// of the cases that decide them; the SysCfg record checks; the wallpaper
// framing over a socket pair.
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "phone/tools/ios_answers.hpp"
#include "phone/tools/ios_components.hpp"
#include "phone/tools/iphone_tables.hpp"
#include "phone/tools/iphone_wallpaper.hpp"
#include "phone/tools/plist_value.hpp"
#include "phone/tools/syscfg.hpp"

namespace pos::test {
namespace {

using phone::TextMap;

TEST(IosAnswersTest, ToolOutputMapAndStatus) {
  const auto map = phone::parse_tool_output_map(
      "ProductType: iPhone14,5\nWiFiAddress: aa:bb:cc:dd:ee:ff\n<dict>\n<key>MobileGestalt</key>\n<dict>\n"
      "<key>SerialData</key>\n<data>\nQUJD\nREVG\n</data>\n<key>Flag</key>\n<true/>\n<key>Name</key>\n"
      "<string>  spaced  </string>\n<key>Nested</key>\n<dict>\n<key>Inner</key>\n<integer>5</integer>\n"
      "</dict>\n<key></key>\n<string>empty key</string>\n<key>Time</key>\n<string>10:30</string>\n</dict>\n</dict>\n");
  EXPECT_EQ(map.at("ProductType"), "iPhone14,5");
  EXPECT_EQ(map.at("WiFiAddress"), "aa:bb:cc:dd:ee:ff");
  EXPECT_EQ(map.at("SerialData"), "QUJDREVG");
  EXPECT_EQ(map.at("Flag"), "true");
  EXPECT_EQ(map.at("Name"), "spaced");
  EXPECT_EQ(map.at("Inner"), "5");
  EXPECT_FALSE(map.contains("Nested"));
  EXPECT_EQ(map.at(""), "empty key");
  EXPECT_EQ(map.at("Time"), "10:30");
  EXPECT_EQ(map.at("<string>10"), "30</string>");  // the key/value pass reads the raw line too

  EXPECT_EQ(phone::plist_status_text("<dict>\n<key>Status</key>\n<string>MobileGestaltDeprecated</string>\n"),
            "MobileGestaltDeprecated");
  EXPECT_FALSE(phone::plist_status_text("<key>Status</key>\n<key>Other</key>\n<string>x</string>\n"));
}

TEST(IosAnswersTest, ImeiSelection) {
  auto both = phone::select_iphone_imeis({{"InternationalMobileEquipmentIdentity", "490154203237518"}},
                                         {{"InternationalMobileEquipmentIdentity", "490154203237518"},
                                          {"InternationalMobileEquipmentIdentity2", "35 693803 564380 9"}});
  EXPECT_EQ(both.imei, "490154203237518");
  EXPECT_EQ(both.imei2, "356938035643809");
  EXPECT_EQ(both.source, "lockdown:InternationalMobileEquipmentIdentity");
  auto two = phone::select_iphone_imeis({{"IMEI", "490154203237518 356938035643809"}}, {});
  EXPECT_EQ(two.imei2, "356938035643809");
  EXPECT_EQ(two.source, "lockdown:IMEI");
  EXPECT_EQ(phone::select_iphone_imeis({}, {}).source, "");
}

TEST(IosAnswersTest, IdentityTables) {
  EXPECT_EQ(phone::iphone_marketing_name("iPhone14,5"), "iPhone 13");
  for (const char* unchanged : {" iPhone14,5", "iphone14,5", "iPhone12,8", "iPhone14,6", ""})
    EXPECT_EQ(phone::iphone_marketing_name(unchanged), unchanged);

  struct ColorCase {
    const char* type;
    std::optional<std::string> code;
    const char* color;
    const char* raw;
  };
  const ColorCase colors[] = {
      {"iPhone12,1", "#b6062a", "(PRODUCT)RED", "#b6062a"}, {"iPhone12,1", "##B6062A", "(PRODUCT)RED", "##B6062A"},
      {"iPhone12,1", "yellow", "Yellow", "yellow"},          {"iPhone12,1", " 1 ", "Black", "1"},
      {"iPhone12,1", "#1", "", "#1"},                        {"iPhone12,1", "01", "", "01"},
      {"iPhone18,1", "1", "", "1"},                          {"iPhone10,1", "B6062A", "", "B6062A"},
      {"iPhone12,1", std::nullopt, "", ""},
  };
  for (const auto& c : colors) {
    const auto reading = phone::iphone_color_from_code(c.type, c.code);
    EXPECT_EQ(reading.color, c.color) << c.type << " " << c.code.value_or("-");
    EXPECT_EQ(reading.color_raw, c.raw);
    EXPECT_EQ(reading.color_is_exact, *c.color != '\0');
  }

  struct RegionCase {
    const char* info;
    const char* model;
    const char* region;
    const char* countries;
    const char* code;
  };
  const RegionCase regions[] = {
      {" ll/a ", "", "LL/A", "United States, Canada", "LL"}, {"", "MN9J2LL/A", "LL/A", "United States, Canada", "LL"},
      {"J/A", "MN9J2LL/A", "J/A", "Japan", "J"},              {"G/A", "", "G/A", "", "G"},
      {"ABC/A", "", "ABC/A", "", ""},                          {"xx", "MN9J2", "xx", "", "XX"},
  };
  for (const auto& c : regions) {
    const auto region = phone::iphone_region_from_codes(c.info, c.model);
    EXPECT_EQ(region.region, c.region) << c.info;
    EXPECT_EQ(region.region_country, c.countries);
    EXPECT_EQ(region.region_code, c.code);
  }

  const TextMap iphone{{"ProductType", "iPhone14,5"}, {"TelephonyCapability", "No"}};
  EXPECT_TRUE(phone::iphone_has_modem(iphone, {}));
  EXPECT_EQ(phone::iphone_cellular_capability({{"TelephonyCapability", "No"}}, {{"contains-cellular-radio", "true"}}),
            phone::TriState::True);
  EXPECT_TRUE(phone::iphone_lacks_modem({{"TelephonyCapability", "No"}}, {}));
  const TextMap ipad{{"ProductType", "iPad13,1"}, {"DeviceClass", "iPad"}};
  EXPECT_FALSE(phone::iphone_has_modem(ipad, {}));
  EXPECT_FALSE(phone::iphone_lacks_modem(ipad, {}));
  EXPECT_TRUE(phone::iphone_lacks_modem({{"ProductType", "iPod9,1"}}, {}));
}

// A binary SysCfg record with `entries` (stored key bytes and 16 value bytes).
std::string record(std::uint32_t count, std::uint32_t declared, const std::vector<std::string>& entries,
                   const std::string& tail = "") {
  const auto le = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  };
  std::string r = "gfCS" + le(0) + le(declared) + std::string(8, '\0') + le(count);
  for (const auto& e : entries) r += e;
  return r + tail;
}

std::string entry(const std::string& key, std::string value) {
  value.resize(16, '\0');
  return std::string(key.rbegin(), key.rend()) + value;
}

TEST(IosAnswersTest, SysCfgRecordChecks) {
  const auto one = entry("SrNm", "F2LXK0ABCD");
  EXPECT_EQ(phone::factory_identity_from_record(std::string(23, 'x'), std::nullopt).detail, "missing gfCS SysCfg signature");
  EXPECT_EQ(phone::factory_identity_from_record(record(0, 24, {}), std::nullopt).detail, "invalid SysCfg entry count: 0");
  EXPECT_EQ(phone::factory_identity_from_record(record(4097, 24, {}), std::nullopt).detail,
            "invalid SysCfg entry count: 4097");
  const auto most = phone::factory_identity_from_record(
      record(4096, 24 + 20 * 4096, std::vector<std::string>(4096, one)), std::nullopt);
  EXPECT_EQ(most.detail, "validated gfCS record; 1 entries");
  EXPECT_EQ(phone::factory_identity_from_record(record(1, 24, {one}), std::nullopt).detail,
            "SysCfg directory exceeds validated record bounds");
  EXPECT_EQ(phone::factory_identity_from_record(record(1, 60, {one}), std::nullopt).detail,
            "SysCfg directory exceeds validated record bounds");

  const auto good = phone::factory_identity_from_record(
      record(4, 24 + 80, {one, entry("WMac", "\x0a\x1b\x2c\x3d\x4e\x5f"), entry("SrNm", "LATER"), entry("BMac", std::string(6, '\xff'))},
             "ignored tail"),
      std::nullopt);
  ASSERT_EQ(good.status, "read") << good.detail;
  EXPECT_EQ(good.source, "syscfg_raw");
  EXPECT_EQ(good.detail, "validated gfCS record; 3 entries");
  EXPECT_EQ(good.fields.at("device_serial"), "LATER");
  EXPECT_EQ(good.fields.at("wifi_address"), "0a:1b:2c:3d:4e:5f");
  EXPECT_FALSE(good.fields.contains("bluetooth_address"));

  // An outside value of length 0 ends the reading; a non-printable real key is skipped.
  const auto outside = [](const std::string& real_key, std::uint32_t length) {
    std::string e = "BTNC" + std::string(real_key.rbegin(), real_key.rend());
    for (std::uint32_t v : {length, 44u, 0u})
      e += std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    return e;
  };
  EXPECT_EQ(phone::factory_identity_from_record(record(1, 50, {outside("Batt", 0)}, "BATTRY"), std::nullopt).detail,
            "SysCfg Batt value is outside the record");
  EXPECT_EQ(phone::factory_identity_from_record(record(1, 50, {outside("Bat ", 6)}, "BATTRY"), std::nullopt).detail,
            "SysCfg contained no recognized factory identity fields");
  const auto battery = phone::factory_identity_from_record(record(1, 50, {outside("Batt", 6)}, "BATTRY"), std::nullopt);
  EXPECT_EQ(battery.fields.at("battery_serial"), "BATTRY");

  // Field rules.
  const auto fields = phone::syscfg_identity_fields({{"Mod#", std::string("MN 9J2\0", 7)},
                                                     {"DClr", std::string("\xff\xff\xff\xff", 4)},
                                                     {"NSrN", std::string("\x0a\x1b", 2)},
                                                     {"Regn", std::string("\x02\0\0\0", 4)}});
  EXPECT_FALSE(fields.contains("model_number"));
  EXPECT_EQ(fields.at("device_color_code"), "4294967295");
  EXPECT_EQ(fields.at("touch_id_serial_hex"), "0A1B");
  EXPECT_FALSE(fields.contains("region"));

  EXPECT_EQ(phone::decode_serial_text(base64_encode("ABC123")), "ABC123");
  EXPECT_EQ(phone::decode_serial_text(base64_encode("\x01\x02")), base64_encode("\x01\x02"));
  EXPECT_EQ(phone::panel_serial_base(base64_encode("PANEL+123")), "PANEL");
}

TEST(IosAnswersTest, SysCfgAnswers) {
  const auto answer = [](const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>MobileGestalt</key>\n<dict>\n" +
           inner + "</dict>\n</dict>\n</plist>\n";
  };
  auto dict = phone::factory_identity_from_answer(answer(
      "<key>SysCfgDict</key>\n<dict>\n<key>SrNm</key>\n<string>F2LXK0ABCD</string>\n<key>LongKey</key>\n<string>x</string>\n"
      "<key>DClr</key>\n<integer>2</integer>\n</dict>\n<key>PanelSerialNumber</key>\n<string>" +
      base64_encode("PANEL1") + "</string>\n"));
  EXPECT_EQ(dict.status, "read");
  EXPECT_EQ(dict.source, "syscfg_dict");
  EXPECT_EQ(dict.detail, "protected SysCfgDict; 2 entries");
  EXPECT_EQ(dict.fields.at("device_color_code"), "2");
  EXPECT_EQ(dict.fields.at("display_serial"), "PANEL1");

  auto panel_only = phone::factory_identity_from_answer(answer("<key>PanelSerialNumber</key>\n<string>P1</string>\n"));
  EXPECT_EQ(panel_only.source, "mobilegestalt_sysconfig");
  EXPECT_EQ(panel_only.detail, "factory display identity only; full SysCfg was withheld");

  auto raw = phone::factory_identity_from_answer(answer("<key>SysCfg</key>\n<data>\n</data>\n"));
  EXPECT_EQ(raw.detail, "missing gfCS SysCfg signature");

  auto status = phone::factory_identity_from_answer(
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Status</key>\n<string>MobileGestaltDeprecated</string>\n"
      "</dict>\n</plist>\n");
  EXPECT_EQ(status.status, "unavailable");
  EXPECT_EQ(status.detail, "MobileGestaltDeprecated");
  EXPECT_EQ(phone::factory_identity_from_answer("not a plist").detail, "no factory values returned");
}

TEST(IosAnswersTest, ComponentReadersAndCable) {
  struct CableCase {
    TextMap entry;
    const char* verdict;
  };
  const CableCase cables[] = {
      {{}, "unknown"},
      {{{"IOAccessoryAccessoryManufacturer", "Apple Inc."}, {"IOAccessoryAccessoryModelNumber", "A1"},
        {"IOAccessoryAccessorySerialNumber", "S"}}, "yes"},
      {{{"IOAccessoryAccessoryManufacturer", "Apple Inc."}, {"IOAccessoryAccessoryModelNumber", "A1"}}, "unknown"},
      {{{"IOAccessoryAccessoryManufacturer", "Acme"}, {"IOAccessoryAccessoryModelNumber", "A1"},
        {"IOAccessoryAccessorySerialNumber", "S"}}, "no"},
      {{{"ConnectionActive", "0"}}, "no_cable_detected"},
      {{{"ConnectionActive", "True"}}, "no_cable_detected"},
      {{{"ConnectionActive", "1"}}, "unknown"},
  };
  for (const auto& c : cables) EXPECT_EQ(phone::lightning_cable_verdict(c.entry).verdict, c.verdict);

  const TextMap first{{"Serial", "0"}}, second{{"BatterySerial", " F5D123 "}};
  EXPECT_EQ(phone::battery_serial_from_maps({&first, &second}).serial, "F5D123");
  EXPECT_EQ(phone::battery_serial_from_maps({&first}).status, "unknown");

  const TextMap values{{"a", "87.5 %"}, {"b", "1.2.3"}, {"c", "-350 mA"}, {"d", "-350"}, {"e", "12345678901"}};
  EXPECT_EQ(phone::first_number_from_maps({&values}, {"b", "a"}), 87.5);
  EXPECT_EQ(phone::first_integer_from_maps({&values}, {"c"}), 350);
  EXPECT_EQ(phone::first_integer_from_maps({&values}, {"d"}), -350);
  EXPECT_EQ(phone::first_integer_from_maps({&values}, {"e", "d"}), -350);
  EXPECT_EQ(phone::parse_tri_state(" TRUE "), phone::TriState::True);
  EXPECT_EQ(phone::parse_tri_state("2"), phone::TriState::Unknown);
  EXPECT_EQ(phone::component_originality_note("Yes", "unknown").substr(0, 11), "No module i");
}

// A service connection over one end of a socket pair.
phone::ServiceStream socket_stream(int fd) {
  return {[fd](std::string_view bytes) -> Result<void> {
            if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return fail("write failed");
            return {};
          },
          [fd](std::size_t n) -> Result<std::string> {
            std::string bytes;
            char buffer[4096];
            while (bytes.size() < n) {
              const auto got = ::read(fd, buffer, std::min(sizeof buffer, n - bytes.size()));
              if (got <= 0) return fail("connection closed");
              bytes.append(buffer, static_cast<std::size_t>(got));
            }
            return bytes;
          }};
}

TEST(IosAnswersTest, WallpaperFraming) {
  const auto body = phone::wallpaper_request_body("getWallpaperPreviewImage", "lockscreen");
  auto tree = phone::PlistTree::parse(body);
  ASSERT_TRUE(tree);
  EXPECT_TRUE(body.starts_with("bplist00"));

  const auto exchange = [&](const std::string& reply) {
    int fds[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    std::string request;
    std::thread device([&] {
      char head[4];
      if (::read(fds[1], head, 4) == 4) {
        const std::uint32_t n = static_cast<unsigned char>(head[0]) << 24 | static_cast<unsigned char>(head[1]) << 16 |
                                static_cast<unsigned char>(head[2]) << 8 | static_cast<unsigned char>(head[3]);
        request.resize(n);
        std::size_t done = 0;
        while (done < n) done += static_cast<std::size_t>(::read(fds[1], request.data() + done, n - done));
      }
      (void)::write(fds[1], reply.data(), reply.size());
      ::close(fds[1]);
    });
    auto stream = socket_stream(fds[0]);
    auto answer = phone::exchange_wallpaper_request(stream, "getHomeScreenWallpaperPNGData", std::nullopt);
    device.join();
    ::close(fds[0]);
    EXPECT_EQ(request, phone::wallpaper_request_body("getHomeScreenWallpaperPNGData", std::nullopt));
    return answer ? "OK:" + *answer : "ERR:" + answer.error().message;
  };
  const auto framed = [](const std::string& plist) {
    const auto n = static_cast<std::uint32_t>(plist.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)} +
           plist;
  };
  const std::string xml_png = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>pngData</key><data>" +
                              base64_encode("PNGBYTES") + "</data></dict></plist>";
  EXPECT_EQ(exchange(framed(xml_png)), "OK:PNGBYTES");
  EXPECT_EQ(exchange(std::string("\0\0\0\0", 4)), "ERR:invalid wallpaper response length: 0");
  EXPECT_EQ(exchange(std::string("\x02\x00\x00\x01", 4)), "ERR:invalid wallpaper response length: 33554433");
  EXPECT_EQ(exchange(std::string("\0\0", 2)), "ERR:connection closed");
  EXPECT_EQ(exchange(framed("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")),
            "ERR:wallpaper response was not a dictionary");
  EXPECT_EQ(exchange(framed("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>pngData</key><string>x</string></dict></plist>")),
            "ERR:missing pngData in wallpaper response");

  EXPECT_FALSE(phone::looks_like_png(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(247, 'x')));
  EXPECT_TRUE(phone::looks_like_png(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(248, 'x')));
}

}  // namespace
}  // namespace pos::test
