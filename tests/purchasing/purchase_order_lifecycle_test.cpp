// Creating purchase orders and moving them between statuses through the
// command handler: numbers, refusals, audit rows and idempotent replays.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "purchasing_test_support.hpp"

namespace pos::test {
namespace {

using namespace std::chrono;

class PurchaseOrderLifecycle : public PurchasingTest {
 protected:
  void SetUp() override {
    PurchasingTest::SetUp();
    supplier_ = add_supplier("Acme");
    add_product("123", "Tea");
    add_product("456", "Cup");
    add_product("789", "Pot");
    sign_in("ana", "admin");
  }

  std::string input(const std::string& items, const std::string& extra = "") const {
    return R"({"supplier_id":)" + std::to_string(supplier_) + R"(,"supplier_name":" Acme ","items":[)" + items +
           "]" + extra + "}";
  }
  static std::string line(const std::string& barcode, std::int64_t qty, std::int64_t cost) {
    return R"({"product_barcode":")" + barcode + R"(","product_name":" Name ","quantity_ordered":)" +
           std::to_string(qty) + R"(,"unit_cost_cents":)" + std::to_string(cost) + "}";
  }
  std::string create(const std::string& key, const std::string& input_text) {
    return call_text("purchase_order_create", R"({"idempotencyKey":")" + key + R"(","input":)" + input_text + "}");
  }
  std::string transition(const std::string& key, const std::string& id, std::int64_t version,
                         const std::string& status) {
    return call_text("purchase_order_transition", R"({"idempotencyKey":")" + key + R"(","id":")" + id +
                                                      R"(","expectedVersion":)" + std::to_string(version) +
                                                      R"(,"status":")" + status + R"("})");
  }
  // Creates a plain one-line order and answers its id.
  std::string new_order(const std::string& key) {
    const auto text = create(key, input(line("123", 2, 150)));
    auto value = json::parse_json_value_text(text);
    EXPECT_TRUE(value) << text;
    return value ? value->get("id")->as_string() : "";
  }
  std::string audit_text(const std::string& column, const std::string& action) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT " + column + " FROM audit_log WHERE action=?1 ORDER BY rowid DESC",
                               {action}, db::read_text);
    return value ? *value : "<" + value.error().message + ">";
  }
  // Rows a failed or replayed call must not add to.
  std::vector<std::int64_t> write_counts() {
    return {scalar_int("SELECT COUNT(*) FROM purchase_orders"), scalar_int("SELECT COUNT(*) FROM purchase_order_lines"),
            scalar_int("SELECT COALESCE(SUM(next_number),0) FROM purchase_order_sequences"),
            scalar_int("SELECT COUNT(*) FROM purchase_order_operations"),
            scalar_int("SELECT COUNT(*) FROM audit_log WHERE action LIKE 'purchase_order.%'"),
            scalar_int("SELECT COALESCE(SUM(version),0) FROM purchase_orders")};
  }

  std::int64_t supplier_ = 0;
};

