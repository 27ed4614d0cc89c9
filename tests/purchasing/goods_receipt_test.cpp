// Goods receipts through the command handler on a real store database: stock,
// weighted cost, batches, cost layers, the business event, the audit row, the
// order's progress, refusals that leave no trace, and replays.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "checkout/sale_transaction.hpp"
#include "purchasing/goods_receipt_store.hpp"
#include "purchasing/purchasing_test_support.hpp"

namespace pos::test {
namespace {

struct SeedLine {
  std::string id;
  std::string barcode;
  std::int64_t ordered;
  std::int64_t received;
  std::int64_t unit_cost_cents;
};

class GoodsReceipt : public PurchasingTest {
 protected:
  std::int64_t supplier_ = 0;

  std::chrono::system_clock::time_point now_ = kPinnedNow;

  // The dispatcher keeps its own copy of the services: restart it over a
  // clock the test can move.
  void SetUp() override {
    PurchasingTest::SetUp();
    services_.clock = [this] { return now_; };
    commands::CommandTable table;
    purchasing::register_purchasing_commands(table);
    start(std::move(table));
    supplier_ = add_supplier("Atlas");
  }

  void seed_order(const std::string& id, const std::string& number, const std::string& status,
                  const std::vector<SeedLine>& lines, std::int64_t version = 1) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, "
                                 "subtotal_cents, total_amount_cents, created_by_name, created_at, updated_at, version) "
                                 "VALUES (?1, ?2, ?3, 'Atlas', ?4, 0, 0, 'Mona', '2026-01-01T00:00:00+00:00', "
                                 "'2026-01-01T00:00:00+00:00', ?5)",
                                 {id, number, supplier_, status, version});
    ASSERT_TRUE(done) << done.error().message;
    std::int64_t line_no = 0;
    for (const auto& line : lines) {
      auto added = db::conn_execute(*g,
                                    "INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, "
                                    "product_name, quantity_ordered, quantity_received, unit_cost_cents, created_at) "
                                    "VALUES (?1, ?2, ?3, ?4, 'Name ' || ?4, ?5, ?6, ?7, '2026-01-01T00:00:00+00:00')",
                                    {line.id, id, ++line_no, line.barcode, line.ordered, line.received,
                                     line.unit_cost_cents});
      ASSERT_TRUE(added) << added.error().message;
    }
  }

  std::string receive(const std::string& input, const std::string& key = "k-1") {
    return call_text("purchase_order_receive", R"({"input":)" + input + R"(,"idempotencyKey":")" + key + R"("})");
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    return value ? *value : "ERR: " + value.error().message;
  }

  // Everything a receipt writes, as one comparable text.
  std::string footprint() {
    return text(
        "SELECT (SELECT COUNT(*) FROM grn) || '/' || (SELECT COUNT(*) FROM grn_lines) || '/' || "
        "(SELECT group_concat(barcode || ':' || stock_quantity || '@' || cost_price_cents, ',') FROM products) || '/' || "
        "(SELECT COUNT(*) FROM cost_price_history) || '/' || (SELECT COUNT(*) FROM product_batches) || '/' || "
        "(SELECT COUNT(*) FROM inventory_cost_layers) || '/' || (SELECT COUNT(*) FROM inventory_layer_movements) || '/' || "
        "(SELECT COUNT(*) FROM rewind_business_events) || '/' || "
        "(SELECT COUNT(*) FROM audit_log WHERE action = 'purchase_order.received') || '/' || "
        "(SELECT group_concat(id || ':' || quantity_received, ',') FROM purchase_order_lines) || '/' || "
        "(SELECT group_concat(status || ':' || version, ',') FROM purchase_orders) || '/' || "
        "(SELECT COUNT(*) FROM purchase_order_operations)");
  }
};

