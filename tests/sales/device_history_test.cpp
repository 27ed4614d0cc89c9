// A customer's device history by phone number: handsets sold to the
// customer who has the number, repairs brought in under it and phones taken
// in from the deal party who has it.
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "sales/device_history.hpp"

namespace pos::sales {
namespace {

// Records compared through their written form, so a failure shows them.
template <class T>
std::string text(const T& value) {
  return json::to_text(value);
}

class DeviceHistory : public test::CommandsTest {
 protected:
  CustomerDeviceHistory history(const std::string& phone) {
    auto found = query_customer_history_by_phone(*db_, phone);
    EXPECT_TRUE(found) << phone << ": " << found.error().message;
    return found.value_or(CustomerDeviceHistory{});
  }

  static std::vector<std::int64_t> sale_ids(const CustomerDeviceHistory& h) {
    std::vector<std::int64_t> ids;
    for (const auto& device : h.devices) ids.push_back(device.sale_id);
    return ids;
  }

  // A phone deal with `party_phone` and its lines (side, kind, label, value,
  // imei, registration, created_at).
  void seed_deal(const std::string& id, const std::string& party_phone, const std::string& lines_values) {
    const std::string common = "'2024-01-01T00:00:00+00:00', '2024-01-01T00:00:00+00:00', 'u1', 'Omar', 'u1', 'Omar'";
    exec("INSERT INTO phone_deal_parties (id, party_key, kind, name, phone, created_at, updated_at, created_by_id, "
         "created_by_name, updated_by_id, updated_by_name) VALUES ('party-" + id + "', 'key-" + id +
         "', 'customer', 'Seller', '" + party_phone + "', " + common + ")");
    exec("INSERT INTO phone_deals (id, ref, kind, status, party_id, currency, operator, created_at, updated_at, "
         "created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES ('" + id + "', 'REF-" + id +
         "', 'exchange', 'settled', 'party-" + id + "', 'MAD', 'Omar', " + common + ")");
    exec("INSERT INTO phone_deal_lines (id, deal_id, line_order, side, kind, label, value_cents, qty, imei, "
         "phone_register_id, created_at, updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) "
         "VALUES " + lines_values);
  }
};

TEST_F(DeviceHistory, ListsHandsetsSoldToTheCustomerWhoHasTheNumberWithTheirWarranty) {
  exec(R"(INSERT INTO customers (customer_id, name, phone, phones_json) VALUES
      ('C1', 'Amina', '0612345678', '["0700000001", "0700000002"]'),
      ('C2', 'Youssef', '0699999999', 'not json'),
      ('C3', 'Gone', '0655555555', '[]'))");
  exec("UPDATE customers SET deleted_at = '2024-06-01' WHERE customer_id = 'C3'");
  exec(R"(INSERT INTO products (id, barcode, name, price) VALUES (1, 'P1', 'Phone', 100);
    INSERT INTO sales (id, timestamp, device_id, total_amount, items_count, payment_status, customer_id) VALUES
      (1, '2024-01-31 10:00:00', 'till', 100, 1, 'paid', 'C1'),
      (2, '2024-03-05 09:30:00', 'till', 100, 2, 'paid', 'C1'),
      (3, '2024-04-01 12:00:00', 'till', 100, 1, 'unpaid', 'C1'),
      (4, '2024-04-02 12:00:00', 'till', 100, 1, 'paid', 'C2'),
      (5, '2024-04-03 12:00:00', 'till', 100, 1, 'paid', 'C3'),
      (6, '2024-04-04 12:00:00', 'till', 100, 1, 'paid', NULL);
    INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, imei, serial_number) VALUES
      (1, 1, 'P1', '  Samsung Galaxy   S21 - 128GB', 1, 100, 100, '350000000000001', 'SN-1'),
      (2, 1, 'P1', 'Nokia-3310', 1, 50, 50, '350000000000002', ''),
      (2, 1, 'P1', 'Charger', 1, 50, 50, NULL, 'SN-CHARGER'),
      (3, 1, 'P1', 'Unpaid phone', 1, 100, 100, '350000000000003', NULL),
      (4, 1, 'P1', 'Other phone', 1, 100, 100, '350000000000004', NULL),
      (5, 1, 'P1', 'Phone of a deleted customer', 1, 100, 100, '350000000000005', NULL),
      (6, 1, 'P1', 'Phone without customer', 1, 100, 100, '350000000000006', NULL);
    INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, imei,
        serial_number, connection_type, source_device_id, warranty_months) VALUES
      ('2024-01-01', 's', 'x', 'c', 'Samsung', 'S21', '350000000000001', 'OTHER', 'usb', 'd', 12),
      ('2024-01-01', 's', 'x', 'c', 'Samsung', 'S21', 'OTHER', 'SN-1', 'usb', 'd', 24),
      ('2024-01-01', 's', 'x', 'c', 'Any', 'Blank serial', 'OTHER2', '', 'usb', 'd', 6))");

