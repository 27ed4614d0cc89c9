// Hire contracts through the command handler: the reservation counters and
// stock across every way a contract ends, updates that move the unit, the
// overdue sweep over the forms of due times, and the guards.
#include <algorithm>
#include <vector>

#include "rentals_test_support.hpp"

namespace pos::test {
namespace {

std::string rental(const std::string& barcode, const std::string& status, const std::string& extra = "") {
  return R"({"rental":{"product_barcode":")" + barcode + R"(","rented_at":"2026-03-01T09:00:00+01:00",)"
         R"("due_at":"2026-03-05","status":")" + status + R"(","deposit_amount_cents":5000,)"
         R"("rental_price_cents":2000)" + extra + "}}";
}

class RentalContractsTest : public RentalsTest {
 protected:
  int product_stock(const std::string& b) { return scalar_int("SELECT stock_quantity FROM products WHERE barcode='" + b + "'"); }
  int product_reserved(const std::string& b) {
    return scalar_int("SELECT reserved_quantity FROM products WHERE barcode='" + b + "'");
  }
  int variant_stock(std::int64_t id) { return scalar_int("SELECT stock_quantity FROM product_variants WHERE id=" + std::to_string(id)); }
  int variant_reserved(std::int64_t id) {
    return scalar_int("SELECT reserved_quantity FROM product_variants WHERE id=" + std::to_string(id));
  }
};

struct CounterCase {
  const char* name;
  bool on_variant;
  int stock, reserved;       // before the contract
  const char* status;        // the status the contract is created with
  std::vector<std::string> steps;  // "return", "lost", "delete", "sweep", "unreserve"
  std::string last_answer;   // of the create when there are no steps
  int stock_after, reserved_after;
};

TEST_F(RentalContractsTest, EveryWayAContractEndsMovesTheCountersOnce) {
  const std::vector<CounterCase> cases = {
      {"open contract holds a unit", false, 2, 0, "active", {}, "1", 2, 1},
      {"last free unit of a product", false, 1, 1, "active", {}, "ERR: This item is already rented out — no stock available", 1, 1},
      {"last free unit of a size", true, 2, 2, "active", {}, "ERR: This size is already rented out — no stock available", 2, 2},
      {"a contract stored as returned holds nothing", false, 0, 0, "returned", {}, "1", 0, 0},
      {"return releases, stock stays", false, 2, 0, "active", {"return"}, "null", 2, 0},
      {"return of a size", true, 3, 1, "active", {"return"}, "null", 3, 1},
      {"second return refused", false, 2, 0, "active", {"return", "return"},
       "ERR: Only an active or overdue rental can be returned", 2, 0},
      {"loss consumes the unit", false, 2, 0, "active", {"lost"}, "null", 1, 0},
      {"second loss refused", true, 2, 0, "active", {"lost", "lost"},
       "ERR: Only an active or overdue rental can be marked lost", 1, 0},
      {"loss after return refused", false, 2, 0, "active", {"return", "lost"},
       "ERR: Only an active or overdue rental can be marked lost", 2, 0},
      {"loss with the reservation already gone still takes stock", false, 2, 0, "active", {"unreserve", "lost"}, "null", 1, 0},
      {"delete of an open contract releases", false, 2, 1, "active", {"delete"}, "null", 2, 1},
      {"delete of a returned contract releases nothing", false, 3, 1, "active", {"return", "delete"}, "null", 3, 1},
      {"overdue contract is returned and deleted like an open one", false, 2, 0, "active", {"sweep", "return"}, "null", 2, 0},
      {"delete of an overdue contract releases", true, 2, 0, "active", {"sweep", "delete"}, "null", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM rental_contracts; DELETE FROM product_variants; DELETE FROM products;"
         "DELETE FROM sqlite_sequence WHERE name = 'rental_contracts'");
    add_product("SUIT", c.on_variant ? 0 : c.stock, c.on_variant ? 0 : c.reserved);
    std::string extra;
    std::int64_t variant = 0;
    if (c.on_variant) {
      variant = add_variant("SUIT", c.stock, c.reserved);
      extra = ",\"variant_id\":" + std::to_string(variant);
    }
    // Due yesterday, so the sweep takes it.
    std::string body = rental("SUIT", c.status, extra);
    body.replace(body.find("2026-03-05"), 10, "2026-02-28");
    std::string answer = call_text("create_rental_contract", body);
    for (const auto& step : c.steps) {
      if (step == "return") {
        answer = call_text("mark_rental_returned",
                           R"({"id":1,"conditionInNotes":null,"lateFeeCents":0,"damageDeductionCents":0,)"
                           R"("refundCents":5000,"balanceDueCents":0,"returnedAt":"2026-03-01T12:00:00+01:00"})");
      } else if (step == "lost") {
        answer = call_text("mark_rental_lost", R"({"id":1})");
      } else if (step == "delete") {
        answer = call_text("delete_rental_contract", R"({"id":1})");
      } else if (step == "sweep") {
        EXPECT_EQ(call_text("update_overdue_rental_statuses"), "1");
      } else if (step == "unreserve") {
        exec("UPDATE products SET reserved_quantity = 0; UPDATE product_variants SET reserved_quantity = 0");
      }
    }
    EXPECT_EQ(answer, c.last_answer);
    if (c.on_variant) {
      EXPECT_EQ(variant_stock(variant), c.stock_after);
      EXPECT_EQ(variant_reserved(variant), c.reserved_after);
      EXPECT_EQ(product_reserved("SUIT"), 0);
    } else {
      EXPECT_EQ(product_stock("SUIT"), c.stock_after);
      EXPECT_EQ(product_reserved("SUIT"), c.reserved_after);
    }
  }
}

TEST_F(RentalContractsTest, CreateStoresTheRecordAndRefusesBadAmounts) {
  add_product("DRESS", 5);
  EXPECT_EQ(call_text("create_rental_contract", rental("DRESS", "active", R"(,"rental_price_cents":0)")),
            "ERR: Rental price must be greater than zero");
  EXPECT_EQ(call_text("create_rental_contract", rental("DRESS", "active", R"(,"deposit_amount_cents":-1)")),
            "ERR: Deposit cannot be negative");
  // A deposit of 0 is fine; the amount collected defaults to price + deposit.
  EXPECT_EQ(call_text("create_rental_contract", rental("DRESS", "active", R"(,"deposit_amount_cents":0)")), "1");
  EXPECT_EQ(call_text("create_rental_contract", rental("DRESS", "active", R"(,"amount_collected_cents":500)")), "2");
  EXPECT_EQ(scalar_int("SELECT amount_collected_cents FROM rental_contracts WHERE id = 1"), 2000);
  EXPECT_EQ(scalar_int("SELECT amount_collected_cents FROM rental_contracts WHERE id = 2"), 500);
  // No product behind the barcode: stored, nothing reserved.
  EXPECT_EQ(call_text("create_rental_contract", rental("NOPE", "active")), "3");
  // A variant that does not exist: refused by its key, nothing stored or reserved.
  EXPECT_EQ(call_text("create_rental_contract", rental("DRESS", "active", R"(,"variant_id":999)")),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rental_contracts"), 3);
  EXPECT_EQ(product_reserved("DRESS"), 2);

  const auto got = call_text("get_rental_contract", R"({"id":1})");
  EXPECT_EQ(got.substr(0, got.find(",\"created_at\"")),
            R"({"id":1,"customer_id":null,"product_barcode":"DRESS","variant_id":null,"size_label":null,)"
            R"("deposit_amount_cents":0,"rental_price_cents":2000,"rented_at":"2026-03-01T09:00:00+01:00",)"
            R"("due_at":"2026-03-05","returned_at":null,"late_fee_cents":null,"id_hold_type":null,)"
            R"("id_hold_number":null,"condition_out_notes":null,"condition_in_notes":null,"alteration_notes":null,)"
            R"("status":"active","damage_deduction_cents":0,"refund_cents":0,"balance_due_cents":0,)"
            R"("amount_collected_cents":2000,"payment_method":null,"checkout_sale_id":null,)"
            R"("deposit_hold_type":"cash","deposit_hold_notes":null,"image_url":null)");
  EXPECT_EQ(call_text("get_rental_contract", R"({"id":99})"), "null");
  EXPECT_EQ(call_text("list_rental_contracts", R"({"statusFilter":""})"), "[]");
  EXPECT_EQ(call_text("create_rental_contract", R"({"rental":{"product_barcode":"X","rented_at":"a","due_at":"b",)"
                                                R"("deposit_amount_cents":0,"rental_price_cents":1}})"),
            "ERR: invalid args `rental` for command `create_rental_contract`: missing field `status`");
}

TEST_F(RentalContractsTest, ReturnAndLossWriteTheSettlement) {
  add_product("COAT", 2);
  ASSERT_EQ(call_text("create_rental_contract", rental("COAT", "active")), "1");
  EXPECT_EQ(call_text("mark_rental_returned",
                      R"({"id":1,"conditionInNotes":"torn sleeve","lateFeeCents":300,"damageDeductionCents":-5,)"
                      R"("refundCents":4700,"balanceDueCents":7,"returnedAt":"2026-03-02"})"),
            "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rental_contracts WHERE status='returned' AND returned_at='2026-03-02' AND "
                       "condition_in_notes='torn sleeve' AND late_fee_cents=300 AND damage_deduction_cents=-5 AND "
                       "refund_cents=4700 AND balance_due_cents=7"),
            1);
  EXPECT_EQ(call_text("mark_rental_returned",
                      R"({"id":42,"lateFeeCents":0,"damageDeductionCents":0,"refundCents":0,"balanceDueCents":0,)"
                      R"("returnedAt":"x"})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(call_text("mark_rental_lost", R"({"id":42})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_rental_contract", R"({"id":42})"), "ERR: Rental contract not found");

  ASSERT_EQ(call_text("create_rental_contract", rental("COAT", "active", R"(,"refund_cents":10)")), "2");
  EXPECT_EQ(call_text("mark_rental_lost", R"({"id":2})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rental_contracts WHERE id=2 AND status='lost' AND "
                       "damage_deduction_cents=5000 AND refund_cents=0 AND balance_due_cents=0"),
            1);
  EXPECT_EQ(product_stock("COAT"), 1);
  EXPECT_EQ(product_reserved("COAT"), 0);
}

TEST_F(RentalContractsTest, UpdateMovesTheUnitOnlyForAnOpenContractWhoseItemChanged) {
  add_product("GOWN", 0);
  const auto a = add_variant("GOWN", 2);
  const auto b = add_variant("GOWN", 1);
  const auto va = ",\"variant_id\":" + std::to_string(a);
  const auto vb = ",\"variant_id\":" + std::to_string(b);
  ASSERT_EQ(call_text("create_rental_contract", rental("GOWN", "active", va)), "1");
  // Notes only: the counters stay; the amount collected is written as given.
  EXPECT_EQ(call_text("update_rental_contract",
                      rental("GOWN", "active", va + R"(,"id":1,"alteration_notes":"hem","amount_collected_cents":0)")),
            "null");
  EXPECT_EQ(variant_reserved(a), 1);
  EXPECT_EQ(scalar_int("SELECT amount_collected_cents FROM rental_contracts WHERE alteration_notes='hem'"), 0);
  // A to B: B checked and reserved, A released.
  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN", "active", vb + R"(,"id":1)")), "null");
  EXPECT_EQ(variant_reserved(a), 0);
  EXPECT_EQ(variant_reserved(b), 1);
  // Same variant, other barcode: counts as a change, and B's only unit is its own.
  add_product("GOWN2", 5);
  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN2", "active", vb + R"(,"id":1)")),
            "ERR: This size is already rented out — no stock available");
  EXPECT_EQ(variant_reserved(b), 1);
  // Once returned, moving it changes no counter.
  ASSERT_EQ(call_text("mark_rental_returned", R"({"id":1,"lateFeeCents":0,"damageDeductionCents":0,"refundCents":0,)"
                                              R"("balanceDueCents":0,"returnedAt":"2026-03-01"})"),
            "null");
  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN", "active", va + R"(,"id":1)")), "null");
  EXPECT_EQ(variant_reserved(a), 0);
  EXPECT_EQ(variant_reserved(b), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rental_contracts WHERE status='returned'"), 1);

  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN", "active")), "ERR: Rental id is required");
  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN", "active", R"(,"id":7)")),
            "ERR: Rental contract not found");
  EXPECT_EQ(call_text("update_rental_contract", rental("GOWN", "active", R"(,"id":1,"rental_price_cents":0)")),
            "ERR: Rental price must be greater than zero");
}

TEST_F(RentalContractsTest, SweepReadsEachDueTimeAsAnInstant) {
  // Now is 2026-03-01 10:00:00.250 UTC, 11:00:00.250 in the shop.
  struct Due {
    const char* due_at;
    bool overdue;
  };
  const std::vector<Due> dues = {
      {"2026-03-01T10:59:00+01:00", true},  {"2026-03-01T11:30:00+01:00", false},
      {"2026-03-01T09:59:59Z", true},       {"2026-03-01T10:00:00.300Z", false},
      {"2026-03-01T05:00:00-04:00", true},  {"2026-03-01T10:30", true},
      {"2026-03-01 11:30:00", false},       {"2026-03-01", false},
      {"2026-02-28", true},                 {"soon", false},
      {"2026-02-30", false},                {"2026-03-01T10:00:00.200Z", true},
  };
  add_product("HAT", 100);
  for (const auto& d : dues) {
    ASSERT_NE(call_text("create_rental_contract",
                        rental("HAT", "active").replace(rental("HAT", "active").find("2026-03-05"), 10, d.due_at)),
              "")
        << d.due_at;
  }
  std::int64_t expected = 0;
  for (const auto& d : dues) expected += d.overdue ? 1 : 0;
  EXPECT_EQ(call_text("update_overdue_rental_statuses"), std::to_string(expected));
  for (std::size_t i = 0; i < dues.size(); ++i) {
    EXPECT_EQ(scalar_int("SELECT status = 'overdue' FROM rental_contracts WHERE id = " + std::to_string(i + 1)),
              dues[i].overdue ? 1 : 0)
        << dues[i].due_at;
  }
  EXPECT_EQ(call_text("update_overdue_rental_statuses"), "0");
  const auto listed = call_text("list_rental_contracts", R"({"statusFilter":"overdue"})");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '{'), expected);
}

TEST_F(RentalContractsTest, ArgumentsAreReadBeforeTheGuards) {
  add_product("TIE", 3);
  ASSERT_EQ(call_text("create_rental_contract", rental("TIE", "active")), "1");
  session_.clear();
  EXPECT_EQ(call_text("mark_rental_returned", R"({"id":1,"damageDeductionCents":0,"refundCents":0,)"
                                              R"("balanceDueCents":0,"returnedAt":"x"})"),
            "ERR: invalid args `lateFeeCents` for command `mark_rental_returned`: command mark_rental_returned "
            "missing required key lateFeeCents");
  EXPECT_EQ(call_text("list_rental_contracts"), "ERR: Authentication required");
  const auto clerk = sign_in("clerk", "cashier");
  set_override(clerk.id, "sales.create", true);
  set_override(clerk.id, "inventory.adjust", false);
  set_override(clerk.id, "sales.delete", false);
  EXPECT_EQ(call_text("create_rental_contract", rental("TIE", "active")), "2");
  EXPECT_EQ(call_text("mark_rental_lost", R"({"id":2})"), "ERR: Permission denied: inventory.adjust");
  EXPECT_EQ(call_text("delete_rental_contract", R"({"id":2})"), "ERR: Permission denied: sales.delete");
  EXPECT_EQ(denied_rows(), 2);
  EXPECT_EQ(product_reserved("TIE"), 2);
  EXPECT_EQ(call_text("update_overdue_rental_statuses"), "0");
}

}  // namespace
}  // namespace pos::test