TEST(ReceiptCost, WeightedAverageRoundsHalfUpAndIgnoresAShortfall) {
  struct Case {
    std::int64_t stock, cost, received, unit;
    std::string expected;
  };
  const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2;
  for (const auto& c : std::vector<Case>{{10, 500, 5, 800, "600"},
                                         {0, 900, 3, 250, "250"},
                                         {-2, 500, 5, 100, "100"},
                                         {1, 100, 1, 101, "101"},  // 100.5 rounds up
                                         {-10, 500, 3, 250, "250"},
                                         {big, 3, 1, 0, "ERR: Invalid parameter name: Cost overflow"},
                                         {1, 0, 3, big, "ERR: Invalid parameter name: Cost overflow"}}) {
    auto cost = purchasing::weighted_receipt_cost(c.stock, c.cost, c.received, c.unit);
    EXPECT_EQ(cost ? std::to_string(*cost) : "ERR: " + cost.error().message, c.expected)
        << c.stock << " at " << c.cost << " + " << c.received << " at " << c.unit;
  }
}

TEST_F(GoodsReceipt, AnOrderGoesFromDraftToReceivedInTwoReceipts) {
  sign_in("Mona", "admin");
  add_product("A", "Apples", 10, 1000, 500);
  add_product("B", "Beans", 0, 1000, 0);
  seed_order("po-1", "PO-2026-0001", "draft", {{"l1", "A", 10, 0, 800}, {"l2", "B", 4, 0, 250}});

  const auto first = [](int version) {
    return R"({"purchase_order_id":"po-1","expected_version":)" + std::to_string(version) +
           R"(,"notes":"  dock 2  ","lines":[
      {"line_id":"l1","received_qty":5,"batch_id":" B1 ","expiry_date":"2027-01-31"},
      {"line_id":"l2","received_qty":1,"rejected_qty":1,"reject_reason":" dented "},
      {"line_id":"l1","received_qty":0}]})";
  };
  EXPECT_EQ(receive(first(1)), "ERR: Invalid parameter name: PURCHASE_ORDER_NOT_RECEIVABLE");
  const auto sent = call_text("purchase_order_transition",
                              R"({"id":"po-1","expectedVersion":1,"status":"sent","idempotencyKey":"t-1"})");
  ASSERT_NE(sent.find(R"("status":"sent")"), std::string::npos) << sent;

  const auto answer = receive(first(2));
  ASSERT_EQ(answer.rfind(R"({"purchase_order":{"id":"po-1","po_number":"PO-2026-0001")", 0), 0u) << answer;
  EXPECT_NE(answer.find(R"("status":"partial")"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("received_at":null,"created_by":"Mona","version":3},"grn_id":1,"rewind_event_id":"rewind-event-)"),
            std::string::npos)
      << answer;

  EXPECT_EQ(text("SELECT grn_number || '|' || po_id || '|' || supplier_name || '|' || received_at || '|' || "
                 "received_by || '|' || notes FROM grn"),
            "1|po-1|Atlas|2026-03-01T10:00:00.250+00:00|Mona|dock 2");
  EXPECT_EQ(text("SELECT group_concat(product_barcode || ':' || ordered_qty || ':' || received_qty || ':' || "
                 "rejected_qty || ':' || reject_reason || ':' || unit_cost_cents || ':' || source_po_line_id, ',') "
                 "FROM (SELECT * FROM grn_lines ORDER BY id)"),
            "A:10:5:0::800:l1,B:4:1:1:dented:250:l2");
  // 10 at 500 and 5 at 800: (5000 + 4000 + 7) / 15.
  EXPECT_EQ(text("SELECT group_concat(barcode || ':' || stock_quantity || ':' || stock_quantity_real || ':' || "
                 "cost_price_cents || ':' || cost_price, ',') FROM (SELECT * FROM products ORDER BY barcode)"),
            "A:15:15.0:600:6.0,B:1:1.0:250:2.5");
  EXPECT_EQ(text("SELECT group_concat(product_barcode || ':' || old_cost || '>' || new_cost || ':' || source, ',') "
                 "FROM (SELECT * FROM cost_price_history ORDER BY id)"),
            "A:5.0>6.0:purchase_receipt,B:0.0>2.5:purchase_receipt");
  EXPECT_EQ(text("SELECT batch_id || '|' || expiry_date || '|' || quantity || '|' || received_date || '|' || "
                 "supplier_id || '|' || notes FROM product_batches"),
            "B1|2027-01-31|5.0|2026-03-01|" + std::to_string(supplier_) + "|GRN 1 / PO-2026-0001");

  const auto event_id = text("SELECT event_id FROM rewind_business_events");
  EXPECT_EQ(text("SELECT event_type || '|' || source_table || '|' || source_id || '|' || actor_name || '|' || "
                 "eligibility || '|' || summary FROM rewind_business_events"),
            "purchase.received|grn|1|Mona|repairable|PO-2026-0001 received from Atlas");
  EXPECT_EQ(text("SELECT group_concat(role || ':' || entity_id || ':' || quantity || ':' || amount_cents || ':' || "
                 "metadata_json, ',') FROM (SELECT * FROM rewind_event_entities ORDER BY rowid)"),
            R"(received_item:A:5:4000:{"product_name":"Name A","unit_cost_cents":800},)"
            R"(received_item:B:1:250:{"product_name":"Name B","unit_cost_cents":250})");
  EXPECT_NE(text("SELECT payload_json FROM rewind_business_events")
                .find(R"("lines":[{"barcode":"A","batch_id":"B1","expiry_date":"2027-01-31","grn_line_id":1,)"),
            std::string::npos);
  EXPECT_EQ(text("SELECT group_concat(l.product_barcode || ':' || l.source_kind || ':' || l.source_id || ':' || "
                 "l.source_line_id || ':' || l.unit_cost_cents || ':' || l.quantity_remaining || ':' || "
                 "m.movement_type || ':' || m.quantity || ':' || m.reference_id || ':' || "
                 "(l.source_event_id = m.business_event_id AND m.business_event_id = '" + event_id + "'), ',') "
                 "FROM (SELECT * FROM inventory_cost_layers ORDER BY source_line_id) l "
                 "JOIN inventory_layer_movements m ON m.layer_id = l.id"),
            "A:grn:1:1:800:5:receipt:5:1:1,B:grn:1:2:250:1:receipt:1:1:1");
  EXPECT_EQ(text("SELECT user || '|' || details || '|' || entity_id || '|' || old_value || '|' || "
                 "(instr(new_value, '\"grn_id\":1') > 0) FROM audit_log WHERE action = 'purchase_order.received'"),
            R"(Mona|Recorded GRN 1 for PO-2026-0001|po-1|{"status":"sent","version":2}|1)");

  // An hour later the rest arrives; the same batch and expiry add to the batch.
  now_ = kPinnedNow + std::chrono::hours(1);
  const auto second = receive(R"({"purchase_order_id":"po-1","expected_version":3,"lines":[
      {"line_id":"l1","received_qty":5,"batch_id":"B1","expiry_date":"2027-01-31"},
      {"line_id":"l2","received_qty":3}]})",
                              "k-2");
  EXPECT_NE(second.find(R"("status":"received")"), std::string::npos) << second;
  EXPECT_NE(second.find(R"("received_at":"2026-03-01T11:00:00.250+00:00","created_by":"Mona","version":4},"grn_id":2,)"),
            std::string::npos)
      << second;
  // 15 at 600 and 5 at 800: (9000 + 4000 + 10) / 20; the rejected bean still counts as not received.
  EXPECT_EQ(text("SELECT group_concat(barcode || ':' || stock_quantity || ':' || cost_price_cents, ',') "
                 "FROM (SELECT * FROM products ORDER BY barcode)"),
            "A:20:650,B:4:250");
  EXPECT_EQ(text("SELECT group_concat(id || ':' || quantity_received, ',') FROM purchase_order_lines"), "l1:10,l2:4");
  EXPECT_EQ(text("SELECT CAST(quantity AS TEXT) FROM product_batches"), "10.0");
  EXPECT_EQ(scalar_int("SELECT MAX(grn_number) FROM grn"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM inventory_cost_layers WHERE source_kind = 'grn'"), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM rewind_business_events"), 2);
  EXPECT_EQ(receive(R"({"purchase_order_id":"po-1","expected_version":4,"lines":[{"line_id":"l1","received_qty":1}]})",
                    "k-3"),
            "ERR: Invalid parameter name: PURCHASE_ORDER_NOT_RECEIVABLE");

  // The receipts of the order, newest first.
  const auto listed = call_text("list_grns_for_po", R"({"poId":"po-1"})");
  const auto later = listed.find(R"("grn_number":2)");
  const auto earlier = listed.find(R"("grn_number":1)");
  ASSERT_NE(later, std::string::npos) << listed;
  ASSERT_NE(earlier, std::string::npos) << listed;
  EXPECT_LT(later, earlier) << listed;
  EXPECT_NE(listed.find(R"("notes":"dock 2","po_id":"po-1","received_at":"2026-03-01T10:00:00.250+00:00","received_by":"Mona")"),
            std::string::npos)
      << listed;
  EXPECT_EQ(call_text("list_grns_for_po", R"({"poId":"nope"})"), "[]");
  // A row of an older release with empty columns is still listed.
  exec("INSERT INTO grn (grn_number, po_id, received_at, created_at) VALUES (9, 'po-old', '2020-01-01', NULL)");
  EXPECT_EQ(call_text("list_grns_for_po", R"({"poId":"po-old"})"),
            R"([{"created_at":null,"grn_number":9,"id":3,"notes":null,"po_id":"po-old","received_at":"2020-01-01",)"
            R"("received_by":null,"supplier_id":null,"supplier_name":null}])");
}

