// Reading a registration: the possession it reports from its cycles, the
// price it reports from either money column, tolerant device facts, and the
// registration input's reading rules.
#include <gtest/gtest.h>

#include "db/database.hpp"
#include "phone/phone_registration_input.hpp"
#include "phone/phone_registration_record.hpp"
#include "registration_test_support.hpp"

namespace pos::test {
namespace {

using phone::PhoneRegistrationInput;
using phone::PhoneRegistrationRecord;

class RegistrationRecordTest : public RegistrationTest {
 protected:
  PhoneRegistrationRecord read(std::int64_t id) {
    auto record = phone::get_phone_registration(*db_, id);
    EXPECT_TRUE(record) << record.error().message;
    EXPECT_TRUE(record && *record);
    return record && *record ? **record : PhoneRegistrationRecord{};
  }
};

TEST_F(RegistrationRecordTest, PriceReadsFromCentsOrRoundedCurrency) {
  struct Case {
    const char* cents;
    const char* amount;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"NULL", "12.345", 12.35},  // half away from zero, then to currency
      {"NULL", "-12.345", -12.35},
      {"NULL", "NULL", std::nullopt},
      {"0", "5.0", 0.0},  // cents win whenever present
      {"129999", "1.0", 1299.99},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto id = seed_registration("35000000000000" + std::to_string(n++), "",
                                ", purchase_price_cents, purchase_price",
                                std::string(", ") + c.cents + ", " + c.amount);
    EXPECT_EQ(read(id).purchase_price, c.expected) << c.cents << " / " << c.amount;
  }
}

TEST_F(RegistrationRecordTest, PossessionFollowsTheCycles) {
  // Stored as sold, but a cycle is in stock: held.
  auto held = seed_registration("351111111111111", "", ", is_sold, sold_at", ", 1, '2025-01-01 00:00:00'");
  seed_cycle(held, 1, "in_stock");
  auto r = read(held);
  EXPECT_EQ(r.is_sold, 0);
  EXPECT_EQ(r.sold_at, "2025-01-01 00:00:00");  // no sold cycle: the row's own time
  EXPECT_EQ(r.current_cycle_number, 1);
  EXPECT_EQ(r.current_cycle_status, "in_stock");
  EXPECT_EQ(r.cycle_count, 1);

  // No cycle at all: the stored flag, no current cycle.
  auto bare = seed_registration("352222222222222", "", ", is_sold", ", 1");
  r = read(bare);
  EXPECT_EQ(r.is_sold, 1);
  EXPECT_EQ(r.current_cycle_id, std::nullopt);
  EXPECT_EQ(r.current_cycle_number, std::nullopt);
  EXPECT_EQ(r.current_cycle_status, std::nullopt);
  EXPECT_EQ(r.cycle_count, 0);

  // Sold, re-acquired and still in stock: held, last sale time kept; then
  // sold again: the newer sale's time.
  auto again = seed_registration("353333333333333", "", ", is_sold", ", 1");
  seed_cycle(again, 1, "sold", "2025-02-01 10:00:00");
  seed_cycle(again, 2, "in_stock");
  r = read(again);
  EXPECT_EQ(r.is_sold, 0);
  EXPECT_EQ(r.sold_at, "2025-02-01 10:00:00");
  EXPECT_EQ(r.current_cycle_number, 2);
  EXPECT_EQ(r.current_cycle_id, scalar_int("SELECT id FROM phone_acquisition_cycles WHERE cycle_number = 2"));
  exec("UPDATE phone_acquisition_cycles SET status = 'sold', sold_at = '2025-03-01 10:00:00' WHERE cycle_number = 2");
  r = read(again);
  EXPECT_EQ(r.is_sold, 1);
  EXPECT_EQ(r.sold_at, "2025-03-01 10:00:00");
  EXPECT_EQ(r.cycle_count, 2);
}

TEST_F(RegistrationRecordTest, NullColumnsAndDeviceFactsReadTolerantly) {
  const std::pair<const char*, std::map<std::string, std::string>> facts[] = {
      {"{}", {}},
      {"{\"a\":1}", {}},
      {"not json", {}},
      {"{\"a\":\"b\"} x", {}},
      {" \t\r\n{\"Model\":\"A1\",\"Ram\":\"8\"}\n ", {{"Model", "A1"}, {"Ram", "8"}}},
  };
  int n = 0;
  for (const auto& [text, expected] : facts) {
    auto id = seed_registration("36000000000000" + std::to_string(n++));
    {
      auto g = guard();
      ASSERT_TRUE(db::conn_execute(*g, "UPDATE phone_registrations SET raw_info_json = ?1 WHERE id = ?2",
                                   {std::string(text), id}));
    }
    EXPECT_EQ(read(id).raw_info, expected) << text;
  }

  // An older row: NULL identifiers and flags read as defaults, and a
  // soft-deleted registration is still found.
  exec("INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id, imei, imei2, device_status, frp_locked, icloud_locked, carrier_locked, "
       "esim_supported, is_refurbished, deleted_at) VALUES ('2020-01-01', 'S', 'P', 'C', 'B', 'M', 'usb', 'd', NULL, "
       "NULL, 'clear', NULL, NULL, NULL, NULL, NULL, '2024-01-01T00:00:00Z')");
  auto old = read(scalar_int("SELECT MAX(id) FROM phone_registrations"));
  EXPECT_EQ(old.imei, "");
  EXPECT_EQ(old.imei2, "");
  EXPECT_EQ(old.serial_number, "");
  EXPECT_EQ(old.model_number, "");
  EXPECT_EQ(old.device_status, "clear");
  EXPECT_EQ(old.frp_locked + old.icloud_locked + old.carrier_locked + old.esim_supported + old.is_refurbished, 0);

  auto missing = phone::get_phone_registration(*db_, 999999);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST_F(RegistrationRecordTest, RecordWritesEveryKeyInOrder) {
  auto id = seed_registration("354444444444444", "PH-1");
  auto text = json::to_text(read(id));
  const char* keys[] = {"id", "created_at", "purchase_date", "seller_name", "seller_phone", "seller_cin", "brand",
                        "model", "model_number", "imei", "serial_number", "color", "os_version", "storage_total_gb",
                        "battery_health_percent", "connection_type", "source_device_id", "purchase_price",
                        "selling_price", "warranty_months", "condition", "notes", "raw_info", "frp_locked",
                        "icloud_locked", "carrier_locked", "esim_supported", "is_refurbished", "imei2",
                        "device_status", "status_reason", "status_updated_at", "status_updated_by", "is_sold",
                        "sold_at", "product_barcode", "current_cycle_id", "current_cycle_number",
                        "current_cycle_status", "cycle_count"};
  std::size_t at = 0;
  for (const char* key : keys) {
    auto found = text.find(std::string("\"") + key + "\":", at);
    ASSERT_NE(found, std::string::npos) << key << " in " << text;
    at = found;
  }
  EXPECT_NE(text.find("\"frp_locked\":0,"), std::string::npos);  // flags as numbers
  EXPECT_NE(text.find("\"purchase_price\":null,"), std::string::npos);
  EXPECT_NE(text.find("\"storage_total_gb\":0.0,"), std::string::npos);
}

constexpr const char* kRequired =
    R"("purchase_date":"2026-01-01","seller_name":"S","seller_phone":"P","seller_cin":"C","brand":"B",)"
    R"("model":"M","model_number":"N","imei":"I","serial_number":"SN","color":"c","os_version":"o",)"
    R"("storage_total_gb":128,"battery_health_percent":-1,"connection_type":"t","source_device_id":"d",)"
    R"("raw_info":{})";

Result<PhoneRegistrationInput> read_input(const std::string& text) {
  auto value = json::parse_json_value_text(text);
  if (!value) return std::unexpected(value.error());
  return json::from_value<PhoneRegistrationInput>(*value);
}

TEST(RegistrationInput, ObjectFormReadsAndRefuses) {
  auto plain = read_input(std::string("{") + kRequired + R"(,"imei2":"x","purchasePrice":5})");
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->storage_total_gb, 128.0);
  EXPECT_EQ(plain->purchase_price, std::nullopt);  // camelCase is no key
  EXPECT_EQ(plain->create_product, std::nullopt);
  EXPECT_TRUE(plain->raw_info.empty());

  auto full = read_input(std::string("{") + kRequired +
                         R"(,"purchase_price":1500,"warranty_months":null,"trade_in_credit_cents":2500,)"
                         R"("create_product":true,"notes":"","raw_info":{"k":"v"}})");
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->purchase_price, 1500.0);
  EXPECT_EQ(full->warranty_months, std::nullopt);
  EXPECT_EQ(full->trade_in_credit_cents, 2500);
  EXPECT_EQ(full->create_product, true);
  EXPECT_EQ(full->notes, "");
  EXPECT_EQ(full->raw_info.at("k"), "v");

