// The customer row as the lists read it: spending by the money rule, and old
// rows with NULL in columns that the schema lets be NULL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/customer_row.hpp"
#include "customers/customer_store.hpp"
#include "customers/customers_test_support.hpp"

namespace pos::customers {
namespace {

using CustomerRow = test::CustomersTest;

TEST_F(CustomerRow, SpendingFollowsTheCentsAndOldRowsWithNullsStillList) {
  const auto cents = add_customer("C1", "Cents");
  const auto legacy = add_customer("C2", "Legacy");
  const auto both_zero = add_customer("C3", "Zero");
  const auto nulls = add_customer("C4", "Nulls");
  exec("UPDATE customers SET total_spent = 99, total_spent_cents = 2550 WHERE id = " + std::to_string(cents));
  exec("UPDATE customers SET total_spent = 12.34, total_spent_cents = 0 WHERE id = " + std::to_string(legacy));
  exec("UPDATE customers SET phone = NULL, email = NULL, address = NULL, notes = NULL, tags = NULL, created_at = NULL, "
       "updated_at = NULL, phones_json = NULL, preferred_size = 'L', loyalty_barcode = 'LC-9', total_spent_cents = 7 "
       "WHERE id = " + std::to_string(nulls));

  auto listed = db_search_customers(*db_, "");
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 4u);
  std::vector<double> spent;
  for (const auto& customer : *listed) spent.push_back(customer.total_spent);
  // By name: Cents, Legacy, Nulls, Zero.
  EXPECT_EQ(spent, (std::vector<double>{25.5, 12.34, 0.07, 0.0}));
  EXPECT_EQ((*listed)[3].id, both_zero);

  const auto& old = (*listed)[2];
  EXPECT_EQ(old.id, nulls);
  EXPECT_EQ(json::to_text(old), R"({"id":)" + std::to_string(nulls) +
                                    R"(,"customer_id":"C4","name":"Nulls","phone":"","email":"","address":"",)"
                                    R"("notes":"","loyalty_points":0,"total_spent":0.07,"total_orders":0,"tags":"[]",)"
                                    R"("created_at":"","updated_at":"","version":1,"preferred_size":"L",)"
                                    R"("preferred_fit":null,"customer_tier":"retail","loyalty_barcode":"LC-9",)"
                                    R"("checkout_signal":"none","checkout_signal_note":"","phones_json":"[]"})");

  // Texts are handed back as stored, JSON or not.
  exec("UPDATE customers SET tags = 'not json', phones_json = '{' WHERE id = " + std::to_string(cents));
  auto found = db_search_customers(*db_, "Cents");
  ASSERT_TRUE(found && found->size() == 1u);
  EXPECT_EQ(found->front().tags, "not json");
  EXPECT_EQ(found->front().phones_json, "{");

  // A value of the wrong kind fails the read, and with it the whole list.
  exec("UPDATE customers SET loyalty_points = 'many' WHERE id = " + std::to_string(legacy));
  auto broken = db_get_all_customers(*db_);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("Invalid column type"), std::string::npos) << broken.error().message;
}

}  // namespace
}  // namespace pos::customers
