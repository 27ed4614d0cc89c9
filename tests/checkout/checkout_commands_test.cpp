// The checkout commands through the command handler, and whose sale a sale is.
#include <gtest/gtest.h>

#include "checkout_test_support.hpp"
#include "commands/guards.hpp"
#include "history/remote_approvals.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace pos::checkout {
namespace {

using test::CheckoutTest;

class CheckoutCommands : public CheckoutTest {};

std::string items_json(std::int64_t product_id, int quantity, double price) {
  return R"([{"sale_id":0,"product_id":)" + std::to_string(product_id) + R"(,"barcode":"A","product_name":"Tea",)" +
         R"("quantity":)" + std::to_string(quantity) + R"(,"unit_price":)" + std::to_string(price) +
         R"(,"subtotal":)" + std::to_string(price * quantity) + "}]";
}

TEST_F(CheckoutCommands, CreateSaleRecordsOneSalePerCallForTheSignedInCashier) {
  const auto product = insert_product("A", 500);
  const auto body = R"({"deviceId":"till-1","cashierId":999,"items":)" + items_json(product, 2, 5.0) + "}";
  EXPECT_EQ(call_text("create_sale", body), "ERR: Authentication required");

  const auto user = sign_in("Nadia", "cashier");
  const auto first = call_text("create_sale", body);
  const auto second = call_text("create_sale", body);
  EXPECT_NE(first, second);  // no request id: two calls, two sales
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales WHERE cashier_id = " + std::to_string(user.id)), 2);
  EXPECT_EQ(scalar_int("SELECT id FROM sales ORDER BY id LIMIT 1"), std::stoll(first));

  EXPECT_EQ(call_text("create_sale", R"({"deviceId":"till-1","items":[]})"),
            "ERR: Invalid parameter name: Sale must contain at least one item");
  EXPECT_EQ(call_text("create_sale", R"({"items":[]})").rfind("ERR: invalid args `deviceId` for command `create_sale`", 0),
            0u);
}

TEST_F(CheckoutCommands, CreateSaleNeedsTheCheckoutPermission) {
  const auto product = insert_product("A", 500);
  const auto user = sign_in("Karim", "cashier");
  set_override(user.id, "checkout", false);
  EXPECT_EQ(call_text("create_sale", R"({"deviceId":"till-1","items":)" + items_json(product, 1, 5.0) + "}"),
            "ERR: Permission denied: checkout");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(denied_rows(), 1);
}

// The checkout with payment, with window events and notifications recorded.
class CheckoutWithPayment : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The stock check after a sale may still run when the test ends: the
    // record it writes to is shared, not the fixture's.
    services_.emit_event = [rec = rec_](std::string_view name, std::string_view payload) {
      std::lock_guard lock(rec->mutex);
      rec->events.push_back(std::string(name) + " " + std::string(payload));
    };
    services_.dispatch_notification = [rec = rec_](std::string_view type, const json::Value& event) {
      std::lock_guard lock(rec->mutex);
      rec->notifications.push_back(std::string(type) + " " + json::json_value_to_text(event));
    };
    // The dispatcher keeps its own copy of the services: start it again.
    commands::CommandTable table;
    register_checkout_commands(table);
    start(std::move(table));
    product_ = insert_product("A", 1000, 100);
  }
  std::string body(const std::string& extra, int quantity = 1, double price = 10.0) {
    return R"({"deviceId":"till-1","items":)" + items_json(product_, quantity, price) + extra + "}";
  }
  void add_approval(const std::string& id, std::int64_t requester, std::int64_t amount, std::int64_t gross,
                    const std::string& context) {
    const auto hash = history::approval_payload_hash("large_discount", amount, gross, context);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', 'large_discount', " + std::to_string(requester) + ", 'x', " + std::to_string(amount) + ", " +
         std::to_string(gross) + ", '" + context + "', '" + hash +
         "', 'approved', '2026-03-01T09:00:00Z', '2026-03-01T11:00:00Z', '2026-03-01T09:00:00Z')");
  }
  std::string approval_status(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }

  struct Recorded {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::string> notifications;
  };
  std::shared_ptr<Recorded> rec_ = std::make_shared<Recorded>();
  std::mutex& mutex_ = rec_->mutex;
  std::vector<std::string>& events_ = rec_->events;
  std::vector<std::string>& notifications_ = rec_->notifications;
  std::int64_t product_ = 0;
};

