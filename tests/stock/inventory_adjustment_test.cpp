// "add_inventory_adjustment" and "get_all_inventory_adjustments" through the
// command handler over a real store database.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "history/remote_approvals.hpp"
#include "stock/adjustment_test_support.hpp"

namespace pos::stock {
namespace {

class InventoryAdjustment : public test::AdjustmentTest {
 protected:
  // The caller's cost and name are deliberately wrong: neither may reach the row.
  std::string adjust(const std::string& barcode, std::int64_t before, std::int64_t change, std::int64_t after,
                     const std::string& extra = "") {
    return call_text("add_inventory_adjustment",
                     R"({"adjustmentId":"adj-1","barcode":")" + barcode + R"(","productName":"Name of )" + barcode +
                         R"(","reason":"damaged","reasonDetails":" dropped ","quantityBefore":)" +
                         std::to_string(before) + R"(,"quantityChange":)" + std::to_string(change) +
                         R"(,"quantityAfter":)" + std::to_string(after) +
                         R"(,"costImpact":123.45,"adjustedBy":"Mallory","batchId":"B-7")" + extra + "}");
  }
  std::int64_t stock_of(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
  std::int64_t rows() { return scalar_int("SELECT COUNT(*) FROM inventory_adjustments"); }
};

TEST_F(InventoryAdjustment, AppliesTheCountByCompareAndSetWithTheComputedCostAndTheSessionUser) {
  insert_product("A1", "Olive oil", 500, 10, 333);
  const auto omar = sign_in("Omar", "admin");

  const auto id = adjust("A1", 10, -3, 7);
  ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
  EXPECT_EQ(stock_of("A1"), 7);
  EXPECT_EQ(text_value("SELECT adjustment_id || '|' || product_name || '|' || reason || '|' || reason_details || '|' "
                       "|| quantity_before || '|' || quantity_change || '|' || quantity_after || '|' || cost_impact || "
                       "'|' || cost_impact_cents || '|' || adjusted_by || '|' || approved_by || '|' || batch_id || "
                       "'|' || adjusted_by_user_id FROM inventory_adjustments WHERE id = " + id),
            "adj-1|Name of A1|damaged| dropped |10|-3|7|-9.99|-999|Omar||B-7|" + std::to_string(omar.id));

  // A second adjustment prepared from the same count of 10 meets 7.
  EXPECT_EQ(adjust("A1", 10, -2, 8),
            "ERR: Invalid parameter name: Stock changed for 'Name of A1' before adjustment could be applied "
            "(expected 10, found 7)");
  // A change of zero still matches its row and costs nothing; a gain costs positive.
  EXPECT_EQ(adjust("A1", 7, 0, 7).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(adjust("A1", 7, 5, 12).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(stock_of("A1"), 12);
  EXPECT_EQ(text_value("SELECT group_concat(cost_impact_cents, ',') FROM (SELECT cost_impact_cents FROM "
                       "inventory_adjustments ORDER BY id)"),
            "-999,0,1665");

  const std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t, std::string>> refusals = {
      {"A1", 12, 3, 16, "Invalid parameter name: Inventory adjustment quantities are inconsistent"},
      {"A1", 12, -13, -1, "Invalid parameter name: Resulting stock quantity cannot be negative"},
      {"A1", -9223372036854775807LL, 9223372036854775807LL, 10,
       "Invalid parameter name: Inventory adjustment quantities are inconsistent"},
      {"NOPE", 0, 1, 1, "Query returned no rows"},
  };
  for (const auto& [barcode, before, change, after, text] : refusals)
    EXPECT_EQ(adjust(barcode, before, change, after), "ERR: " + text) << before << " " << change << " " << after;
  EXPECT_EQ(stock_of("A1"), 12);
  EXPECT_EQ(rows(), 3);
}

TEST_F(InventoryAdjustment, ListsPagesNewestFirstWithTheCentsRuleAndSurvivesOldNullColumns) {
  exec(R"(INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, reason_details,
            quantity_before, quantity_change, quantity_after, cost_impact, cost_impact_cents, adjusted_by,
            approved_by, batch_id, created_at) VALUES
          ('old', 'A1', 'Oil', 'imported', '', 1, 2, 3, 12.5, 0, 'Ali', 'Ali', '', '2024-01-01 08:00:00'),
          ('mid', 'A1', 'Oil', 'damaged', NULL, 3, -1, 2, -3.99, -399, NULL, '', NULL, '2024-02-01 08:00:00'),
          ('new', 'A1', 'Oil', 'found', 'shelf', 2, 1, 3, 0, 0, 'Sara', '', 'B', '2024-03-01 08:00:00'))");
  const auto list = [&](int limit, int offset) {
    return call_text("get_all_inventory_adjustments",
                     R"({"limit":)" + std::to_string(limit) + R"(,"offset":)" + std::to_string(offset) + "}");
  };
  EXPECT_EQ(list(1, 0), "ERR: Authentication required");
  const auto cashier = sign_in("Lina", "cashier");
  set_override(cashier.id, "inventory", false);
  EXPECT_EQ(list(1, 0), "ERR: Permission denied: inventory");
  set_override(cashier.id, "inventory", true);

  EXPECT_EQ(list(-1, 1),
            R"([{"adjusted_by":null,"adjustment_id":"mid","approved_by":"","barcode":"A1","batch_id":null,)"
            R"("cost_impact":-3.99,"created_at":"2024-02-01 08:00:00","id":2,"product_name":"Oil",)"
            R"("quantity_after":2,"quantity_before":3,"quantity_change":-1,"reason":"damaged","reason_details":null},)"
            R"({"adjusted_by":"Ali","adjustment_id":"old","approved_by":"Ali","barcode":"A1","batch_id":"",)"
            R"("cost_impact":12.5,"created_at":"2024-01-01 08:00:00","id":1,"product_name":"Oil",)"
            R"("quantity_after":3,"quantity_before":1,"quantity_change":2,"reason":"imported","reason_details":""}])");
  EXPECT_EQ(list(1, 0).find(R"("adjustment_id":"new")") != std::string::npos, true);
  EXPECT_EQ(list(10, 3), "[]");
  EXPECT_EQ(call_text("get_all_inventory_adjustments", R"({"limit":1})"),
            "ERR: invalid args `offset` for command `get_all_inventory_adjustments`: command "
            "get_all_inventory_adjustments missing required key offset");
}

TEST_F(InventoryAdjustment, NeedsTheAdjustPermissionAfterReadingEveryArgument) {
  insert_product("A1", "Olive oil", 500, 10, 333);
  EXPECT_EQ(adjust("A1", 10, -1, 9), "ERR: Authentication required");
  const auto lina = sign_in("Lina", "cashier");
  set_override(lina.id, "inventory.adjust", false);
  EXPECT_EQ(adjust("A1", 10, -1, 9), "ERR: Permission denied: inventory.adjust");
  EXPECT_EQ(denied_rows(), 1);
  // A mistyped argument is refused before the guard, even one that is ignored.
  EXPECT_EQ(call_text("add_inventory_adjustment",
                      R"({"adjustmentId":"a","barcode":"A1","productName":"n","reason":"r","reasonDetails":"",)"
                      R"("quantityBefore":10,"quantityChange":-1,"quantityAfter":9,"costImpact":"x",)"
                      R"("adjustedBy":"","batchId":""})")
                .rfind("ERR: invalid args `costImpact` for command `add_inventory_adjustment`", 0),
            0u);
  EXPECT_EQ(denied_rows(), 1);
  EXPECT_EQ(stock_of("A1"), 10);
}

// A cashier whose stock reductions the owner approves from three units on.
class InventoryAdjustmentApproval : public InventoryAdjustment {
 protected:
  void SetUp() override {
    InventoryAdjustment::SetUp();
    insert_product("A1", "Olive oil", 500, 10, 250);
    insert_product("FREE", "Sample", 0, 10);
    user_ = sign_in("Karim", "cashier");
    for (const auto& key : {"inventory.adjust", "remote_approvals.request", "remote_approvals.stock_reductions"})
      set_override(user_.id, key, true);
    exec("UPDATE remote_approval_policies SET enabled = 1, min_quantity = 3 WHERE action = 'stock_reduction'");
  }
  void add_approval(const std::string& id, const std::string& payload, std::int64_t value) {
    const std::int64_t amount = value < 1 ? 1 : value;
    const auto hash = history::approval_payload_hash("stock_reduction", amount, value, payload);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', 'stock_reduction', " + std::to_string(user_.id) + ", 'Karim', " + std::to_string(amount) + ", " +
         std::to_string(value) + ", '" + payload + "', '" + hash +
         "', 'approved', '2026-03-01T09:00:00Z', '2026-03-01T11:00:00Z', '2026-03-01T09:00:00Z')");
  }
  std::string status(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }
  static std::string with(const std::string& id) { return R"(,"approvalRequestId":")" + id + "\""; }
  commands::SessionUser user_;
};

