// The rental contract row: NULL stays absent, a NULL or a wrong kind in a
// required column fails the whole read and names the column.
#include <gtest/gtest.h>

#include "checkout/rental_contract_row.hpp"
#include "commands/commands_test_support.hpp"

namespace pos::test {
namespace {

class RentalContractRowTest : public CommandsTest {
 protected:
  Result<std::vector<checkout::RentalContract>> read_all() {
    auto g = guard();
    std::vector<checkout::RentalContract> contracts;
    TRY(db::for_each_row(*g, std::string(checkout::kRentalContractSelect) + " ORDER BY id", {},
                         [&](const db::Row& row) -> Result<void> {
                           contracts.push_back(TRY(checkout::rental_contract_from_row(row)));
                           return {};
                         }));
    return contracts;
  }
};

TEST_F(RentalContractRowTest, ReadsNullsAsAbsentAndRefusesWrongKinds) {
  exec("INSERT INTO rental_contracts (id, product_barcode, rented_at, due_at, returned_at, status, refund_cents) "
       "VALUES (1, 'SUIT-1', '2026-01-01', '2026-01-05', '2026-01-04', 'returned', 1500)");
  auto read = read_all();
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 1u);
  const auto& c = read->front();
  EXPECT_EQ(c.late_fee_cents, std::nullopt);
  EXPECT_EQ(c.checkout_sale_id, std::nullopt);
  EXPECT_EQ(c.deposit_hold_type, "cash");
  EXPECT_EQ(c.refund_cents, 1500);
  EXPECT_NE(c.created_at, std::nullopt);
  const auto text = json::to_text(c);
  EXPECT_EQ(text.rfind(R"({"id":1,"customer_id":null,"product_barcode":"SUIT-1","variant_id":null,)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("late_fee_cents":null,)"), std::string::npos) << text;

  struct Case {
    const char* change;
    const char* column;
  };
  const Case cases[] = {
      {"late_fee_cents = 2.5", "late_fee_cents"},
      {"rental_price_cents = '12 DA'", "rental_price_cents"},
      {"status = X'07'", "status"},
  };
  for (const auto& k : cases) {
    exec("DROP TABLE IF EXISTS rc_copy; CREATE TABLE rc_copy AS SELECT * FROM rental_contracts");
    exec(std::string("UPDATE rental_contracts SET ") + k.change);
    auto failed = read_all();
    ASSERT_FALSE(failed) << k.change;
    EXPECT_NE(failed.error().message.find(k.column), std::string::npos) << failed.error().message;
    exec("DELETE FROM rental_contracts; INSERT INTO rental_contracts SELECT * FROM rc_copy");
  }
  // A NULL where the table does not allow one (an older file's row, say).
  auto g = guard();
  auto nulled = db::query_row(*g,
                              "SELECT id, customer_id, product_barcode, variant_id, size_label, deposit_amount_cents, "
                              "rental_price_cents, rented_at, due_at, returned_at, late_fee_cents, id_hold_type, "
                              "id_hold_number, condition_out_notes, condition_in_notes, alteration_notes, status, "
                              "damage_deduction_cents, refund_cents, balance_due_cents, amount_collected_cents, "
                              "payment_method, checkout_sale_id, NULL AS deposit_hold_type, deposit_hold_notes, "
                              "image_url, created_at, updated_at FROM rental_contracts",
                              {}, checkout::rental_contract_from_row);
  ASSERT_FALSE(nulled);
  EXPECT_NE(nulled.error().message.find("deposit_hold_type"), std::string::npos) << nulled.error().message;
}

}  // namespace
}  // namespace pos::test