  const auto by_main_phone = history("0612345678");
  EXPECT_EQ(sale_ids(by_main_phone), (std::vector<std::int64_t>{2, 1, 1}));
  ASSERT_EQ(by_main_phone.devices.size(), 3u);
  // The Nokia line has a blank serial: no registration pairs with it.
  EXPECT_EQ(text(by_main_phone.devices[0]),
            text(WarrantyRecord{"350000000000002", "", "Nokia", "", "2024-03-05 09:30:00", 2, 0, std::nullopt}));
  // Two registrations with different warranties: listed once per warranty.
  std::vector<std::int32_t> months = {by_main_phone.devices[1].warranty_months, by_main_phone.devices[2].warranty_months};
  std::sort(months.begin(), months.end());
  EXPECT_EQ(months, (std::vector<std::int32_t>{12, 24}));
  for (std::size_t i = 1; i < 3; ++i) {
    const auto& device = by_main_phone.devices[i];
    EXPECT_EQ(device.brand, "Samsung");
    EXPECT_EQ(device.model, "Galaxy S21");
    EXPECT_EQ(device.serial_number, "SN-1");
    EXPECT_EQ(device.warranty_expires_at, device.warranty_months == 12 ? "2025-01-31T10:00:00+00:00"
                                                                       : "2026-01-31T10:00:00+00:00");
  }
  // Any number of the customer's list finds the same sales; the number is
  // compared exactly.
  EXPECT_EQ(sale_ids(history("0700000002")), (std::vector<std::int64_t>{2, 1, 1}));
  EXPECT_TRUE(history("0612 345 678").devices.empty());
  EXPECT_TRUE(history("0655555555").devices.empty());  // a deleted customer
  EXPECT_EQ(sale_ids(history("0699999999")), (std::vector<std::int64_t>{4}));
}

TEST_F(DeviceHistory, ListsRepairsAndPhonesTakenInUnderTheNumberNewestFirst) {
  exec(R"(INSERT INTO service_orders (id, ticket_number, customer_name, customer_phone, item_name, item_identifier,
        status, received_at, completed_at) VALUES
      (1, 101, 'Amina', '0612345678', 'iPhone 11', '350000000000011', 'delivered', '2024-01-02 10:00:00', '2024-01-05 10:00:00'),
      (2, 102, 'Amina', '0612345678', 'Tablet', '', 'received', '2024-03-01 10:00:00', NULL),
      (3, 103, 'Other', '+212612345678', 'Watch', '', 'received', '2024-04-01 10:00:00', NULL))");
  exec(R"(INSERT INTO phone_registrations (id, purchase_date, seller_name, seller_phone, seller_cin, brand, model, imei,
        connection_type, source_device_id) VALUES (40, '2024-02-01', 'Amina', '0612345678', 'c', 'Apple', 'iPhone 12',
        '350000000000012', 'usb', 'd'))");
  const std::string stamp = "'u1', 'Omar', 'u1', 'Omar'";
  seed_deal("d1", "0612345678",
            "('l1', 'd1', 1, 'in', 'phone', 'Apple iPhone 12', 250000, 1, NULL, 40, '2024-02-01T10:00:00+00:00', "
            "'2024-02-01T10:00:00+00:00', " + stamp + "), "
            "('l2', 'd1', 2, 'out', 'phone', 'Xiaomi Redmi 13 - new', 150000, 1, '350000000000099', NULL, "
            "'2024-02-01T10:00:00+00:00', '2024-02-01T10:00:00+00:00', " + stamp + "), "
            "('l3', 'd1', 3, 'in', 'product', 'Charger', 1000, 1, NULL, NULL, '2024-02-01T10:00:00+00:00', "
            "'2024-02-01T10:00:00+00:00', " + stamp + ")");
  seed_deal("d2", "0612345678",
            "('l4', 'd2', 1, 'in', 'phone', 'Huawei P30 Pro - cracked', 90000, 1, '350000000000013', NULL, "
            "'2024-05-01T10:00:00+00:00', '2024-05-01T10:00:00+00:00', " + stamp + ")");
  seed_deal("d3", "0699999999",
            "('l5', 'd3', 1, 'in', 'phone', 'Oppo A5', 50000, 1, '350000000000014', NULL, "
            "'2024-06-01T10:00:00+00:00', '2024-06-01T10:00:00+00:00', " + stamp + ")");

  const auto found = history("0612345678");
  EXPECT_EQ(text(found.repairs),
            text(std::vector<RepairTicketBrief>{
                {2, 102, "", "Tablet", "received", "2024-03-01 10:00:00", std::nullopt},
                {1, 101, "350000000000011", "iPhone 11", "delivered", "2024-01-02 10:00:00", "2024-01-05 10:00:00"}}));
  const auto line_row = [&](const std::string& id) {
    return scalar_int("SELECT rowid FROM phone_deal_lines WHERE id = '" + id + "'");
  };
  EXPECT_EQ(text(found.trade_ins),
            text(std::vector<TradeInBrief>{
                {line_row("l4"), "350000000000013", "Huawei", "P30 Pro", 90000, "2024-05-01T10:00:00+00:00"},
                {line_row("l1"), "350000000000012", "Apple", "iPhone 12", 250000, "2024-02-01T10:00:00+00:00"}}));

  // The written form: three lists in their order, an open ticket's
  // completion as null.
  const auto text = json::to_text(history("0699999999"));
  EXPECT_EQ(text, "{\"devices\":[],\"repairs\":[],\"trade_ins\":[{\"id\":" + std::to_string(line_row("l5")) +
                      ",\"imei\":\"350000000000014\",\"brand\":\"Oppo\",\"model\":\"A5\",\"valuation_cents\":50000,"
                      "\"created_at\":\"2024-06-01T10:00:00+00:00\"}]}");
  EXPECT_EQ(json::to_text(history("0612345678").repairs.front()),
            "{\"id\":2,\"ticket_number\":102,\"item_identifier\":\"\",\"item_name\":\"Tablet\",\"status\":\"received\","
            "\"received_at\":\"2024-03-01 10:00:00\",\"completed_at\":null}");
}

