// Returns: the record and its two enumerations, the commands that record,
// edit, delete and list returns, the refund approval, and what the scanner
// and terminal clients are sent.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "history/remote_approvals.hpp"
#include "returns_test_support.hpp"
#include "sales/return_records.hpp"
#include "sales/ws_messages.hpp"

namespace pos::sales {
namespace {

using test::ReturnsTest;

Result<ProductReturn> read_return(std::string_view text) {
  auto value = json::parse_json_value_text(text);
  if (!value) return std::unexpected(value.error());
  return json::from_value<ProductReturn>(*value);
}

TEST(ReturnRecord, ReadsOnlyTheJsonNamesAndNamesWhatIsMissing) {
  constexpr std::string_view kBase = R"("product_barcode":"B","product_name":"N","quantity":2)";
  struct Case {
    std::string text;
    std::string failure;  // empty: reads
  };
  const Case cases[] = {
      {"{}", "missing field `product_barcode`"},
      {"{" + std::string(kBase) + R"(,"status":"Pending"})", "missing field `reason`"},
      {"{" + std::string(kBase) + R"(,"reason":"Other"})", "missing field `status`"},
      {"{" + std::string(kBase) + R"(,"reason":"Other","status":"Done"})",
       "unknown variant `Done`, expected one of `Pending`, `InProgress`, `Completed`, `Rejected`"},
      {"{" + std::string(kBase) + R"(,"reason":"DEFECTIVE","status":"Pending"})",
       "unknown variant `DEFECTIVE`, expected one of `Defective`, `WrongItem`, `WrongSize`, `WrongColor`, "
       "`NotAsDescribed`, `Damaged`, `QualityIssue`, `Expired`, `Other`"},
      {"{" + std::string(kBase) + R"(,"reason":"Other","status":"IN_PROGRESS"})",
       "unknown variant `IN_PROGRESS`, expected one of `Pending`, `InProgress`, `Completed`, `Rejected`"},
      {R"({"product_barcode":"B","product_name":"N","quantity":2.0,"reason":"Other","status":"Pending"})",
       "invalid type"},
      {"{" + std::string(kBase) + R"(,"reason":"Other","status":"Pending","customer_id":42})", "invalid type"},
      {"{" + std::string(kBase) + R"(,"reason":"WrongSize","status":{"Completed":null},"refund_amount":12})", ""},
  };
  for (const auto& c : cases) {
    const auto read = read_return(c.text);
    if (c.failure.empty()) {
      ASSERT_TRUE(read) << c.text << ": " << read.error().message;
      EXPECT_EQ(read->reason, ReturnReason::WrongSize);
      EXPECT_EQ(read->status, ReturnStatus::Completed);
      EXPECT_EQ(read->refund_amount, 12.0);
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message.rfind(c.failure, 0), 0u) << c.text << " gave " << read.error().message;
    }
  }
  // The array form: thirteen positions are needed, the last five default to none.
  const auto array = read_return(R"([null,"B","N",null,null,3,"Expired",null,"Rejected",null,null,null,null])");
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(array->quantity, 3);
  EXPECT_FALSE(array->customer_id);