TEST_F(PurchaseOrderLifecycle, CreatesADraftAndReplaysItByteForByte) {
  const auto first = create("  k1  ", input(line(" 123 ", 2, 150) + "," + line("456", 1, 1000),
                                            R"(,"tax_amount_cents":500,"notes":" n ","expected_date":" soon ")"));
  const std::regex shape(
      R"(\{"id":"po-1772359200250-[0-9a-f]{20}","po_number":"PO-2026-000001","supplier_id":\d+,"supplier_name":"Acme",)"
      R"("status":"draft","items":\[\{"id":"po-line-1772359200250-[0-9a-f]{20}","product_barcode":"123",)"
      R"("product_name":"Name","quantity_ordered":2,"quantity_received":0,"unit_cost_cents":150,"total_cost_cents":300\},)"
      R"(\{"id":"po-line-[^"]+","product_barcode":"456","product_name":"Name","quantity_ordered":1,)"
      R"("quantity_received":0,"unit_cost_cents":1000,"total_cost_cents":1000\}\],"subtotal_cents":1300,)"
      R"("tax_amount_cents":500,"total_amount_cents":1800,"notes":"n","expected_date":"soon",)"
      R"("created_at":"2026-03-01T10:00:00.250\+00:00","updated_at":"2026-03-01T10:00:00.250\+00:00",)"
      R"("received_at":null,"created_by":"ana","version":1\})");
  EXPECT_TRUE(std::regex_match(first, shape)) << first;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_operations WHERE idempotency_key='k1' "
                       "AND operation_kind='create'"),
            1);
  EXPECT_EQ(audit_text("details", "purchase_order.created"), "Created PO-2026-000001");
  // The audit writer keeps values as compact JSON of its own (keys sorted).
  EXPECT_EQ(json::parse_json_value_text(audit_text("new_value", "purchase_order.created")),
            json::parse_json_value_text(first));
  EXPECT_EQ(audit_text("user", "purchase_order.created"), "ana");

  // The same key, trimmed or not, and the same request: the stored answer,
  // nothing written, not even a counter step.
  const auto before = write_counts();
  EXPECT_EQ(create("k1", input(line(" 123 ", 2, 150) + "," + line("456", 1, 1000),
                               R"(,"expected_date":" soon ","notes":" n ","tax_amount_cents":500)")),
            first);
  EXPECT_EQ(write_counts(), before);

  // The key with another request, or for another kind of operation.
  const auto id = json::parse_json_value_text(first)->get("id")->as_string();
  EXPECT_EQ(create("k1", input(line(" 123 ", 2, 150) + "," + line("456", 1, 1000),
                               R"(,"tax_amount_cents":500,"notes":"other","expected_date":" soon ")")),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  EXPECT_EQ(transition("k1", id, 1, "sent"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  EXPECT_EQ(write_counts(), before);
}

TEST_F(PurchaseOrderLifecycle, RefusedCreationsLeaveNothingBehind) {
  const std::string prefix = "ERR: Invalid parameter name: ";
  const std::string ok = line("123", 1, 100);
  struct Case {
    std::string key, input, error;
  };
  const std::vector<Case> cases = {
      {"   ", input(ok), prefix + "IDEMPOTENCY_KEY_REQUIRED"},
      {"a", R"({"supplier_id":0,"supplier_name":"x","items":[]})", prefix + "Supplier is required"},
      {"b", R"({"supplier_id":999,"supplier_name":"x","items":[]})", prefix + "Supplier not found"},
      {"c", input(""), prefix + "Purchase order requires at least one line"},
      {"d", input(ok, R"(,"tax_amount_cents":-1)"), prefix + "Tax cannot be negative"},
      {"e", input(line("123", 0, 100)), prefix + "Invalid purchase order quantity or cost"},
      {"f", input(line("123", 1, -1)), prefix + "Invalid purchase order quantity or cost"},
      {"g", input(ok + "," + line("  ", 1, 1)), prefix + "Product barcode is required"},
      {"h", input(line(" 456 ", 1, 1) + "," + line("456", 1, 1)),
       prefix + "Duplicate product barcode in purchase order: 456"},
      {"i", input(ok + "," + line("456", 1, 1) + "," + line(" nope", 1, 1)), prefix + "Product not found:  nope"},
      {"j", input(line("123", 4611686018427387904, 2)), prefix + "Line total overflow"},
      {"k", input(line("123", 1, 9223372036854775807) + "," + line("456", 1, 1)), prefix + "Order total overflow"},
      {"l", input(line("123", 1, 9223372036854775807), R"(,"tax_amount_cents":1)"), prefix + "Order total overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(create(c.key, c.input), c.error) << c.input;
  // Rolled back whole: no order, line, counter row, operation or audit row.
  EXPECT_EQ(write_counts(), std::vector<std::int64_t>(6, 0));
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_sequences"), 0);
  // A failed key is free again.
  EXPECT_NE(create("i", input(ok)).find(R"("po_number":"PO-2026-000001")"), std::string::npos);

  // Readers refuse before anything runs; a user without the creating key is refused by the guard.
  EXPECT_NE(create("m", R"({"supplier_id":1,"supplier_name":"x"})").find("missing field `items`"), std::string::npos);
  sign_in("wes", "warehouse");
  EXPECT_EQ(create("n", input(ok)).rfind("ERR: ", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_orders"), 1);
}

TEST_F(PurchaseOrderLifecycle, NumbersSkipTakenOnesAndStartAgainEachYear) {
  // An imported order already holds the first number of the year.
  exec("INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, subtotal_cents, "
       "total_amount_cents, created_by_name, created_at, updated_at) VALUES ('po-legacy-1', 'PO-2026-000001', " +
       std::to_string(supplier_) + ", 'Acme', 'received', 0, 0, 'old', 't', 't')");
  EXPECT_NE(create("a", input(line("123", 1, 1))).find(R"("po_number":"PO-2026-000002")"), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT next_number FROM purchase_order_sequences WHERE year=2026"), 3);

  set_now(sys_days{2026y / December / 31} + 23h + 59min + 59s + 999ms);
  EXPECT_NE(create("b", input(line("123", 1, 1))).find(R"("po_number":"PO-2026-000003")"), std::string::npos);
  set_now(sys_days{2027y / January / 1});
  const auto new_year = create("c", input(line("123", 1, 1)));
  EXPECT_NE(new_year.find(R"("po_number":"PO-2027-000001")"), std::string::npos) << new_year;
  EXPECT_NE(new_year.find(R"("created_at":"2027-01-01T00:00:00+00:00")"), std::string::npos) << new_year;
  EXPECT_EQ(scalar_int("SELECT next_number FROM purchase_order_sequences WHERE year=2026"), 4);

  // Past six digits the counter simply grows.
  exec("UPDATE purchase_order_sequences SET next_number=1000000 WHERE year=2027");
  EXPECT_NE(create("d", input(line("123", 1, 1))).find(R"("po_number":"PO-2027-1000000")"), std::string::npos);
}

TEST_F(PurchaseOrderLifecycle, TransitionsFollowTheTableAndAreAudited) {
  const auto id = new_order("c1");
  const auto sent = transition("t1", id, 1, "sent");
  EXPECT_NE(sent.find(R"("status":"sent")"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("version":2})"), std::string::npos) << sent;
  EXPECT_EQ(audit_text("details", "purchase_order.status_changed"), "PO-2026-000001: draft \u2192 sent");
  EXPECT_EQ(audit_text("old_value", "purchase_order.status_changed"), R"({"status":"draft","version":1})");
  EXPECT_EQ(audit_text("new_value", "purchase_order.status_changed"), R"({"status":"sent","version":2})");
  EXPECT_EQ(audit_text("entity_id", "purchase_order.status_changed"), id);

  const std::string prefix = "ERR: Invalid parameter name: ";
  const auto draft = new_order("c2");
  const auto received = new_order("c3");
  exec("UPDATE purchase_orders SET status='received' WHERE id='" + received + "'");
  struct Case {
    std::string order;
    std::int64_t version;
    std::string status, error;
  };
  const std::vector<Case> refused = {
      {id, 2, "sent", prefix + "INVALID_PURCHASE_ORDER_TRANSITION"},
      {id, 1, "draft", prefix + "PURCHASE_ORDER_VERSION_CONFLICT"},  // stale version wins over the table
      {draft, 1, "partial", prefix + "INVALID_PURCHASE_ORDER_TRANSITION"},
      {draft, 1, "received", prefix + "INVALID_PURCHASE_ORDER_TRANSITION"},
      {draft, 1, "Sent", prefix + "INVALID_PURCHASE_ORDER_TRANSITION"},
      {received, 1, "cancelled", prefix + "INVALID_PURCHASE_ORDER_TRANSITION"},
      {"po-none", 1, "sent", "ERR: Query returned no rows"},
  };
  const auto before = write_counts();
  for (const auto& c : refused) EXPECT_EQ(transition("bad", c.order, c.version, c.status), c.error) << c.status;
  EXPECT_EQ(transition(" ", draft, 1, "sent"), prefix + "IDEMPOTENCY_KEY_REQUIRED");
  EXPECT_EQ(write_counts(), before);
  // The refused key was never stored, so it may be used again.
  EXPECT_NE(transition("bad", draft, 1, "cancelled").find(R"("status":"cancelled")"), std::string::npos);

  // A partly received order may be cancelled; what arrived stays recorded.
  exec("UPDATE purchase_orders SET status='partial' WHERE id='" + id + "'");
  exec("UPDATE purchase_order_lines SET quantity_received=1 WHERE purchase_order_id='" + id + "'");
  const auto cancelled = transition("t2", id, 2, "cancelled");
  EXPECT_NE(cancelled.find(R"("quantity_received":1)"), std::string::npos) << cancelled;
  EXPECT_NE(cancelled.find(R"("status":"cancelled")"), std::string::npos) << cancelled;
}

TEST_F(PurchaseOrderLifecycle, TransitionReplaysKeepTheFirstAnswerAndTheKeyAsGiven) {
  const auto id = new_order("c1");
  set_now(kPinnedNow + 1500ms);
  const auto first = transition(" k2", id, 1, "sent");
  EXPECT_NE(first.find(R"("updated_at":"2026-03-01T10:00:01.750+00:00")"), std::string::npos) << first;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM purchase_order_operations WHERE idempotency_key=' k2'"), 1);

  // The order moves on; the key still answers the record as it was then.
  EXPECT_NE(transition("k3", id, 2, "cancelled").find(R"("version":3)"), std::string::npos);
  const auto before = write_counts();
  EXPECT_EQ(transition(" k2", id, 1, "sent"), first);
  EXPECT_EQ(write_counts(), before);
  // Without the space it is another key, and a fresh (stale) request.
  EXPECT_EQ(transition("k2", id, 1, "sent"), "ERR: Invalid parameter name: PURCHASE_ORDER_VERSION_CONFLICT");

  // The acting user is part of the request.
  sign_in("bob", "admin");
  EXPECT_EQ(transition(" k2", id, 1, "sent"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  EXPECT_EQ(create("k3", input(line("123", 1, 1))),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");

  // A stored answer that no longer reads is reported, not replayed.
  const auto order = input(line("123", 1, 1));
  EXPECT_EQ(create("c9", order).rfind("{", 0), 0u);
  exec(R"(UPDATE purchase_order_operations SET result_json='{"id":"x"}' WHERE idempotency_key='c9')");
  const auto broken = create("c9", order);
  EXPECT_EQ(broken.rfind("ERR: Invalid parameter name: Stored idempotency result is invalid: missing field `po_number`", 0), 0u)
      << broken;
}

}  // namespace
}  // namespace pos::test