TEST_F(DeviceHistory, RefusesABlankNumberAndFindsNothingForAnUnknownOne) {
  exec("INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) "
       "VALUES (1, 'Walk-in', 'Radio', '2024-01-01')");  // no phone: the column's empty default
  for (const std::string blank : {"", "  ", "\t"}) {
    const auto refused = query_customer_history_by_phone(*db_, blank);
    ASSERT_FALSE(refused) << blank;
    EXPECT_EQ(refused.error().message, "Invalid parameter name: Customer phone is required");
  }
  const auto unknown = history("0600000000");
  EXPECT_TRUE(unknown.devices.empty() && unknown.repairs.empty() && unknown.trade_ins.empty());
}

TEST(DeviceHistoryText, BrandModelAndWarrantyExpiry) {
  const std::vector<std::tuple<std::string, std::string, std::string>> names = {
      {"Samsung Galaxy S21 - 128GB", "Samsung", "Galaxy S21"},
      {"  Apple\tiPhone  15 Pro  ", "Apple", "iPhone 15 Pro"},
      {"Nokia", "Nokia", ""},
      {"- refurbished", "", ""},
      {"", "", ""},
      {"هواوي نوفا - 2024", "هواوي", "نوفا"},
  };
  for (const auto& [name, brand, model] : names) {
    const auto split = brand_and_model(name);
    EXPECT_EQ(split.brand, brand) << name;
    EXPECT_EQ(split.model, model) << name;
  }

  const std::vector<std::tuple<std::string, std::int32_t, std::optional<std::string>>> expiries = {
      {"2024-01-31 10:00:00", 1, "2024-02-29T10:00:00+00:00"},
      {"2024-03-15T08:30:00+02:00", 12, "2025-03-15T06:30:00+00:00"},
      {"2024-11-30T23:59:59.500Z", 3, "2025-02-28T23:59:59.500+00:00"},
      {"2024-01-31 10:00:00", 0, std::nullopt},
      {"2024-01-31 10:00:00", -6, std::nullopt},
      {"31/01/2024", 12, std::nullopt},
      {"2024-01-31", 12, std::nullopt},
  };
  for (const auto& [sold_at, months, expected] : expiries)
    EXPECT_EQ(warranty_expiry(sold_at, months), expected) << sold_at << " + " << months;
}

}  // namespace
}  // namespace pos::sales