  // Written back: all eighteen keys, JSON names, nulls for what is absent.
  ProductReturn r{
      .id = 7, .product_barcode = "B", .product_name = "N", .quantity = 1, .reason = ReturnReason::WrongColor};
  EXPECT_EQ(json::to_text(r),
            R"({"id":7,"product_barcode":"B","product_name":"N","supplier_id":null,"supplier_name":null,"quantity":1,)"
            R"("reason":"WrongColor","reason_details":null,"status":"Pending","refund_amount":null,"created_at":null,)"
            R"("updated_at":null,"completed_at":null,"imei":null,"serial_number":null,"original_sale_id":null,)"
            R"("customer_id":null,"customer_name":null})");
}

TEST(ReturnRecord, StoredTextsReadInEitherFormAndFallBack) {
  const std::pair<std::string_view, ReturnReason> reasons[] = {
      {"DEFECTIVE", ReturnReason::Defective}, {"Defective", ReturnReason::Defective},
      {"defective", ReturnReason::Other},     {"Broken", ReturnReason::Other},
      {"NOT_AS_DESCRIBED", ReturnReason::NotAsDescribed}, {"WrongItem", ReturnReason::WrongItem},
  };
  for (const auto& [text, reason] : reasons) EXPECT_EQ(parse_return_reason(text), reason) << text;
  const std::pair<std::string_view, ReturnStatus> statuses[] = {
      {"IN_PROGRESS", ReturnStatus::InProgress}, {"InProgress", ReturnStatus::InProgress},
      {"Completed", ReturnStatus::Completed},    {"COMPLETED", ReturnStatus::Completed},
      {"completed", ReturnStatus::Pending},      {"COMPLETE", ReturnStatus::Pending},
      {"", ReturnStatus::Pending},               {"REJECTED", ReturnStatus::Rejected},
  };
  for (const auto& [text, status] : statuses) EXPECT_EQ(parse_return_status(text), status) << text;
  EXPECT_FALSE(parse_exact_return_status("completed"));
  EXPECT_EQ(parse_exact_return_status("IN_PROGRESS"), ReturnStatus::InProgress);
}

TEST_F(ReturnsTest, AddedReturnsAreStoredInTheTableFormAndListedBackNewestFirst) {
  EXPECT_EQ(call_text("add_return", ret("B1", 1)), "ERR: Authentication required");
  sign_in("Amal", "admin");
  exec("INSERT INTO customers (customer_id, name) VALUES ('C-1', 'Yasmine'), ('C-2', 'Omar')");
  insert_product("B3", 5);
  const auto sale = insert_sale_line("B3");
  exec("UPDATE sales SET customer_id = 'C-2' WHERE id = " + std::to_string(sale));

  // (a repeated key keeps its last value: this one is Defective)
  const auto first =
      add_return(ret("B1", 2, R"(,"reason":"Defective","refund_amount":12.345,"customer_id":"  C-1  ")"));
  const auto second = add_return(ret("B2", 1, R"(,"customer_id":"   ")"));
  const auto third = add_return(ret("B3", 1, R"(,"original_sale_id":)" + std::to_string(sale)));
  // Stored: upper-case reason and status, both refund columns, trimmed customer.
  EXPECT_EQ(text_value("SELECT reason || '|' || status || '|' || refund_amount || '|' || refund_amount_cents || '|' || "
                       "customer_id FROM returns WHERE id = " + std::to_string(first)),
            "DEFECTIVE|PENDING|12.345|1235|C-1");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM returns WHERE id = " + std::to_string(second) +
                       " AND refund_amount IS NULL AND refund_amount_cents IS NULL AND customer_id IS NULL"),
            1);

  exec("UPDATE returns SET created_at = '2026-01-0' || id || ' 10:00:00'");
  auto listed = call("get_all_returns");
  ASSERT_TRUE(listed.result && *listed.result);
  const auto& list = (*listed.result)->as_array();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].get("id")->as_int(), third);
  // (the value tree keeps its keys in byte order)
  EXPECT_EQ(json::json_value_to_text(list[0]),
            R"({"completed_at":null,"created_at":"2026-01-03 10:00:00","customer_id":"C-2","customer_name":"Omar",)"
            R"("id":3,"imei":null,"original_sale_id":1,"product_barcode":"B3","product_name":"Item B3","quantity":1,)"
            R"("reason":"Damaged","reason_details":null,"refund_amount":null,"serial_number":null,"status":"Pending",)"
            R"("supplier_id":null,"supplier_name":null,"updated_at":)" +
                json::json_value_to_text(*list[0].get("updated_at")) + "}");
  EXPECT_EQ(json::json_value_to_text(*list[2].get("refund_amount")), "12.35");
  EXPECT_EQ(list[2].get("reason")->as_string(), "Defective");
  EXPECT_EQ(list[2].get("customer_name")->as_string(), "Yasmine");
}

TEST_F(ReturnsTest, NewReturnsStartPendingWithSoundAmountsAndNeedTheAddKey) {
  const auto cashier = sign_in("Karim", "cashier");
  const std::pair<std::string, std::string> refused[] = {
      {ret("B", 1, R"(,"status":"Completed")"), "ERR: Invalid parameter name: A new return must start as Pending"},
      {ret("B", 0), "ERR: Invalid parameter name: Return quantity must be at least 1"},
      {ret("B", 1, R"(,"refund_amount":-1)"), "ERR: Invalid parameter name: Refund amount cannot be negative"},
      {R"({"ret":{"product_barcode":"B"}})",
       "ERR: invalid args `ret` for command `add_return`: missing field `product_name`"},
  };
  for (const auto& [body, answer] : refused) EXPECT_EQ(call_text("add_return", body), answer) << body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM returns"), 0);

  set_override(cashier.id, "returns.add", false);
  EXPECT_EQ(call_text("add_return", ret("B", 1)), "ERR: Permission denied: returns.add");
  EXPECT_EQ(denied_rows(), 1);
}

