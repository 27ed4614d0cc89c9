// The order record as it is answered and stored, read back on a replay, and
// loaded from its rows.
#include <gtest/gtest.h>

#include "purchasing/purchase_order_records.hpp"
#include "purchasing/purchase_order_store.hpp"
#include "purchasing_test_support.hpp"

namespace pos::purchasing {
namespace {

PurchaseOrderRecord sample_order() {
  PurchaseOrderRecord order;
  order.id = "po-1";
  order.po_number = "PO-2026-000001";
  order.supplier_id = 7;
  order.supplier_name = "Acme";
  order.status = "draft";
  order.items = {{"l1", "123", "Tea", 3, 0, 250, 750}};
  order.subtotal_cents = 750;
  order.total_amount_cents = 750;
  order.created_at = "2026-03-01T10:00:00.250+00:00";
  order.updated_at = order.created_at;
  order.created_by = "ana";
  return order;
}

TEST(PurchaseOrderRecordText, WritesInDeclaredOrderAndReadsBack) {
  const auto order = sample_order();
  const auto text = json::to_text(order);
  EXPECT_EQ(text,
            R"({"id":"po-1","po_number":"PO-2026-000001","supplier_id":7,"supplier_name":"Acme","status":"draft",)"
            R"("items":[{"id":"l1","product_barcode":"123","product_name":"Tea","quantity_ordered":3,)"
            R"("quantity_received":0,"unit_cost_cents":250,"total_cost_cents":750}],"subtotal_cents":750,)"
            R"("tax_amount_cents":0,"total_amount_cents":750,"notes":"","expected_date":"",)"
            R"("created_at":"2026-03-01T10:00:00.250+00:00","updated_at":"2026-03-01T10:00:00.250+00:00",)"
            R"("received_at":null,"created_by":"ana","version":1})");
  auto back = json::from_text<PurchaseOrderRecord>(text + " \n");
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, order);
  // The same text without "received_at" reads the same.
  std::string without = text;
  without.erase(without.find(R"("received_at":null,)"), std::string_view(R"("received_at":null,)").size());
  auto same = json::from_text<PurchaseOrderRecord>(without);
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_EQ(*same, order);
}

TEST(PurchaseOrderRecordText, RefusesWhatAStoredAnswerNeverHolds) {
  const auto text = json::to_text(sample_order());
  auto replaced = [&](std::string from, std::string to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  for (const auto& bad : {replaced(R"("supplier_id":7)", R"("supplier_id":"7")"),
                          replaced(R"("version":1)", R"("version":2.0)"),
                          replaced(R"("quantity_received":0)", R"("quantity_received":null)"),
                          replaced(R"("notes":"",)", ""), text + text}) {
    EXPECT_FALSE(json::from_text<PurchaseOrderRecord>(bad)) << bad;
  }
}

TEST(PurchaseOrderInputs, DefaultsAndFingerprintKeyOrder) {
  auto input = json::from_text<CreatePurchaseOrderInput>(R"({"supplier_id":1,"supplier_name":"A","items":[]})");
  ASSERT_TRUE(input) << input.error().message;
  EXPECT_EQ(input->tax_amount_cents, 0);
  EXPECT_EQ(json::to_text(json::to_value(*input)),
            R"({"expected_date":"","items":[],"notes":"","supplier_id":1,"supplier_name":"A","tax_amount_cents":0})");
  EXPECT_FALSE(json::from_text<CreatePurchaseOrderInput>(R"({"supplier_id":1,"supplier_name":"A"})"));
  EXPECT_FALSE(json::from_text<CreatePurchaseOrderInput>(R"({"supplier_id":1.0,"supplier_name":"A","items":[]})"));
  EXPECT_FALSE(
      json::from_text<CreatePurchaseOrderInput>(R"({"supplier_id":1,"supplier_name":"A","items":[],"notes":null})"));

  auto line = json::from_text<ReceiveLineInput>(R"({"line_id":"l1","received_qty":2})");
  ASSERT_TRUE(line) << line.error().message;
  EXPECT_EQ(json::to_text(json::to_value(*line)),
            R"({"batch_id":null,"expiry_date":null,"line_id":"l1","received_qty":2,"reject_reason":"","rejected_qty":0})");
  // The array form may stop after the received quantity; null is no default
  // for the rejected quantity.
  auto short_line = json::from_text<ReceiveLineInput>(R"(["l1",2])");
  ASSERT_TRUE(short_line) << short_line.error().message;
  EXPECT_EQ(*short_line, *line);
  const auto null_rejected = json::from_text<ReceiveLineInput>(R"({"line_id":"l1","received_qty":2,"rejected_qty":null})");
  ASSERT_FALSE(null_rejected);
  EXPECT_NE(null_rejected.error().message.find("invalid type: null, expected i64"), std::string::npos)
      << null_rejected.error().message;
}

class PurchaseOrderLoad : public test::PurchasingTest {};

TEST_F(PurchaseOrderLoad, ReadsLinesByNumberAndUnknownIdIsNoRows) {
  const auto supplier = add_supplier("Acme");
  add_product("123", "Tea");
  add_product("456", "Cup");
  exec("INSERT INTO purchase_orders (id, po_number, supplier_id, supplier_name, status, subtotal_cents, "
       "total_amount_cents, created_by_name, created_at, updated_at) VALUES ('po-x', 'PO-2026-000009', " +
       std::to_string(supplier) + ", 'Acme', 'sent', 950, 950, 'ana', 't1', 't2')");
  exec("INSERT INTO purchase_order_lines (id, purchase_order_id, line_no, product_barcode, product_name, "
       "quantity_ordered, unit_cost_cents, created_at) VALUES ('b', 'po-x', 2, '456', 'Cup', 1, 200, 't1'), "
       "('a', 'po-x', 1, '123', 'Tea', 3, 250, 't1')");
  auto g = guard();
  auto order = load_purchase_order(*g, "po-x");
  ASSERT_TRUE(order) << order.error().message;
  ASSERT_EQ(order->items.size(), 2u);
  EXPECT_EQ(order->items[0].id, "a");
  EXPECT_EQ(order->items[0].total_cost_cents, 750);
  EXPECT_EQ(order->items[1].id, "b");
  EXPECT_FALSE(order->received_at);
  EXPECT_EQ(order->created_by, "ana");
  auto missing = load_purchase_order(*g, "po-none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Query returned no rows");
}

}  // namespace
}  // namespace pos::purchasing