TEST_F(GoodsReceipt, LaterSalesCostTheOldestReceiptsFirst) {
  sign_in("Mona", "admin");
  const auto product = add_product("C", "Coffee", 0, 1000, 0);
  seed_order("po-1", "PO-1", "sent", {{"a", "C", 4, 0, 100}});
  seed_order("po-2", "PO-2", "sent", {{"b", "C", 6, 0, 300}});
  ASSERT_NE(receive(R"({"purchase_order_id":"po-1","expected_version":1,"lines":[{"line_id":"a","received_qty":4}]})",
                    "k-1")
                .rfind("ERR", 0),
            0u);
  now_ = kPinnedNow + std::chrono::minutes(5);
  ASSERT_NE(receive(R"({"purchase_order_id":"po-2","expected_version":1,"lines":[{"line_id":"b","received_qty":6}]})",
                    "k-2")
                .rfind("ERR", 0),
            0u);
  // 4 at 100 and 6 at 300: (400 + 1800 + 5) / 10.
  EXPECT_EQ(scalar_int("SELECT cost_price_cents FROM products WHERE barcode = 'C'"), 220);

  checkout::SaleItem item;
  item.product_id = product;
  item.barcode = "C";
  item.product_name = "Coffee";
  item.quantity = 6;
  item.unit_price = 10.0;
  item.subtotal = 60.0;
  auto sale = checkout::record_simple_sale(*db_, "till-1", {item}, std::nullopt);
  ASSERT_TRUE(sale) << sale.error().message;
  // All four of the first receipt and two of the second: (400 + 600) / 6, rounded.
  EXPECT_EQ(scalar_int("SELECT cost_price_cents_at_sale FROM sale_items WHERE sale_id = " + std::to_string(*sale)), 167);
  EXPECT_EQ(text("SELECT group_concat(source_id || ':' || quantity_remaining, ',') FROM "
                 "(SELECT * FROM inventory_cost_layers WHERE source_kind = 'grn' ORDER BY acquired_at)"),
            "1:0,2:4");
}