TEST_F(ReturnsTest, EditsRewriteTheRowButNeverItsStatus) {
  sign_in("Amal", "admin");
  const auto id = add_return(ret("B1", 1));
  const auto edit = [&](const std::string& more) {
    return call_text("update_return",
                     R"({"ret":{"id":)" + std::to_string(id) +
                         R"(,"product_barcode":"B9","product_name":"Nine","quantity":4,"reason":"Expired")" + more +
                         "}}");
  };
  EXPECT_EQ(edit(R"(,"status":"Pending","refund_amount":2.5,"customer_id":" C-7 ")"), "null");
  EXPECT_EQ(text_value("SELECT product_barcode || '|' || quantity || '|' || reason || '|' || status || '|' || "
                       "refund_amount_cents || '|' || customer_id FROM returns"),
            "B9|4|EXPIRED|PENDING|250|C-7");
  EXPECT_EQ(edit(R"(,"status":"Completed")"),
            "ERR: Invalid parameter name: A return's status changes only through its status update");
  EXPECT_EQ(text_value("SELECT status FROM returns"), "PENDING");

  EXPECT_EQ(call_text("update_return", ret("B1", 1)), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("update_return", R"({"ret":{"id":999,"product_barcode":"B","product_name":"N","quantity":1,)"
                                       R"("reason":"Other","status":"Pending"}})"),
            "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_return", R"({"id":999})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_return", R"({"id":)" + std::to_string(id) + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM returns"), 0);

  sign_in("Karim", "cashier");
  EXPECT_EQ(call_text("delete_return", R"({"id":1})"), "ERR: Permission denied: returns.delete");
  EXPECT_EQ(call_text("update_return", R"({"ret":{"id":1,"product_barcode":"B","product_name":"N","quantity":1,)"
                                       R"("reason":"Other","status":"Pending"}})"),
            "ERR: Permission denied: returns.edit");
}

TEST_F(ReturnsTest, ReturnsByReasonGroupTheStoredTextsWithinTheBounds) {
  sign_in("Amal", "admin");
  EXPECT_EQ(call_text("get_returns_by_reason"), "[]");
  exec("INSERT INTO returns (product_barcode, product_name, reason, refund_amount, refund_amount_cents, created_at) "
       "VALUES ('A', 'A', 'DAMAGED', 10.0, 1000, '2026-01-05 10:00:00'), ('A', 'A', 'DAMAGED', NULL, NULL, "
       "'2026-01-06 10:00:00'), ('A', 'A', 'DAMAGED', 2.5, NULL, '2026-01-07 10:00:00'), "
       "('A', 'A', 'Damaged', 1.0, 100, '2026-01-07 10:00:00'), "
       "('A', 'A', 'EXPIRED', 3.0, 300, '2026-02-01 00:00:00'), "
       "('A', 'A', 'EXPIRED', NULL, 50, '2026-02-02 00:00:00')");
  EXPECT_EQ(call_text("get_returns_by_reason"),
            R"([{"count":3,"reason":"DAMAGED","total_refund_cents":1250},)"
            R"({"count":2,"reason":"EXPIRED","total_refund_cents":350},)"
            R"({"count":1,"reason":"Damaged","total_refund_cents":100}])");
  EXPECT_EQ(call_text("get_returns_by_reason",
                      R"({"startDate":"2026-01-06 10:00:00","endDate":"2026-01-07 10:00:00"})"),
            R"([{"count":2,"reason":"DAMAGED","total_refund_cents":250},)"
            R"({"count":1,"reason":"Damaged","total_refund_cents":100}])");
}

// A cashier who may ask the owner for refund approvals.
class RefundApprovals : public ReturnsTest {
 protected:
  void SetUp() override {
    ReturnsTest::SetUp();
    cashier_ = sign_in("Karim", "cashier");
    set_override(cashier_.id, "remote_approvals.request", true);
    set_override(cashier_.id, "remote_approvals.returns", true);
  }

  void approve(const std::string& id, std::int64_t cents, const std::string& context) {
    const auto hash = history::approval_payload_hash("sale_refund", cents, cents, context);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', 'sale_refund', " + std::to_string(cashier_.id) + ", 'Karim', " + std::to_string(cents) + ", " +
         std::to_string(cents) + ", '" + context + "', '" + hash +
         "', 'approved', '2026-01-01T00:00:00Z', '2099-01-01T00:00:00Z', '2026-01-01T00:00:00Z')");
  }

  std::string status_of(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }

  commands::SessionUser cashier_;
};

