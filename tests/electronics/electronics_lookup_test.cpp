// Finding one item by any identifier through the lookup command.
#include <gtest/gtest.h>

#include "electronics_query_fixture.hpp"

namespace pos::electronics {
namespace {

class ElectronicsLookup : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    ElectronicsQueryTest::SetUp();
    sign_in("Tariq", "technician");
  }

  // The id of the answered record, "null", or the failure text.
  std::string found(const std::string& identifier) {
    const auto text = call_text("electronics_register_get_by_serial", R"({"identifier":")" + identifier + "\"}");
    if (text == "null" || text.rfind("ERR", 0) == 0) return text;
    auto record = json::parse_json_value_text(text);
    if (!record || !record->get("id")) return "unreadable: " + text;
    return json::json_value_to_text(*record->get("id"));
  }
};

TEST_F(ElectronicsLookup, EachIdentifierFindsItsLiveItem) {
  const auto tablet = insert_item(test::item().serial("tab-9").imei("35 1111 2222").barcode("TAB"));
  const auto laptop = insert_item(test::item().serial("3512").imei2("35-99-00").mac("aa:bb:cc:dd:ee:ff"));
  const auto console = insert_item(test::item().serial("CON-1").barcode("Shared"));
  insert_item(test::item().serial("CON-2").barcode("Shared"));
  insert_item(test::item().serial("OLD-1").barcode("Gone").deleted(true));
  const auto id = [](std::int64_t v) { return std::to_string(v); };
  struct Case {
    std::string identifier;
    std::string answer;
  } cases[] = {
      {"351111 2222", id(tablet)},         // IMEI digits, however grouped
      {"35 99 00", id(laptop)},            // the second IMEI
      {" TAB-9 ", id(tablet)},             // serial, ASCII case ignored
      {"3512", id(laptop)},                // no IMEI holds these digits: the serial
      {"AA:BB:CC:DD:EE:FF", id(laptop)},   // no digit-only match, no serial: the MAC key
      {"TAB", id(tablet)},                 // exact product barcode
      {"tab", "null"},                     // barcodes are case-sensitive
      {"OLD-1", "null"},                   // deleted items are never found
      {"Gone", "null"},
      {"   ", "null"},
      {"Shared",
       "ERR: Invalid parameter name: ambiguous electronics barcode 'Shared': 2 active records"},
  };
  for (const auto& c : cases) EXPECT_EQ(found(c.identifier), c.answer) << c.identifier;
  (void)console;

  // An IMEI key wins over another item's equal serial key.
  const auto by_imei = insert_item(test::item().serial("X1").imei("4242"));
  insert_item(test::item().serial("4242"));
  EXPECT_EQ(found("4242"), id(by_imei));
}

TEST_F(ElectronicsLookup, TheAnswerIsTheWholeRecord) {
  const auto id = insert_item(test::item().brand("Lenovo").model("T14").serial("pf-1"));
  const auto text = call_text("electronics_register_get_by_serial", R"({"identifier":"PF-1"})");
  EXPECT_EQ(text.rfind(R"({"brand":"Lenovo","condition":"used","created_at":"2026-03-01T10:00:00+00:00",)", 0), 0u)
      << text;
  EXPECT_NE(text.find(R"("id":)" + std::to_string(id) + ","), std::string::npos);
  EXPECT_NE(text.find(R"("serial_norm":"PF-1")"), std::string::npos);
  EXPECT_EQ(call_text("electronics_register_get_by_serial", "{}").rfind("ERR: invalid args `identifier`", 0), 0u);
  sign_in("Sam", "cashier");
  EXPECT_EQ(call_text("electronics_register_get_by_serial", R"({"identifier":"PF-1"})"),
            "ERR: Permission denied: electronics_register");
}

}  // namespace
}  // namespace pos::electronics
