// Selling phones and serialised goods: the gates that refuse a device, the
// ledgers that stop a second sale, the register updates a sale makes and the
// pending lifecycle rows with their two commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkout/imei_blacklist.hpp"
#include "checkout/lifecycle_commands.hpp"
#include "checkout/pending_lifecycle_update.hpp"
#include "checkout/phone_stages.hpp"
#include "checkout/sale_phone_imeis.hpp"
#include "commands/commands_test_support.hpp"
#include "db/transaction.hpp"

namespace pos::checkout {
namespace {

constexpr const char* kImei = "356938035643809";

class PhoneStagesTest : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_lifecycle_commands(table);
    start(std::move(table));
    exec("INSERT INTO products (id, barcode, name, price, stock_quantity) VALUES (1, 'PH-1', 'Phone A', 300, 1)");
  }

  std::int64_t add_registration(const std::string& imei, std::int64_t cycle_number = 1) {
    auto g = guard();
    EXPECT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, "
                                 "seller_cin, brand, model, connection_type, source_device_id, product_barcode) "
                                 "VALUES (?1, '2026-01-01', 'S', '06', 'AB1', 'X', 'Y', 'usb', 'dev', 'PH-1')",
                                 {imei}));
    const auto id = db::last_insert_rowid(*g);
    EXPECT_TRUE(db::conn_execute(*g,
                                 "INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number) "
                                 "VALUES (?1, ?2)",
                                 {id, cycle_number}));
    return id;
  }

  static SaleItem line(std::optional<std::string> imei, std::optional<std::int64_t> registration = std::nullopt) {
    SaleItem item;
    item.product_id = 1;
    item.barcode = "PH-1";
    item.product_name = "Phone A";
    item.quantity = 1;
    item.unit_price = 299.99;
    item.subtotal = 299.99;
    item.imei = std::move(imei);
    item.phone_registration_id = registration;
    return item;
  }

  // The phone stages in the places the sale transaction gives them, around
  // plain inserts of the sale and its lines. Answers the sale id.
  Result<std::int64_t> sell(const std::vector<SaleItem>& lines) {
    auto g = guard();
    auto& c = *g;
    auto tx = TRY(db::Transaction::immediate(c));
    TRY(check_imei_gate(c, lines));
    TRY(db::conn_execute(c, "INSERT INTO sales (device_id, total_amount, items_count) VALUES ('till', 0, 1)", {}));
    const auto sale_id = db::last_insert_rowid(c);
    SaleRequest request;
    request.items = lines;
    for (const auto& item : lines) {
      TRY(check_registration_gate(c, item));
      TRY(db::conn_execute(c,
                           "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, "
                           "subtotal, imei, serial_number, phone_registration_id) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                           {sale_id, item.product_id, item.barcode, item.product_name, item.quantity, item.unit_price,
                            item.subtotal, item.imei, item.serial_number, item.phone_registration_id}));
      const auto line_id = db::last_insert_rowid(c);
      TRY(record_line_identifiers(c, request, item, sale_id, line_id));
      TRY(close_phone_cycle(c, request, item, sale_id, line_id));
    }
    TRY(record_sold_electronics_and_lifecycle(c, request, sale_id));
    TRY(tx.commit());
    return sale_id;
  }

  std::string sell_text(const std::vector<SaleItem>& lines) {
    auto sold = sell(lines);
    return sold ? "sold" : sold.error().message;
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    const auto answer = call(name, body);
    if (answer.result && *answer.result) return json::json_value_to_text(**answer.result);
    return "ERR: " + text_of(answer);
  }
};

TEST_F(PhoneStagesTest, HandsetSoldOnceUntilReacquired) {
  const auto registration = add_registration(kImei);
  const auto sale = sell({line(std::string(" ") + kImei + " ", registration)});
  ASSERT_TRUE(sale) << sale.error().message;
  const auto cycle = scalar_int("SELECT id FROM phone_acquisition_cycles");

  // The cycle, the line and the registration all record the sale.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE status = 'sold' AND sale_price_cents = "
                       "29999 AND sold_sale_item_id = (SELECT id FROM sale_items)"),
            1);
  EXPECT_EQ(scalar_int("SELECT phone_cycle_id FROM sale_items"), cycle);
  EXPECT_EQ(scalar_int("SELECT is_sold FROM phone_registrations"), 1);
  // The ledger keeps the digits, tied to the closed cycle; the price history
  // and the pending row keep the trimmed IMEI.
  EXPECT_EQ(scalar_int(std::string("SELECT COUNT(*) FROM sold_imeis WHERE imei = '") + kImei + "' AND cycle_id = " +
                       std::to_string(cycle)),
            1);
  EXPECT_EQ(scalar_int(std::string("SELECT COUNT(*) FROM phone_price_history WHERE source = 'sale' AND imei = '") +
                       kImei + "' AND listed_price_cents = 29999"),
            1);
  EXPECT_EQ(scalar_int(std::string("SELECT COUNT(*) FROM pending_phone_lifecycle_updates WHERE imei = '") + kImei +
                       "' AND phone_registration_id = " + std::to_string(registration) + " AND sale_id = " +
                       std::to_string(*sale) + " AND electronics_register_id IS NULL"),
            1);

  // A copy typed in groups is still the same handset, with or without its
  // registration.
  EXPECT_EQ(sell_text({line("3569-3803-5643-809")}),
            "Invalid parameter name: Sale blocked: IMEI 3569-3803-5643-809 was already sold since it was last "
            "acquired ('Phone A')");
  EXPECT_EQ(sell_text({line(std::nullopt, registration)}),
            "Invalid parameter name: Device 'Phone A' has already been sold and cannot be sold again. Please verify "
            "availability in the phone register.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);

  // Bought back: a new cycle makes it sellable again.
  exec("UPDATE phone_registrations SET is_sold = 0");
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number) VALUES (" +
       std::to_string(registration) + ", 2)");
  EXPECT_EQ(sell_text({line(kImei, registration)}), "sold");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sold_imeis"), 2);
}