TEST_F(RefundApprovals, ARefundByAnEmployeeNeedsTheOwnersApprovalForExactlyThatReturn) {
  // Without a refund there is nothing to approve.
  EXPECT_EQ(call_text("add_return", ret("B1", 1)).find("ERR"), std::string::npos);
  EXPECT_EQ(call_text("add_return", ret("B1", 1, R"(,"refund_amount":0)")).find("ERR"), std::string::npos);
  EXPECT_EQ(call_text("add_return", ret("B1", 2, R"(,"refund_amount":12.5)")), "ERR: REMOTE_APPROVAL_REQUIRED");

  approve("ok", 1250, "0:B1:2:DAMAGED");
  approve("other-amount", 1300, "0:B1:2:DAMAGED");
  approve("other-reason", 1250, "0:B1:2:EXPIRED");
  const auto with = [](const std::string& id, int quantity) {
    auto body = ret("B1", quantity, R"(,"refund_amount":12.5)");
    body.insert(body.size() - 1, R"(,"approvalRequestId":")" + id + "\"");
    return body;
  };
  EXPECT_EQ(call_text("add_return", with("other-amount", 2)), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(call_text("add_return", with("other-reason", 2)), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(call_text("add_return", with("ok", 3)), "ERR: REMOTE_APPROVAL_INVALID");  // other quantity

  // A failed insert gives the approval back.
  approve("zero", 1250, "0:B1:0:DAMAGED");
  EXPECT_EQ(call_text("add_return", with("zero", 0)),
            "ERR: Invalid parameter name: Return quantity must be at least 1");
  EXPECT_EQ(status_of("zero"), "approved");

  const auto id = std::stoll(call_text("add_return", with("ok", 2)));
  EXPECT_EQ(status_of("ok"), "consumed");
  // The approval counts for the return recorded within 30 seconds of it
  // (the test clock is pinned, the row takes the database's).
  const auto created_at = [&](int offset_seconds) {
    exec("UPDATE returns SET created_at = datetime((SELECT consumed_at FROM remote_approval_requests WHERE id = "
         "'ok'), '" + std::to_string(offset_seconds) + " seconds') WHERE id = " + std::to_string(id));
  };
  created_at(31);
  EXPECT_EQ(set_status(id, "Completed"),
            "ERR: Permission denied: returns.edit. This employee can only accept or reject their approved return.");
  created_at(-29);
  EXPECT_EQ(call_text("add_return", with("ok", 2)), "ERR: REMOTE_APPROVAL_INVALID");

  // The employee may accept or reject the approved return, never reopen it.
  const auto denied_before = denied_rows();
  EXPECT_EQ(set_status(id, "Completed"), "null");
  EXPECT_EQ(set_status(id, "Pending"),
            "ERR: Permission denied: returns.edit. This employee can only accept or reject their approved return.");
  EXPECT_EQ(set_status(id, "Rejected"), "null");
  EXPECT_EQ(denied_rows(), denied_before);
  // A return recorded without an approval stays out of reach.
  const auto plain = std::stoll(call_text("add_return", ret("B2", 1)));
  EXPECT_EQ(set_status(plain, "Completed"),
            "ERR: Permission denied: returns.edit. This employee can only accept or reject their approved return.");

  // An approval that cannot be consumed stores no return and stays usable.
  approve("late", 1250, "0:B1:2:DAMAGED");
  exec("CREATE TEMP TRIGGER refuse_consume BEFORE UPDATE OF status ON remote_approval_requests "
       "WHEN NEW.status = 'consumed' BEGIN SELECT RAISE(ABORT, 'consume refused'); END");
  const auto stored = scalar_int("SELECT COUNT(*) FROM returns");
  EXPECT_EQ(call_text("add_return", with("late", 2)), "ERR: consume refused");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM returns"), stored);
  EXPECT_EQ(status_of("late"), "approved");
  exec("DROP TRIGGER temp.refuse_consume");

  // Owners and managers refund on their own authority, whatever keys they hold.
  const auto manager = sign_in("Mona", "manager");
  set_override(manager.id, "remote_approvals.request", true);
  set_override(manager.id, "remote_approvals.returns", true);
  EXPECT_EQ(call_text("add_return", ret("B1", 2, R"(,"refund_amount":99)")).find("ERR"), std::string::npos);
}

TEST_F(ReturnsTest, EveryChangeSendsTheWholeListToTheTerminalClients) {
  auto receiver = services_.terminal_updates->subscribe();
  sign_in("Amal", "admin");
  const auto id = add_return(ret("B1", 2, R"(,"reason_details":"cracked","refund_amount":2.5)"));
  const auto created = text_value("SELECT created_at FROM returns");
  EXPECT_EQ(receiver->receive_for(std::chrono::seconds(2)),
            R"({"type":"RETURNS_UPDATED","returns":[{"id":)" + std::to_string(id) +
                R"(,"productBarcode":"B1","productName":"Item B1","supplierId":null,"supplierName":null,"quantity":2,)"
                R"("reason":"DAMAGED","reasonDetails":"cracked","status":"PENDING","refundAmount":2.5,"createdAt":")" +
                created + R"("}]})");

  EXPECT_EQ(set_status(id, "Completed"), "null");
  const auto after_status = receiver->receive_for(std::chrono::seconds(2));
  ASSERT_TRUE(after_status);
  EXPECT_NE(after_status->find(R"("status":"COMPLETED")"), std::string::npos);

  // A refused change sends nothing.
  EXPECT_EQ(call_text("add_return", ret("B1", 0)).find("ERR"), 0u);
  EXPECT_EQ(receiver->try_receive(), std::nullopt);

  EXPECT_EQ(call_text("delete_return", R"({"id":)" + std::to_string(id) + "}"), "null");
  EXPECT_EQ(receiver->receive_for(std::chrono::seconds(2)), R"({"type":"RETURNS_UPDATED","returns":[]})");
}

