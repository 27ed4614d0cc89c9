// The phone register's guards over stock counts of registered handsets.
#include <gtest/gtest.h>

#include "catalog_test_support.hpp"
#include "phone/handset_guards.hpp"

namespace pos::test {
namespace {

class HandsetGuardsTest : public CatalogTest {
 protected:
  std::string quantity_refusal(const std::string& barcode, std::int32_t count) {
    auto g = guard();
    auto r = phone::guard_handset_quantity(*g, barcode, count);
    return r ? "ok" : r.error().message;
  }
  std::string zero_stock_refusal(const std::string& barcode, std::int32_t count) {
    auto g = guard();
    auto r = phone::guard_handset_zero_stock(*g, barcode, count);
    return r ? "ok" : r.error().message;
  }
};

TEST_F(HandsetGuardsTest, ARegisteredHandsetHoldsAtMostOneUnit) {
  insert_phone_registration("H1", "356938035643809");
  const auto deleted = insert_phone_registration("H2", "356938035643810");
  exec("UPDATE phone_registrations SET deleted_at = '2026-01-02' WHERE id = " + std::to_string(deleted));

  const std::string refusal =
      "'H1' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity can "
      "only be 0 or 1 (asked for 2). Register the other units as their own handsets in the phone register.";
  EXPECT_EQ(quantity_refusal("H1", 2), refusal);
  // The barcode is matched trimmed, and the message names it trimmed.
  EXPECT_EQ(quantity_refusal("  H1\t", 2), refusal);
  EXPECT_NE(quantity_refusal("H1", 1000).find("(asked for 1000)"), std::string::npos);

  for (const auto& [barcode, count] : std::vector<std::pair<std::string, std::int32_t>>{
           {"H1", 1}, {"H1", 0}, {"H1", -4}, {"H2", 5}, {"OTHER", 5}, {"   ", 5}})
    EXPECT_EQ(quantity_refusal(barcode, count), "ok") << barcode << " " << count;
}

TEST_F(HandsetGuardsTest, ZeroStockIsRefusedWhileTheRegisterStillHoldsTheHandset) {
  const std::string held_text =
      "' is a registered handset the phone register still holds. Taking it off the shelf is a lifecycle event, not a "
      "count change: sell it in checkout, or write it off / flag it in the phone register so custody history and "
      "stock stay in agreement.";
  // No acquisition cycle: the sold flag decides.
  insert_phone_registration("NOCYCLE", "356938035643801");
  const auto sold = insert_phone_registration("SOLD", "356938035643802");
  exec("UPDATE phone_registrations SET is_sold = 1 WHERE id = " + std::to_string(sold));
  // With cycles, the latest cycle's status decides whatever the sold flag says.
  const auto resold = insert_phone_registration("CYCLED", "356938035643803");
  exec("UPDATE phone_registrations SET is_sold = 1 WHERE id = " + std::to_string(resold));
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status) VALUES (" +
       std::to_string(resold) + ", 1, 'sold'), (" + std::to_string(resold) + ", 2, 'in_stock')");
  const auto gone = insert_phone_registration("GONE", "356938035643804");
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status) VALUES (" +
       std::to_string(gone) + ", 2, 'sold'), (" + std::to_string(gone) + ", 1, 'in_stock')");

  EXPECT_EQ(zero_stock_refusal(" NOCYCLE ", 0), "'NOCYCLE" + held_text);
  EXPECT_EQ(zero_stock_refusal("CYCLED", 0), "'CYCLED" + held_text);
  EXPECT_EQ(zero_stock_refusal("SOLD", 0), "ok");
  EXPECT_EQ(zero_stock_refusal("GONE", 0), "ok");
  EXPECT_EQ(zero_stock_refusal("UNREGISTERED", 0), "ok");
  EXPECT_EQ(zero_stock_refusal("NOCYCLE", 1), "ok");
  EXPECT_EQ(zero_stock_refusal("NOCYCLE", -1), "ok");
}

}  // namespace
}  // namespace pos::test