TEST_F(PhoneStagesTest, GateRefusals) {
  exec(R"(INSERT INTO settings (key, value) VALUES ('phoneShop_imei_blacklist',
          '[{"imei":"111-222 333"},{"imei":4},"x",{"note":"y"}]'))");
  const auto flagged = add_registration("222");
  exec("UPDATE phone_registrations SET imei_blacklisted = 1 WHERE id = " + std::to_string(flagged));
  exec(R"(INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model,
            connection_type, source_device_id, device_status, status_reason) VALUES
          ('333', 'd', 's', 'p', 'c', 'b', 'm', 'usb', 'dev', 'stolen', 'police report 7'),
          ('444', 'd', 's', 'p', 'c', 'b', 'm', 'usb', 'dev', 'lost', '  '),
          ('555', 'd', 's', 'p', 'c', 'b', 'm', 'usb', 'dev', 'Stolen', NULL))");
  exec("INSERT INTO phone_theft_reports (imei, status) VALUES ('666', 'open'), ('777', 'closed')");
  struct Case {
    const char* imei;
    const char* refusal;  // null: passes the gate
  };
  for (const auto& c : {
           Case{" 111222333 ", "Sale blocked: IMEI 111222333 is on the local blacklist for 'Phone A'"},
           Case{"222", "Sale blocked: IMEI 222 is flagged in phone registry for 'Phone A'"},
           Case{"333", "Sale blocked: IMEI 333 is marked stolen: police report 7"},
           Case{"444", "Sale blocked: IMEI 444 is marked lost"},
           Case{"555", nullptr},
           Case{"666", "Sale blocked: open theft/loss report exists for IMEI 666 ('Phone A')"},
           Case{"777", nullptr},
           Case{"   ", nullptr},
       }) {
    auto g = guard();
    auto checked = check_imei_gate(*g, {line(c.imei)});
    if (c.refusal == nullptr) {
      EXPECT_TRUE(checked) << c.imei << ": " << checked.error().message;
    } else {
      ASSERT_FALSE(checked) << c.imei;
      EXPECT_EQ(checked.error().message, std::string("Invalid parameter name: ") + c.refusal);
    }
  }
  EXPECT_TRUE(parse_imei_blacklist("not json").empty());
  EXPECT_TRUE(parse_imei_blacklist(R"({"imei":"1"})").empty());
}

TEST_F(PhoneStagesTest, LedgersOfSerialsAndSerialNumbers) {
  // A line's IMEI is ledgered beside its serials, once when a serial repeats it.
  auto phone = line("353-000");
  phone.serials = std::vector<std::string>{" SN-A ", "353000", ""};
  ASSERT_EQ(sell_text({phone}), "sold");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sold_imeis WHERE imei IN ('SN-A', '353000')"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sold_imeis"), 2);

  auto again = line(std::nullopt);
  again.serials = std::vector<std::string>{"SN-A"};
  EXPECT_EQ(sell_text({again}),
            "Invalid parameter name: Sale blocked: Serial SN-A was already sold on a previous transaction");

  // Without a usable IMEI the serial number is what stops a second sale.
  auto laptop = line("  ");
  laptop.serial_number = " LT-9 ";
  ASSERT_EQ(sell_text({laptop}), "sold");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sold_serials WHERE serial_number = 'LT-9'"), 1);
  EXPECT_EQ(sell_text({laptop}),
            "Invalid parameter name: This serial number (LT-9) was already sold on a previous paid sale ('Phone A'). "
            "High-value items cannot be sold twice.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 2);
}

TEST_F(PhoneStagesTest, OneRegistrationTwiceInOneSaleAndMissingRegistration) {
  const auto registration = add_registration(kImei);
  EXPECT_EQ(sell_text({line(std::nullopt, registration), line(std::nullopt, registration)}),
            "Invalid parameter name: Device 'Phone A' has already been sold and cannot be sold again. Please verify "
            "availability in the phone register.");
  EXPECT_EQ(sell_text({line(std::nullopt, 999)}), "Invalid parameter name: Phone registration 999 not found.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles WHERE status = 'in_stock'"), 1);
}