TEST(WsMessages, AbsentFieldsAreLeftOutOfTheMessageButNotOutOfItsPayloads) {
  EXPECT_EQ(json::to_text(ws_message_of_type("PONG")), R"({"type":"PONG"})");
  auto message = ws_message_of_type("ACK");
  message.received = "123";
  message.typed = true;
  message.timestamp = 1700000000000;
  message.product = WsProductBrief{"Tea", 5.0, 3, "Drinks"};
  message.scans_count = 4;
  EXPECT_EQ(json::to_text(message),
            R"({"type":"ACK","received":"123","typed":true,"timestamp":1700000000000,)"
            R"("product":{"name":"Tea","price":5.0,"stock":3,"category":"Drinks"},"scansCount":4})");
  ProductReturn stored{.product_barcode = "B", .product_name = "N", .quantity = 1,
                       .reason = ReturnReason::NotAsDescribed, .status = ReturnStatus::InProgress};
  EXPECT_EQ(json::to_text(ws_return_payload(stored)),
            R"({"id":0,"productBarcode":"B","productName":"N","supplierId":null,"supplierName":null,"quantity":1,)"
            R"("reason":"NOT_AS_DESCRIBED","reasonDetails":null,"status":"IN_PROGRESS","refundAmount":null,)"
            R"("createdAt":null})");
}

TEST(WsListener, ListensOnEveryInterfaceAndRefusesAPortInUse) {
  boost::asio::io_context io;
  auto listener = bind_websocket_listener(io, 0);
  ASSERT_TRUE(listener) << listener.error().message;
  const auto port = listener->local_endpoint().port();
  EXPECT_NE(port, 0);
  EXPECT_EQ(listener->local_endpoint().address().to_string(), "0.0.0.0");
  EXPECT_TRUE(listener->non_blocking());
  EXPECT_NE(::fcntl(listener->native_handle(), F_GETFD) & FD_CLOEXEC, 0);

  boost::asio::ip::tcp::socket client(io);
  boost::system::error_code ec;
  client.connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  EXPECT_FALSE(ec) << ec.message();
  boost::asio::ip::tcp::socket accepted(io);
  for (int attempt = 0; attempt < 50; ++attempt) {
    listener->accept(accepted, ec);
    if (ec != boost::asio::error::would_block) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(accepted.remote_endpoint().port(), client.local_endpoint().port());

  const auto second = bind_websocket_listener(io, port);
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().message.find("in use"), std::string::npos) << second.error().message;
}

}  // namespace
}  // namespace pos::sales