TEST_F(CheckoutWithPayment, GuardsRunInOrderAndTheCashierIsTheSignedInUser) {
  const auto user = sign_in("Nadia", "cashier");
  for (const auto key : {"checkout.credit_payment", "checkout.gift_card_payment", "checkout.discount",
                         "checkout.price_override", "remote_approvals.request"})
    set_override(user.id, key, false);
  struct Case {
    std::string extra;
    std::string answer;
  };
  for (const auto& c : std::vector<Case>{
           {R"(,"paymentMethod":"  Store CREDIT ")", "ERR: Permission denied: checkout.credit_payment"},
           {R"(,"paymentMethod":"GiftCard")", "ERR: Permission denied: checkout.gift_card_payment"},
           {R"(,"appliedGiftCardAmount":1)", "ERR: Permission denied: checkout.gift_card_payment"},
           {R"(,"tradeInAmount":0.01)", "ERR: Permission denied: checkout.discount"},
           {R"(,"phoneExchangeDeal":{})", "ERR: Permission denied: checkout.discount"},
           {R"(,"discountAmount":1)",
            "ERR: Permission denied: enable the required Checkout price/discount permission or Telegram approvals "
            "for this employee."},
       })
    EXPECT_EQ(call_text("create_sale_with_payment", body(c.extra)), c.answer) << c.extra;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' AND details LIKE "
                       "'%checkout.price_override OR checkout.discount%'"),
            1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);

  // "card", a zero trade-in and a null deal need nothing more; a price
  // raised above the catalogue with an equal discount nets no reduction.
  const auto id = call_text("create_sale_with_payment",
                            body(R"(,"paymentMethod":"card","tradeInAmount":0,"phoneExchangeDeal":null,)"
                                 R"("cashierId":999)"));
  ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
  EXPECT_EQ(scalar_int("SELECT cashier_id FROM sales WHERE id = " + id), user.id);
  set_override(user.id, "checkout.discount", false);
  EXPECT_EQ(call_text("create_sale_with_payment", body(R"(,"discountAmount":5)", 1, 15.0)).rfind("ERR", 0),
            std::string::npos);
}

TEST_F(CheckoutWithPayment, RemoteApprovalIsClaimedAndConsumedWithTheSale) {
  const auto user = sign_in("Nadia", "cashier");
  set_override(user.id, "checkout.price_override", false);
  set_override(user.id, "remote_approvals.request", true);
  set_override(user.id, "remote_approvals.price_changes", true);
  const auto sold_at_8 = [&](const std::string& extra) {
    return call_text("create_sale_with_payment", body(R"(,"requestId":"r-1")" + extra, 1, 8.0));
  };
  EXPECT_EQ(sold_at_8(""), "ERR: REMOTE_APPROVAL_REQUIRED");
  add_approval("ap-199", user.id, 199, 1000, "r-1");
  EXPECT_EQ(sold_at_8(R"(,"approvalRequestId":"ap-199")"), "ERR: REMOTE_APPROVAL_INVALID");
  add_approval("ap-200", user.id, 200, 1000, "r-1");

  // A failed sale puts the approval back; the next attempt uses it.
  EXPECT_EQ(sold_at_8(R"(,"approvalRequestId":"ap-200","subtotal":7)"),
            "ERR: Invalid parameter name: Sale subtotal mismatch: expected 8, got 7");
  EXPECT_EQ(approval_status("ap-200"), "approved");
  const auto id = sold_at_8(R"(,"approvalRequestId":"ap-200")");
  ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
  EXPECT_EQ(approval_status("ap-200"), "consumed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed'"), 1);
  EXPECT_EQ(sold_at_8(R"(,"approvalRequestId":"ap-200")"), "ERR: REMOTE_APPROVAL_INVALID");
}

TEST_F(CheckoutWithPayment, PharmacistMustBeAuthorizedAndSignsTheSale) {
  const auto user = sign_in("Nadia", "cashier");
  set_override(user.id, "checkout.price_override", false);
  set_override(user.id, "remote_approvals.request", true);
  set_override(user.id, "remote_approvals.price_changes", true);
  add_approval("ap-1", user.id, 200, 1000, "till-1");
  exec("INSERT INTO pharmacists (id, full_name, license_number, pin_hash, user_id, require_code_each_time) VALUES "
       "(1, 'Other', 'LIC-1', 'h', NULL, 1), (2, 'Nadia', 'LIC-2', 'h', " + std::to_string(user.id) + ", 0), "
       "(3, 'Gone', 'LIC-3', 'h', NULL, 1)");
  exec("UPDATE pharmacists SET is_active = 0 WHERE id = 3");
  const auto sell = [&](const std::string& pharmacist) {
    return call_text("create_sale_with_payment",
                     body(R"(,"approvalRequestId":"ap-1","pharmacistLicenseNumber":"FAKE","pharmacistId":)" +
                              pharmacist,
                          1, 8.0));
  };
  EXPECT_EQ(sell("9"), "ERR: Invalid parameter name: Pharmacist not found");
  EXPECT_EQ(sell("3"), "ERR: Invalid parameter name: Pharmacist is inactive");
  EXPECT_EQ(sell("1"), "ERR: Invalid parameter name: Pharmacist authorization is missing");
  EXPECT_EQ(approval_status("ap-1"), "approved");  // each refusal put the claim back
  // Linked to the cashier's own account and needing no code each time.
  const auto id = sell("2");
  ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
  EXPECT_EQ(text_value("SELECT pharmacist_license_number FROM sales WHERE id = " + id), "LIC-2");
  EXPECT_EQ(approval_status("ap-1"), "consumed");
}

