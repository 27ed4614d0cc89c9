// A credit application is stored whole or not at all: it is read back inside
// the transaction that stores it.
#include <gtest/gtest.h>

#include <string>

#include "commands/commands_test_support.hpp"
#include "customers/credit_application_store.hpp"

namespace pos::phone {
namespace {

class CreditApplicationStore : public pos::test::CommandsTest {
 protected:
  Result<customers::CreditApplicationRecord> create() {
    customers::CreditApplicationInput input;
    input.customer_name = "Amal";
    input.requested_amount_cents = 600000;
    input.requested_term_months = 12;
    return customers::db_credit_application_create(*db_, input, 7);
  }
};

TEST_F(CreditApplicationStore, AnApplicationThatCannotBeReadBackIsNotStored) {
  // A term no record can hold makes the stored row unreadable.
  exec("CREATE TRIGGER spoil_term AFTER INSERT ON customer_credit_applications BEGIN "
       "UPDATE customer_credit_applications SET requested_term_months = 99999999999 WHERE id = NEW.id; END");
  const auto spoiled = create();
  ASSERT_FALSE(spoiled);
  EXPECT_EQ(spoiled.error().message.rfind("Integer 99999999999 out of range", 0), 0u) << spoiled.error().message;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credit_applications"), 0);

  exec("DROP TRIGGER spoil_term");
  const auto stored = create();
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(stored->application_number, "CR-000001");
  EXPECT_EQ(stored->created_by, 7);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credit_applications"), 1);
}

}  // namespace
}  // namespace pos::phone
