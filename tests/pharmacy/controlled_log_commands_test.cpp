// The controlled-substance log: written by a real sale, added by hand with
// the signed-in dispenser, listed newest first, and deleted only when the
// shop's switch is the JSON literal true.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rx_test_support.hpp"

namespace pos::pharmacy {
namespace {

class ControlledLog : public test::RxTest {
 protected:
  void SetUp() override {
    RxTest::SetUp();
    product_ = insert_product("MORPH", true);
    // The sale may go without a pharmacist: the log is what is tested here.
    set_setting("requirePharmacistForRx", "off");
  }
  std::string sale(const std::string& entries) {
    return call_text("create_sale_with_payment",
                     R"({"deviceId":"till-1","paymentMethod":"cash","items":[{"sale_id":0,"product_id":)" +
                         std::to_string(product_) +
                         R"(,"barcode":"MORPH","product_name":"Morphine","quantity":2,"unit_price":10,"subtotal":20}])" +
                         entries + "}");
  }
  static std::string entry(const std::string& quantity, const std::string& extra = "") {
    return R"({"sale_id":"x","product_barcode":"MORPH","product_name":"Morphine","quantity":)" + quantity +
           R"(,"dispensed_by":"Amal","created_at":"x")" + extra + "}";
  }
  std::string list(const std::string& args = "{}") { return call_text("list_controlled_substance_entries", args); }
  std::int64_t listed(const std::string& args = "{}") {
    const auto text = list(args);
    std::int64_t n = 0;
    for (std::size_t at = text.find("\"sale_id\""); at != std::string::npos; at = text.find("\"sale_id\"", at + 1)) ++n;
    return n;
  }
  std::int64_t product_ = 0;
};

TEST_F(ControlledLog, ASaleOfAControlledProductWritesTheLogThatTheListShows) {
  sign_in("Nadia", "admin");
  EXPECT_EQ(sale(""), "ERR: Invalid parameter name: Controlled substance log entries are required for controlled items");
  EXPECT_EQ(sale(R"(,"controlledSubstanceEntries":[)" + entry("1") + "," + entry("0.5") + "]"),
            "ERR: Invalid parameter name: Controlled substance log quantity for MORPH does not match sold quantity");
  EXPECT_EQ(list(), "[]");

  const auto sale_id = sale(R"(,"controlledSubstanceEntries":[)" + entry("1.5", R"(,"rx_number":"RX-9")") + "," +
                           entry("0.5") + "]");
  ASSERT_EQ(sale_id.rfind("ERR", 0), std::string::npos) << sale_id;
  const auto text = list();
  EXPECT_EQ(listed(), 2);
  EXPECT_NE(text.find(R"("sale_id":")" + sale_id + R"(","product_barcode":"MORPH","product_name":"Morphine",)"
                      R"("batch_id":null,"quantity":1.5,"rx_number":"RX-9")"),
            std::string::npos)
      << text;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM controlled_substance_log WHERE created_at GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*+00:00'"),
            2);

  // A hand entry names the signed-in dispenser, is stamped now and starts
  // live whatever the caller sent; it must name a real sale.
  const auto added = call_text(
      "add_controlled_substance_entry",
      R"({"entry":{"id":5,"sale_id":")" + sale_id +
          R"(","product_barcode":"MORPH","product_name":"Morphine","quantity":1,"dispensed_by":"Somebody else",)"
          R"("deleted_at":"2020-01-01","created_at":"2020-01-01"}})");
  ASSERT_EQ(added.rfind("ERR", 0), std::string::npos) << added;
  EXPECT_EQ(text_value("SELECT dispensed_by || '|' || COALESCE(deleted_at, 'live') || '|' || created_at FROM "
                       "controlled_substance_log WHERE id = " + added),
            "Nadia|live|2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(listed(), 3);

  for (const std::string bad : {"999", "", " 1", "1x"})
    EXPECT_EQ(call_text("add_controlled_substance_entry",
                        R"({"entry":{"sale_id":")" + bad +
                            R"(","product_barcode":"M","product_name":"M","quantity":1,"dispensed_by":"A","created_at":"x"}})"),
              "ERR: Invalid parameter name: Sale " + bad + " not found");
  EXPECT_NE(call_text("add_controlled_substance_entry",
                      R"({"entry":{"sale_id":"1","product_barcode":"M","product_name":"M","quantity":1,"dispensed_by":"A"}})")
                .find("missing field `created_at`"),
            std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM controlled_substance_log"), 3);
}

