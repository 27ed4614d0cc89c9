// A customer's tier, checkout signal and running totals set through their
// commands.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "customers/customers_test_support.hpp"

namespace pos::customers {
namespace {

class CustomerState : public test::CustomersTest {
 protected:
  void SetUp() override {
    CustomersTest::SetUp();
    sign_in("Owner", "admin");
  }
  std::string text_of_column(const std::string& column, std::int64_t id) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT " + column + " FROM customers WHERE id = ?1", {id}, db::read_text);
    EXPECT_TRUE(value) << value.error().message;
    return value.value_or("<error>");
  }
  double real_of(const std::string& column, std::int64_t id) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT " + column + " FROM customers WHERE id = ?1", {id},
                               [](const db::Row& row) { return row.get_double(0); });
    EXPECT_TRUE(value) << value.error().message;
    return value.value_or(-1);
  }
  std::int64_t int_of(const std::string& column, std::int64_t id) {
    return scalar_int("SELECT " + column + " FROM customers WHERE id = " + std::to_string(id));
  }
  std::string tier(const std::string& customer_id, const std::string& value) {
    return call_text("set_customer_tier", R"({"customerId": ")" + customer_id + R"(", "tier": ")" + value + R"("})");
  }
  std::string signal(const std::string& customer_id, const std::string& value, const std::string& note) {
    return call_text("set_customer_checkout_signal", R"({"customerId": ")" + customer_id + R"(", "signal": ")" +
                                                         value + R"(", "note": ")" + note + R"("})");
  }
  std::string stats(const std::string& customer_id, const std::string& spent, const std::string& orders) {
    return call_text("update_customer_stats",
                     R"({"customerId": ")" + customer_id + R"(", "spent": )" + spent + ", \"orders\": " + orders + "}");
  }
};

std::string repeated(const std::string& letter, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += letter;
  return out;
}

TEST_F(CustomerState, TheTierTakesOnlyTheTwoExactNamesAndOnlyForALiveCustomer) {
  const auto id = add_customer("C1", "Amina");
  EXPECT_EQ(tier("C1", "wholesale"), "null");
  EXPECT_EQ(text_of_column("customer_tier", id), "wholesale");
  EXPECT_EQ(tier("C1", "retail"), "null");
  EXPECT_EQ(text_of_column("customer_tier", id), "retail");
  EXPECT_EQ(int_of("version", id), 1);

  for (const std::string refused : {"Wholesale", " retail", "vip", ""}) {
    EXPECT_EQ(tier("C1", refused),
              "ERR: Invalid parameter name: Invalid customer_tier '" + refused + "': must be retail|wholesale");
  }
  // The value is refused before the customer is looked for.
  EXPECT_EQ(tier("nobody", "VIP"), "ERR: Invalid parameter name: Invalid customer_tier 'VIP': must be retail|wholesale");
  EXPECT_EQ(tier("nobody", "retail"), "ERR: Query returned no rows");
  exec("UPDATE customers SET deleted_at = '2025-01-01' WHERE id = " + std::to_string(id));
  EXPECT_EQ(tier("C1", "wholesale"), "ERR: Query returned no rows");
  EXPECT_EQ(text_of_column("customer_tier", id), "retail");

  sign_in("Sara", "cashier");
  EXPECT_EQ(tier("C1", "Bad"), "ERR: Permission denied: customers.edit");
}

TEST_F(CustomerState, TheSignalIsCheckedBeforeItsNoteWhichIsTrimmedAndCountedInCharacters) {
  const auto id = add_customer("C1", "Amina");
  const auto arabic_160 = repeated("\u0628", 160);  // two bytes each
  EXPECT_EQ(signal("C1", "priority", arabic_160), "null");
  EXPECT_EQ(text_of_column("checkout_signal", id), "priority");
  EXPECT_EQ(text_of_column("checkout_signal_note", id), arabic_160);

  const std::string too_long = "ERR: Invalid parameter name: Checkout signal note must be 160 characters or fewer";
  EXPECT_EQ(signal("C1", "attention", repeated("x", 161)), too_long);
  EXPECT_EQ(signal("C1", "attention", repeated("\u0628", 161)), too_long);
  EXPECT_EQ(text_of_column("checkout_signal", id), "priority");

  // Blanks around 160 characters do not count and are not kept; "none" keeps
  // the note it is given.
  EXPECT_EQ(signal("C1", "none", "  \\t" + repeated("y", 160) + " \\n"), "null");
  EXPECT_EQ(text_of_column("checkout_signal", id), "none");
  EXPECT_EQ(text_of_column("checkout_signal_note", id), repeated("y", 160));

  EXPECT_EQ(signal("C1", "vip", repeated("x", 200)),
            "ERR: Invalid parameter name: Invalid checkout_signal 'vip': must be none|priority|attention");
  EXPECT_EQ(signal("C1", "Priority", ""),
            "ERR: Invalid parameter name: Invalid checkout_signal 'Priority': must be none|priority|attention");
  EXPECT_NE(call_text("set_customer_checkout_signal", R"({"customerId": "C1", "signal": "none"})").find("`note`"),
            std::string::npos);
  EXPECT_EQ(signal("C2", "none", ""), "ERR: Query returned no rows");
  EXPECT_EQ(int_of("version", id), 1);
}