TEST_F(InventoryAdjustmentApproval, AReductionOverThePolicyNeedsAMatchingApprovalConsumedWithTheAdjustment) {
  // Below the policy's quantity, and any gain, need no approval.
  EXPECT_EQ(adjust("A1", 10, -2, 8).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(adjust("A1", 8, 4, 12).rfind("ERR", 0), std::string::npos);

  EXPECT_EQ(adjust("A1", 12, -3, 9), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(adjust("A1", 12, -3, 9, with("  ")), "ERR: REMOTE_APPROVAL_REQUIRED");
  add_approval("other-count", "A1:12:-4:8:1000", 1000);
  EXPECT_EQ(adjust("A1", 12, -3, 9, with("other-count")), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(status("other-count"), "approved");

  // Quantities that can never apply are refused before the approval is claimed.
  add_approval("ok", "A1:12:-3:9:750", 750);
  EXPECT_EQ(adjust("A1", 12, -3, 8, with("ok")),
            "ERR: Invalid parameter name: Inventory adjustment quantities are inconsistent");
  EXPECT_EQ(status("ok"), "approved");

  EXPECT_EQ(adjust("A1", 12, -3, 9, with("ok")).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(status("ok"), "consumed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed'"), 1);
  EXPECT_EQ(stock_of("A1"), 9);
  // One approval, one adjustment.
  exec("UPDATE products SET stock_quantity = 12 WHERE barcode = 'A1'");
  EXPECT_EQ(adjust("A1", 12, -3, 9, with("ok")), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(rows(), 3);
}

TEST_F(InventoryAdjustmentApproval, AFailedWriteCancelsItsApprovalAndAFreeProductStillAsksForOne) {
  // Claimed against a count of 12 that another till has already moved.
  add_approval("stale", "A1:12:-3:9:750", 750);
  EXPECT_EQ(adjust("A1", 12, -3, 9, with("stale")),
            "ERR: Invalid parameter name: Stock changed for 'Name of A1' before adjustment could be applied "
            "(expected 12, found 10)");
  EXPECT_EQ(status("stale"), "cancelled");
  EXPECT_EQ(stock_of("A1"), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed'"), 0);

  // No cost: the approval is for 1 cent and a value of 0, and the row costs nothing.
  add_approval("free", "FREE:10:-4:6:0", 0);
  EXPECT_EQ(adjust("FREE", 10, -4, 6), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(adjust("FREE", 10, -4, 6, with("free")).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(status("free"), "consumed");
  EXPECT_EQ(scalar_int("SELECT cost_impact_cents FROM inventory_adjustments WHERE barcode = 'FREE'"), 0);
  EXPECT_EQ(rows(), 1);
}

TEST_F(InventoryAdjustmentApproval, TheValueThresholdAndTheAdministratorFollowThePolicy) {
  exec("UPDATE remote_approval_policies SET min_quantity = 0, min_value_cents = 1000 "
       "WHERE action = 'stock_reduction'");
  EXPECT_EQ(adjust("A1", 10, -3, 7).rfind("ERR", 0), std::string::npos);  // 750 cents
  EXPECT_EQ(adjust("A1", 7, -4, 3), "ERR: REMOTE_APPROVAL_REQUIRED");     // 1000 cents
  sign_in("Omar", "admin");
  EXPECT_EQ(adjust("A1", 7, -4, 3).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(stock_of("A1"), 3);
}

TEST_F(InventoryAdjustment, AHandsetCountStaysWhatThePhoneRegisterCanStandBehind) {
  insert_product("IMEI-1", "Phone in stock", 100000, 1, 80000);
  insert_product("IMEI-2", "Phone sold", 100000, 0, 80000);
  sign_in("Omar", "admin");
  exec(R"(INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model,
            connection_type, source_device_id, product_barcode) VALUES
          ('356938035643809', '2026-01-01', 'S', '0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', 'IMEI-1'),
          ('356938035643817', '2026-01-01', 'S', '0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', 'IMEI-2'))");
  exec("INSERT INTO phone_acquisition_cycles (phone_registration_id, cycle_number, status) VALUES "
       "(1, 1, 'in_stock'), (2, 1, 'sold')");

  const std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::string>> refusals = {
      {"IMEI-1", 1, 1,
       "'IMEI-1' is a registered handset: one IMEI identifies exactly one physical device, so its on-hand quantity "
       "can only be 0 or 1 (asked for 2). Register the other units as their own handsets in the phone register."},
      {"IMEI-1", 1, -1,
       "'IMEI-1' is a registered handset the phone register still holds. Taking it off the shelf is a lifecycle "
       "event, not a count change: sell it in checkout, or write it off / flag it in the phone register so custody "
       "history and stock stay in agreement."},
      {"IMEI-2", 0, 1,
       "'IMEI-2' is a registered handset the phone register recorded as sold. Counting it back onto the shelf would "
       "detach it from that sale: record a return, or re-acquire it in the phone register, so the chain of custody "
       "explains why it is here again."},
  };
  for (const auto& [barcode, before, change, text] : refusals)
    EXPECT_EQ(adjust(barcode, before, change, before + change), "ERR: " + text) << barcode << " " << change;
  EXPECT_EQ(stock_of("IMEI-1"), 1);
  EXPECT_EQ(stock_of("IMEI-2"), 0);
  EXPECT_EQ(rows(), 0);
  // A count the register agrees with goes through.
  EXPECT_EQ(adjust("IMEI-1", 1, 0, 1).rfind("ERR", 0), std::string::npos);
}

}  // namespace
}  // namespace pos::stock
