// A handset's life through the register's commands: transitions by name,
// write-offs, buying it back, its device status and repairing possession.
#include <gtest/gtest.h>

#include "registration_test_support.hpp"

namespace pos::test {
namespace {

class Lifecycle : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    sign_in("Samia", "admin");
  }
  // A registered handset held by the shop, product "PH" at 1.
  std::int64_t held(const std::string& barcode = "PH") {
    seed_product(barcode, 1);
    const auto id = seed_registration("35" + barcode, barcode, ", purchase_price, purchase_price_cents",
                                      ", 80.0, 8000");
    seed_cycle(id, 1, "in_stock");
    return id;
  }
  std::string with_id(std::int64_t id, const std::string& rest = "") {
    return R"({"id":)" + std::to_string(id) + rest + "}";
  }
  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value && *value ? **value : "<null>";
  }
};

TEST_F(Lifecycle, WriteOffThenBuyBack) {
  const auto id = held();
  EXPECT_EQ(call_text("phone_register_write_off", with_id(id, R"(,"reason":"   ")")),
            "ERR: Writing off a handset needs a reason so the missing unit is explained in the history");
  EXPECT_EQ(call_text("phone_register_write_off", with_id(id, R"(,"reason":" Water damage ")")), "null");
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles"), "written_off");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products"), 0);
  EXPECT_EQ(text("SELECT user || '|' || details FROM audit_log WHERE action = 'phone_register.written_off'"),
            "Samia|Water damage");

  const auto cycle = call_text("phone_register_reacquire",
                               with_id(id, R"(,"purchasePrice":120.125,"sellerName":" Yacine ","sellerPhone":"0661",)"
                                           R"("reason":"  ")"));
  ASSERT_EQ(cycle, std::to_string(scalar_int("SELECT MAX(id) FROM phone_acquisition_cycles")));
  EXPECT_EQ(text("SELECT cycle_number || '|' || purchase_price_cents || '|' || seller_name || '|' || seller_cin || "
                 "'|' || acquired_by || '|' || COALESCE(acquire_reason, 'none') || '|' || status FROM "
                 "phone_acquisition_cycles WHERE id = " +
                 cycle),
            "2|12013|Yacine||Samia|none|in_stock");
  EXPECT_EQ(text("SELECT is_sold || '|' || COALESCE(sold_at, 'none') || '|' || purchase_price || '|' || "
                 "purchase_price_cents FROM phone_registrations"),
            "0|none|120.125|12013");
  EXPECT_EQ(scalar_int("SELECT stock_quantity FROM products"), 1);
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles WHERE cycle_number = 1"), "written_off");

  // Held again: no second buy-back, and nothing changes.
  EXPECT_EQ(call_text("phone_register_reacquire", with_id(id)),
            "ERR: This device is already in stock \u2014 no re-acquisition needed.");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles"), 2);

  // Sold, then bought back without a price: the price columns stay.
  ASSERT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":"sold")")), "null");
  ASSERT_NE(call_text("phone_register_reacquire", with_id(id)).substr(0, 4), "ERR:");
  EXPECT_EQ(scalar_int("SELECT purchase_price_cents FROM phone_registrations"), 12013);
  EXPECT_EQ(text("SELECT COALESCE(purchase_price_cents, 'null') FROM phone_acquisition_cycles WHERE cycle_number = 3"),
            "null");
}

TEST_F(Lifecycle, BuyBackRefusalsLeaveNothingBehind) {
  const auto stolen = held("A");
  const auto lost = held("B");
  const auto no_product = held("C");
  const auto gone_product = held("D");
  const auto deleted = held("E");
  for (const auto id : {stolen, lost, no_product, gone_product, deleted})
    ASSERT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":"sold")")), "null");
  exec("UPDATE phone_registrations SET device_status = 'stolen', status_reason = '  ' WHERE product_barcode = 'A'");
  exec("UPDATE phone_registrations SET device_status = 'lost', status_reason = 'Left on bus' WHERE product_barcode = "
       "'B'");
  exec("UPDATE phone_registrations SET product_barcode = ' ' WHERE product_barcode = 'C'");
  exec("DELETE FROM products WHERE barcode = 'D'");
  exec("UPDATE phone_registrations SET deleted_at = '2026-01-01T00:00:00+00:00' WHERE product_barcode = 'E'");
  const auto cycles = scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles");

  struct Case {
    std::int64_t id;
    std::string expected;
  };
  const Case cases[] = {
      {stolen, "ERR: Cannot re-acquire a device marked stolen. Clear the status first if this was a mistake."},
      {lost, "ERR: Cannot re-acquire a device marked lost: Left on bus. Clear the status first if this was a mistake."},
      {no_product, "ERR: This phone is not linked to a product and cannot be re-acquired into inventory."},
      {gone_product, "ERR: The product linked to this phone (D) was not found. Restore the product before re-acquiring."},
      {deleted, "ERR: This registration was deleted. Restore it before re-acquiring."},
      {987654, "ERR: Phone registration not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call_text("phone_register_reacquire", with_id(c.id, R"(,"purchasePrice":10)")), c.expected);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_acquisition_cycles"), cycles);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_registrations WHERE is_sold = 1 AND purchase_price_cents = 8000"),
            5);
}