TEST_F(PhoneStagesTest, ElectronicsRegisterAndPendingRows) {
  exec(R"(INSERT INTO products (id, barcode, name, price, stock_quantity) VALUES (2, 'TV-1', 'TV', 500, 1),
          (3, 'CAB', 'Cable', 5, 50);
          INSERT INTO electronics_register (brand, model, imei, imei_norm, product_barcode)
          VALUES ('X', 'Tab', '86-0001', '860001', 'TV-1');)");
  auto tablet = line("860001");
  tablet.product_id = 2;
  tablet.barcode = "TV-1";
  auto cable = line(std::nullopt);
  cable.product_id = 3;
  cable.barcode = "CAB";
  const auto sale = sell({tablet, cable});
  ASSERT_TRUE(sale) << sale.error().message;
  const auto item = scalar_int("SELECT id FROM electronics_register");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register WHERE lifecycle_status = 'sold' AND version = 2"),
            1);
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products WHERE barcode = 'TV-1'"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE action = 'sold' AND actor_id = "
                       "'system' AND actor_name = 'Sale Transaction' AND result_json = '{\"id\":" +
                       std::to_string(item) + ",\"lifecycle_status\":\"sold\"}'"),
            1);
  // The cable, known to no register, leaves no pending row.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pending_phone_lifecycle_updates"), 1);
  EXPECT_EQ(scalar_int("SELECT electronics_register_id FROM pending_phone_lifecycle_updates"), item);

  // A barcode that names two live items is no ground for a guess.
  exec("INSERT INTO electronics_register (brand, model, product_barcode) VALUES ('X', 'A', 'CAB'), ('X', 'B', 'CAB')");
  EXPECT_EQ(sell_text({cable}), "Invalid parameter name: ambiguous electronics barcode 'CAB': 2 active records; refuse "
                                "automatic lifecycle transition");
}

TEST_F(PhoneStagesTest, LifecycleCommands) {
  EXPECT_EQ(call_text("drain_pending_lifecycle_updates"), "ERR: Authentication required");
  EXPECT_EQ(call_text("clear_pending_lifecycle_update", R"({"id":1})"), "ERR: Authentication required");
  EXPECT_EQ(call_text("clear_pending_lifecycle_update", "{}"),
            "ERR: invalid args `id` for command `clear_pending_lifecycle_update`: command "
            "clear_pending_lifecycle_update missing required key id");
  sign_in("Amal", "cashier");
  EXPECT_EQ(call_text("drain_pending_lifecycle_updates"), "[]");
  exec(R"(INSERT INTO pending_phone_lifecycle_updates (sale_id, phone_registration_id, barcode, serial_number, imei,
          sold_at, electronics_register_id) VALUES (41, NULL, '619', NULL, '3569', '2026-01-07 10:00:00', 3),
          (42, 7, NULL, 'SN', NULL, '2026-01-08 10:00:00', NULL))");
  // The test client reads the answer into a value tree, whose keys come out
  // sorted; the record's own key order is checked below.
  const std::string listed =
      R"([{"barcode":"619","id":1,"imei":"3569","phone_registration_id":null,"sale_id":41,"serial_number":null,)"
      R"("sold_at":"2026-01-07 10:00:00"},{"barcode":null,"id":2,"imei":null,"phone_registration_id":7,"sale_id":42,)"
      R"("serial_number":"SN","sold_at":"2026-01-08 10:00:00"}])";
  EXPECT_EQ(call_text("drain_pending_lifecycle_updates"), listed);
  EXPECT_EQ(call_text("drain_pending_lifecycle_updates"), listed);
  EXPECT_EQ(call_text("clear_pending_lifecycle_update", R"({"id":1})"), "null");
  EXPECT_EQ(call_text("clear_pending_lifecycle_update", R"({"id":1})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM pending_phone_lifecycle_updates"), 1);

  sign_in("Store", "warehouse");
  EXPECT_EQ(call_text("drain_pending_lifecycle_updates"), "ERR: Permission denied: checkout");
}

TEST(PendingLifecycleUpdateRecord, WritesEveryKeyInOrder) {
  const PendingLifecycleUpdate pending{6, 41, std::nullopt, "619", std::nullopt, "3569", "2026-01-07"};
  EXPECT_EQ(json::to_text(pending),
            R"({"id":6,"sale_id":41,"phone_registration_id":null,"barcode":"619","serial_number":null,)"
            R"("imei":"3569","sold_at":"2026-01-07"})");
}

TEST(SalePhoneImeis, DigitsOfTextImeisOnce) {
  const auto items = *json::parse_json_value_list(
      R"([{"imei":"356-938-035643809"},{"imei":"356938035643809"},{"imei":356938035643809},{"imei":"n/a"},)"
      R"({"barcode":"x"},"356938035643800",{"imei":" 01 "}])");
  EXPECT_EQ(sale_phone_imeis(items), (std::set<std::string>{"01", "356938035643809"}));
}

}  // namespace
}  // namespace pos::checkout