TEST_F(ControlledLog, DeletionNeedsTheSwitchHoldingTheJsonLiteralTrue) {
  sign_in("Nadia", "admin");
  exec("INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till', 1, 1)");
  exec("INSERT INTO controlled_substance_log (id, sale_id, product_barcode, product_name, quantity, dispensed_by, "
       "created_at) VALUES (7, '1', 'MORPH', 'Morphine', 1, 'Amal', '2026-01-01T00:00:00+00:00')");
  const std::string refused = "ERR: Invalid parameter name: Controlled substance log deletion is disabled";
  EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":7})"), refused);  // no setting at all
  for (const std::string value : {"false", "1", "yes", "\"true\"", "True", "", "true false"}) {
    set_setting("allowControlledSubstanceLogDeletion", value);
    EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":7})"), refused) << value;
  }
  EXPECT_EQ(listed(), 1);

  set_setting("allowControlledSubstanceLogDeletion", " true ");
  EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":7})"), "null");
  EXPECT_EQ(listed(), 0);
  EXPECT_EQ(text_value("SELECT deleted_at FROM controlled_substance_log WHERE id = 7"), "2026-03-01T10:00:00.250+00:00");
  // A second deletion keeps the first time; an unknown id is refused.
  exec("UPDATE controlled_substance_log SET deleted_at = '2026-02-01T00:00:00+00:00' WHERE id = 7");
  EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":7})"), "null");
  EXPECT_EQ(text_value("SELECT deleted_at FROM controlled_substance_log WHERE id = 7"), "2026-02-01T00:00:00+00:00");
  EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":8})"),
            "ERR: Invalid parameter name: Controlled substance log entry 8 not found");

  // Deletion is a settings power, not a dispensing one.
  const auto pharmacist = sign_in("Amal", "pharmacist");
  set_override(pharmacist.id, "checkout.dispense_rx", true);
  EXPECT_EQ(call_text("soft_delete_controlled_substance_entry", R"({"id":7})"), "ERR: Permission denied: settings.manage");
}

TEST_F(ControlledLog, TheListFiltersByTextBoundsAndBarcodeWithALimitOf200) {
  sign_in("Nadia", "admin");
  exec(R"sql(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250)
    INSERT INTO controlled_substance_log (sale_id, product_barcode, product_name, quantity, dispensed_by, created_at)
    SELECT '1', 'BULK', 'Bulk', 1, 'Amal', '2025-01-01T00:00:00+00:00' FROM n;
    INSERT INTO controlled_substance_log (sale_id, product_barcode, product_name, quantity, dispensed_by, created_at)
    VALUES ('1', 'MORPH', 'Morphine', 1, 'Amal', '2025-03-14T09:26:53+00:00'),
           ('1', 'morph', 'Morphine', 1, 'Amal', '2025-03-15T00:00:00+00:00');
  )sql");
  struct Case {
    std::string args;
    std::int64_t count;
  };
  for (const auto& c : std::vector<Case>{
           {"{}", 200},
           {R"({"limit":500})", 252},
           {R"({"limit":10,"offset":248})", 4},
           {R"({"productBarcode":"MORPH"})", 1},
           {R"({"from":"2025-03-14"})", 2},
           {R"({"to":"2025-03-14","limit":500})", 250},  // a bare day as the end leaves that day out
           {R"({"from":"2025-03-14","to":"2025-03-15"})", 1},
       })
    EXPECT_EQ(listed(c.args), c.count) << c.args;
  // Newest first.
  const auto two = list(R"({"limit":2})");
  EXPECT_EQ(two.find(R"("product_barcode":"morph")"), two.find(R"("product_barcode")"));
  EXPECT_LT(two.find(R"("product_barcode":"morph")"), two.find(R"("product_barcode":"MORPH")"));

  const auto clerk = sign_in("Karim", "cashier");
  EXPECT_EQ(list(), "ERR: Permission denied: checkout.dispense_rx");
  EXPECT_EQ(call_text("add_controlled_substance_entry",
                      R"({"entry":{"sale_id":"1","product_barcode":"M","product_name":"M","quantity":1,)"
                      R"("dispensed_by":"A","created_at":"x"}})"),
            "ERR: Permission denied: checkout.dispense_rx");
  set_override(clerk.id, "checkout.dispense_rx", true);
  EXPECT_EQ(listed(R"({"productBarcode":"morph"})"), 1);
}

}  // namespace
}  // namespace pos::pharmacy