TEST_F(Lifecycle, TransitionsByName) {
  const auto id = held();
  const std::string not_a_transition =
      "is not a phone lifecycle transition. Allowed: created, listed, sold, returned, reacquired, readded_after_drift, "
      "written_off, dismantled, teardown_reversed, flagged, flag_cleared.";
  EXPECT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":"Sold")")),
            "ERR: 'Sold' " + not_a_transition);
  EXPECT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":" sold")")),
            "ERR: ' sold' " + not_a_transition);
  EXPECT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":"flagged")")), "null");
  EXPECT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":"sold")")), "null");
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles"), "sold");
  EXPECT_EQ(call_text("phone_register_mark_returned", with_id(id, R"(,"returnedBy":"x")")), "null");
  EXPECT_EQ(text("SELECT status || '|' || is_sold FROM phone_acquisition_cycles, phone_registrations"), "in_stock|0");

  exec("UPDATE phone_registrations SET deleted_at = '2026-01-01T00:00:00+00:00'");
  for (const auto* name : {"listed", "returned"}) {
    EXPECT_EQ(call_text("phone_register_apply_transition", with_id(id, R"(,"transition":")" + std::string(name) + "\"")),
              "ERR: Phone registration not found");
  }
  EXPECT_EQ(call_text("phone_register_mark_returned", with_id(4242)), "ERR: Phone registration not found");
}

TEST_F(Lifecycle, DeviceStatus) {
  const auto id = held();
  struct Case {
    std::string body;
    std::string expected;
    std::string stored;  // status|reason|by, when it succeeded
  };
  const Case cases[] = {
      {R"(,"status":" Stolen ","reason":" Reported by owner ")", "null", "stolen|Reported by owner|Samia"},
      {R"(,"status":"lost","reason":"  ")", "ERR: A reason is required for stolen, lost, or blocked devices", ""},
      {R"(,"status":"blocked")", "ERR: A reason is required for stolen, lost, or blocked devices", ""},
      {R"(,"status":"missing","reason":"x")", "ERR: Invalid phone device status", ""},
      {R"(,"status":"PAID")", "null", "paid|<null>|Samia"},
      {R"(,"status":"clear","reason":" ")", "null", "clear|<null>|Samia"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_text("phone_register_set_status", with_id(id, c.body)), c.expected) << c.body;
    if (!c.stored.empty()) {
      EXPECT_EQ(text("SELECT device_status || '|' || COALESCE(status_reason, '<null>') || '|' || status_updated_by "
                     "FROM phone_registrations"),
                c.stored);
    }
  }
  EXPECT_EQ(scalar_int("SELECT status_updated_at IS NOT NULL FROM phone_registrations"), 1);
  EXPECT_EQ(text("SELECT status FROM phone_acquisition_cycles"), "in_stock");  // status moves no stock
  exec("UPDATE phone_registrations SET deleted_at = '2026-01-01T00:00:00+00:00'");
  EXPECT_EQ(call_text("phone_register_set_status", with_id(id, R"(,"status":"paid")")),
            "ERR: Phone registration not found");

  sign_in("Karim", "cashier");
  EXPECT_EQ(call_text("phone_register_set_status", with_id(id, R"(,"status":"paid")")),
            "ERR: Permission denied: phone_register");
}

TEST_F(Lifecycle, RepairingPossession) {
  // Drifted: held by its cycle but flagged sold with its product at 0; sold by
  // its cycle but its product still at 1; and one that agrees.
  const auto drifted = held("A");
  exec("UPDATE phone_registrations SET is_sold = 1, sold_at = '2026-01-01 00:00:00' WHERE id = " +
       std::to_string(drifted));
  exec("UPDATE products SET stock_quantity = 0 WHERE barcode = 'A'");
  const auto sold = held("B");
  exec("UPDATE phone_acquisition_cycles SET status = 'sold' WHERE phone_registration_id = " + std::to_string(sold));
  held("C");

  EXPECT_EQ(call_text("phone_register_reconcile_possession", with_id(sold)), "1");
  EXPECT_EQ(call_text("phone_register_reconcile_possession", with_id(sold)), "0");
  EXPECT_EQ(text("SELECT is_sold || '|' || (sold_at IS NOT NULL) || '|' || stock_quantity FROM phone_registrations "
                 "JOIN products ON barcode = product_barcode WHERE product_barcode = 'B'"),
            "1|1|0");
  EXPECT_EQ(call_text("phone_register_reconcile_possession", "{}"), "2");  // A's product and A's flag
  EXPECT_EQ(text("SELECT is_sold || '|' || COALESCE(sold_at, 'none') || '|' || stock_quantity FROM "
                 "phone_registrations JOIN products ON barcode = product_barcode WHERE product_barcode = 'A'"),
            "0|none|1");
  EXPECT_EQ(call_text("phone_register_reconcile_possession", "{}"), "0");
}

}  // namespace
}  // namespace pos::test