TEST_F(CustomerState, StatisticsAddInRealsAndCentsAndAreRefusedWhereTheyWouldMisleadTheTotals) {
  const auto id = add_customer("C1", "Amina");
  EXPECT_EQ(stats("C1", "0.125", "1"), "null");
  EXPECT_DOUBLE_EQ(real_of("total_spent", id), 0.125);
  EXPECT_EQ(int_of("total_spent_cents", id), 13);
  EXPECT_EQ(int_of("total_orders", id), 1);
  EXPECT_EQ(stats("C1", "12.5", "1"), "null");  // every call adds again
  EXPECT_EQ(int_of("total_spent_cents", id), 1263);
  EXPECT_EQ(int_of("total_orders", id), 2);
  EXPECT_EQ(stats("C1", "-2.63", "-1"), "null");
  EXPECT_EQ(int_of("total_spent_cents", id), 1000);
  EXPECT_EQ(int_of("total_orders", id), 1);
  EXPECT_EQ(int_of("version", id), 1);
  EXPECT_EQ(int_of("loyalty_points", id), 0);

  // An older row that kept only the real total adds to that total.
  const auto legacy = add_customer("L1", "Legacy");
  exec("UPDATE customers SET total_spent = 3.5, total_spent_cents = 0 WHERE id = " + std::to_string(legacy));
  EXPECT_EQ(stats("L1", "12.5", "1"), "null");
  EXPECT_EQ(int_of("total_spent_cents", legacy), 1600);

  // A deleted customer still counts, unless a live one has taken its id.
  exec("UPDATE customers SET deleted_at = '2025-01-01' WHERE id = " + std::to_string(id));
  EXPECT_EQ(stats("C1", "1", "1"), "null");
  EXPECT_EQ(int_of("total_spent_cents", id), 1100);
  const auto reborn = add_customer("C1", "New");
  EXPECT_EQ(stats("C1", "1", "1"), "null");
  EXPECT_EQ(int_of("total_spent_cents", id), 1100);
  EXPECT_EQ(int_of("total_spent_cents", reborn), 100);

  EXPECT_EQ(stats("nobody", "1", "1"), "ERR: Query returned no rows");
  add_customer("T", "Twin A");
  add_customer("T", "Twin B");
  EXPECT_EQ(stats("T", "1", "1"), "ERR: Invalid parameter name: CUSTOMER_ID_NOT_UNIQUE");
  EXPECT_EQ(scalar_int("SELECT SUM(total_orders) FROM customers WHERE customer_id = 'T'"), 0);

  // Sums past 64 bits would be stored as reals that no list could read back.
  EXPECT_EQ(stats("C1", "1e17", "0"), "ERR: Invalid parameter name: CUSTOMER_TOTALS_OVERFLOW");  // saturated cents
  EXPECT_EQ(stats("C1", "0", std::to_string(std::numeric_limits<std::int64_t>::max())),
            "ERR: Invalid parameter name: CUSTOMER_TOTALS_OVERFLOW");
  EXPECT_EQ(int_of("total_spent_cents", reborn), 100);
  EXPECT_EQ(int_of("total_orders", reborn), 1);
  EXPECT_EQ(call_text("get_all_customers").substr(0, 2), "[{");

  EXPECT_NE(call_text("update_customer_stats", R"({"customerId": "C1", "spent": "1", "orders": 1})").find("spent"),
            std::string::npos);
  EXPECT_NE(call_text("update_customer_stats", R"({"customerId": "C1", "spent": 1, "orders": 1.5})").find("orders"),
            std::string::npos);
}

}  // namespace
}  // namespace pos::customers