  struct Refusal {
    std::string body;
    std::string message_part;
  };
  const Refusal refusals[] = {
      {R"({"seller_name":"S"})", "missing field `purchase_date`"},
      {R"({"purchase_date":"d","brand":5})", "expected a string"},
      {std::string("{") + kRequired + R"(,"battery_health_percent":85.0})", "invalid type"},
      {std::string("{") + kRequired + R"(,"battery_health_percent":3000000000})", "invalid value"},
      {std::string("{") + kRequired + R"(,"raw_info":null})", "a map"},
      {std::string("{") + kRequired + R"(,"raw_info":{"a":1}})", "a string"},
      {std::string("{") + kRequired + R"(,"create_product":"yes"})", "a boolean"},
      {std::string("{") + kRequired + R"(,"storage_total_gb":null})", "invalid type: null"},
      {R"("text")", "struct PhoneRegistrationInput"},
  };
  for (const auto& r : refusals) {
    auto read = read_input(r.body);
    ASSERT_FALSE(read) << r.body;
    EXPECT_NE(read.error().message.find(r.message_part), std::string::npos) << read.error().message;
  }
}

TEST(RegistrationInput, ArrayFormTakesTrailingDefaults) {
  const std::string head =
      R"(["2026-01-01","S","P","C","B","M","N","I","SN","c","o",64,90,"t","d",null)";
  auto short_of_notes = read_input(head + "]");
  ASSERT_FALSE(short_of_notes);
  EXPECT_NE(short_of_notes.error().message.find("19"), std::string::npos) << short_of_notes.error().message;

  auto minimal = read_input(head + R"(,null,null,null,"n",{"a":"b"}])");
  ASSERT_TRUE(minimal) << minimal.error().message;
  EXPECT_EQ(minimal->notes, "n");
  EXPECT_EQ(minimal->product_barcode, std::nullopt);
  EXPECT_EQ(minimal->battery_health_percent, 90);
}

}  // namespace
}  // namespace pos::test