TEST_F(GoodsReceipt, RefusalsLeaveNoTrace) {
  sign_in("Mona", "admin");
  add_product("A", "Apples", 10, 1000, 500);
  add_product("B", "Beans", 2, 1000, 100);
  add_product("P", "Phone", 0, 1000, 100);
  add_product("S", "Sand", 0, 1000, 100);
  exec("UPDATE products SET stock_quantity = 9223372036854775807 WHERE barcode = 'S'");
  seed_order("po-1", "PO-1", "sent",
             {{"l1", "A", 10, 6, 800}, {"l2", "B", 5, 0, 100}, {"l3", "P", 5, 0, 100}, {"l4", "S", 5, 0, 100}}, 3);
  seed_order("po-done", "PO-2", "received", {{"d1", "A", 1, 1, 800}});
  seed_order("po-off", "PO-3", "cancelled", {{"c1", "A", 1, 0, 800}});
  exec("INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity) VALUES ('B', 'OLD', '2026-05-01', 1)");
  exec("INSERT INTO product_batches (product_barcode, batch_id, expiry_date, quantity) VALUES ('B', 'NOEXP', NULL, 1)");
  const auto before = footprint();

  auto order = [](const std::string& lines, const std::string& id = "po-1", int version = 3) {
    return R"({"purchase_order_id":")" + id + R"(","expected_version":)" + std::to_string(version) +
           R"(,"lines":[)" + lines + "]}";
  };
  const std::string ok_b = R"({"line_id":"l2","received_qty":1})";
  struct Case {
    std::string input;
    std::string key;
    std::string expected;
  };
  const std::string p = "ERR: Invalid parameter name: ";
  for (const auto& c : std::vector<Case>{
           {order(ok_b), "   ", p + "IDEMPOTENCY_KEY_REQUIRED"},
           {order(ok_b, "po-none"), "k", "ERR: Query returned no rows"},
           {order(ok_b, "po-1", 2), "k", p + "PURCHASE_ORDER_VERSION_CONFLICT"},
           {order(R"({"line_id":"d1","received_qty":1})", "po-done", 1), "k", p + "PURCHASE_ORDER_NOT_RECEIVABLE"},
           {order(R"({"line_id":"c1","received_qty":1})", "po-off", 1), "k", p + "PURCHASE_ORDER_NOT_RECEIVABLE"},
           {order(""), "k", p + "Receipt requires at least one line"},
           {order(ok_b + R"(,{"line_id":"l1","received_qty":-1})"), "k", p + "Receipt quantities cannot be negative"},
           {order(ok_b + R"(,{"line_id":"d1","received_qty":1})"), "k", p + "Purchase order line not found"},
           // 6 of 10 received: 3 accepted and 2 refused are one too many.
           {order(ok_b + R"(,{"line_id":"l1","received_qty":3,"rejected_qty":2,"reject_reason":"x"})"), "k",
            p + "Receipt exceeds remaining ordered quantity"},
           // The same line twice: the second is measured against what the first received.
           {order(R"({"line_id":"l1","received_qty":3},{"line_id":"l1","received_qty":2})"), "k",
            p + "Receipt exceeds remaining ordered quantity"},
           {order(ok_b + R"(,{"line_id":"l1","received_qty":9223372036854775807,"rejected_qty":9223372036854775807,"reject_reason":"x"})"),
            "k", p + "Receipt exceeds remaining ordered quantity"},
           {order(ok_b + R"(,{"line_id":"l1","received_qty":1,"rejected_qty":1,"reject_reason":"  "})"), "k",
            p + "Rejected quantity requires a reason"},
           {order(ok_b + R"(,{"line_id":"l1","received_qty":1,"batch_id":"X"})"), "k",
            p + "Batch ID and expiry date are required together"},
           {order(ok_b + R"(,{"line_id":"l1","received_qty":1,"batch_id":" ","expiry_date":"2027-01-01"})"), "k",
            p + "Batch ID and expiry date are required together"},
           {order(R"({"line_id":"l2","received_qty":1,"batch_id":"OLD","expiry_date":"2026-06-01"})"), "k",
            p + "Existing batch has a different expiry date"},
           {order(R"({"line_id":"l2","received_qty":1,"batch_id":"NOEXP","expiry_date":"2026-06-01"})"), "k",
            p + "Existing batch has a different expiry date"},
           {order(ok_b + R"(,{"line_id":"l4","received_qty":1})"), "k", p + "Stock overflow"},
           {order(R"({"line_id":"l2","received_qty":0,"rejected_qty":2,"reject_reason":"wet"},{"line_id":"l1","received_qty":0})"),
            "k", p + "Receipt must accept at least one item"},
       }) {
    EXPECT_EQ(receive(c.input, c.key), c.expected) << c.input;
    EXPECT_EQ(footprint(), before) << c.input;
  }

  // A registered handset may hold one unit, never two.
  exec("INSERT INTO phone_registrations (imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id, product_barcode) VALUES ('356938035643809', '2026-01-01', 'S', "
       "'0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', 'P')");
  const auto handset = receive(order(R"({"line_id":"l3","received_qty":2})"));
  EXPECT_NE(handset.find("'P' is a registered handset"), std::string::npos) << handset;
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(receive(order(R"({"line_id":"l3","received_qty":1})")).rfind("ERR", 0), std::string::npos);

  EXPECT_EQ(call_text("create_grn", R"({"poId":"po-1","supplierId":1,"supplierName":"Atlas","lines":"[]",)"
                                    R"("receivedBy":"Mona","notes":""})"),
            "ERR: PURCHASE_ORDER_RECEIVING_REQUIRES_ATOMIC_COMMAND");

  // Without the permission nothing is received and receipts are not listed.
  sign_in("Cleo", "cashier");
  EXPECT_EQ(receive(order(ok_b, "po-1", 4), "k-9").rfind("ERR: ", 0), 0u);
  EXPECT_EQ(call_text("list_grns_for_po", R"({"poId":"po-1"})").rfind("ERR: ", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM grn"), 1);
}

TEST_F(GoodsReceipt, AReplayAnswersTheStoredResultAndWritesNothing) {
  sign_in("Mona", "admin");
  add_product("A", "Apples", 0, 1000, 500);
  seed_order("po-1", "PO-1", "sent", {{"l1", "A", 10, 0, 800}});
  const std::string input = R"({"purchase_order_id":"po-1","expected_version":1,"notes":"n",)"
                            R"("lines":[{"line_id":"l1","received_qty":2}]})";
  const auto first = receive(input, " key ");
  ASSERT_EQ(first.rfind("ERR", 0), std::string::npos) << first;
  const auto after_first = footprint();
  EXPECT_EQ(text("SELECT '[' || idempotency_key || ']' || operation_kind FROM purchase_order_operations"), "[ key ]receive");

  // The same call, from another user too, answers the same text byte for byte.
  EXPECT_EQ(receive(input, " key "), first);
  sign_in("Omar", "manager");
  EXPECT_EQ(receive(input, " key "), first);
  EXPECT_EQ(footprint(), after_first);

  // The key is taken as given: without its spaces it is a new receipt.
  const auto trimmed_key = receive(R"({"purchase_order_id":"po-1","expected_version":2,"lines":[{"line_id":"l1","received_qty":1}]})", "key");
  EXPECT_NE(trimmed_key.find(R"("grn_id":2)"), std::string::npos) << trimmed_key;

  const auto after_second = footprint();
  EXPECT_EQ(receive(R"({"purchase_order_id":"po-1","expected_version":1,"notes":"other",)"
                    R"("lines":[{"line_id":"l1","received_qty":2}]})",
                    " key "),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  exec("UPDATE purchase_order_operations SET operation_kind = 'transition' WHERE idempotency_key = 'key'");
  EXPECT_EQ(receive(R"({"purchase_order_id":"po-1","expected_version":2,"lines":[{"line_id":"l1","received_qty":1}]})", "key"),
            "ERR: Invalid parameter name: IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST");
  exec("UPDATE purchase_order_operations SET result_json = '{\"grn_id\":1}' WHERE idempotency_key = ' key '");
  EXPECT_EQ(receive(input, " key ").rfind("ERR: Invalid parameter name: Stored idempotency result is invalid: ", 0), 0u);
  EXPECT_EQ(footprint(), after_second);
}

}  // namespace
}  // namespace pos::test