TEST_F(CheckoutWithPayment, NotificationsEventsAndRepeats) {
  sign_in("Nadia", "admin");
  exec("INSERT INTO phone_registrations (id, imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id, product_barcode) VALUES (5, '356938035643809', '2026-01-01', 'S', "
       "'0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', 'A')");
  const auto phone_line = R"([{"sale_id":0,"product_id":)" + std::to_string(product_) +
                          R"(,"barcode":"A","product_name":"Tea","quantity":4,"unit_price":10,"subtotal":40,)"
                          R"("phone_registration_id":5}])";
  const auto request = R"({"deviceId":"installment-plan","requestId":"r-9","discountAmount":10,"items":)" +
                       phone_line + "}";
  const auto id = call_text("create_sale_with_payment", request);
  ASSERT_EQ(id.rfind("ERR", 0), std::string::npos) << id;
  EXPECT_EQ(call_text("create_sale_with_payment", request), id);
  std::lock_guard lock(mutex_);
  EXPECT_EQ(events_, (std::vector<std::string>{"phone_register_changed {\"sale_id\":" + id + "}",
                                               "phone_register_changed {\"sale_id\":" + id + "}"}));
  ASSERT_EQ(notifications_.size(), 4u);
  EXPECT_EQ(notifications_[0],
            "sale.completed {\"cashier\":\"Nadia\",\"currency\":\"DZD\",\"items_count\":4,\"lines\":[{"
            "\"product_name\":\"Tea\",\"quantity\":4,\"unit_price\":10.0}],\"payment_method\":\"installment\","
            "\"sale_id\":" + id + ",\"total\":30.0}");
  EXPECT_EQ(notifications_[1], "sale.large_discount {\"cashier\":\"Nadia\",\"currency\":\"DZD\","
                               "\"discount_amount\":10.0,\"discount_percent\":25.0,\"sale_id\":" + id +
                                   ",\"total_after\":30.0,\"total_before\":40.0}");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 1);
}

TEST_F(CheckoutWithPayment, LargeDiscountThresholds) {
  sign_in("Nadia", "admin");
  const auto large_discounts = [&] {
    std::lock_guard lock(mutex_);
    return std::count_if(notifications_.begin(), notifications_.end(),
                         [](const std::string& n) { return n.rfind("sale.large_discount", 0) == 0; });
  };
  const auto sell = [&] {
    EXPECT_EQ(call_text("create_sale_with_payment", body(R"(,"discountAmount":5)", 4, 10.0)).rfind("ERR", 0),
              std::string::npos);
  };
  sell();  // 12.5 % under the default 20 %
  EXPECT_EQ(large_discounts(), 0);
  exec("INSERT OR REPLACE INTO settings (key, value) VALUES ('notif_large_discount_threshold_amount', '5')");
  sell();
  EXPECT_EQ(large_discounts(), 1);
  exec("UPDATE settings SET value = ' 5' WHERE key = 'notif_large_discount_threshold_amount'");
  sell();
  EXPECT_EQ(large_discounts(), 1);
}

TEST_F(CheckoutWithPayment, StockLeftLowOrOutIsReportedAfterTheSale) {
  sign_in("Nadia", "cashier");
  exec("UPDATE products SET stock_quantity = 2, min_stock = 1 WHERE id = " + std::to_string(product_));
  const auto stock_notices = [&] {
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const auto& n : notifications_)
      if (n.rfind("stock.", 0) == 0) found.push_back(n);
    return found;
  };
  const auto sell_and_wait = [&](int quantity, std::size_t notices) {
    ASSERT_EQ(call_text("create_sale_with_payment", body("", quantity)).rfind("ERR", 0), std::string::npos);
    for (int i = 0; i < 500 && stock_notices().size() < notices; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  // Each check is awaited before the next sale, so it reads its own sale's stock.
  sell_and_wait(1, 1);
  sell_and_wait(1, 2);
  EXPECT_EQ(stock_notices(),
            (std::vector<std::string>{R"(stock.low {"barcode":"A","min_stock":1,"product":"Product A","remaining":1})",
                                      R"(stock.out {"barcode":"A","product":"Product A"})"}));
}

TEST_F(CheckoutCommands, SaleBelongsOnlyToItsOwnCashier) {
  exec("INSERT INTO users (id, name, role) VALUES (7, 'Seven', 'cashier'), (8, 'Eight', 'cashier')");
  exec("INSERT INTO sales (id, device_id, total_amount, items_count, cashier_id) VALUES (42, 'till', 1, 1, 7)");
  exec("INSERT INTO sales (id, device_id, total_amount, items_count, cashier_id) VALUES (44, 'till', 1, 1, NULL)");
  struct Case {
    std::int64_t sale, user;
    bool belongs;
  };
  for (const auto& c : {Case{42, 7, true}, Case{42, 8, false}, Case{43, 7, false}, Case{44, 7, false},
                        Case{44, 0, false}}) {
    const auto answer = commands::sale_belongs_to_cashier(*db_, c.sale, c.user);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, c.belongs) << c.sale << "/" << c.user;
  }
}

}  // namespace
}  // namespace pos::checkout
