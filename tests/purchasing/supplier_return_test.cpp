// Returns to suppliers through the command handler: stock moves, the ledger
// rows they book in the shop's currency, who is recorded, and that a decided
// return takes no second decision.
#include <gtest/gtest.h>

#include <string>

#include "purchasing/supplier_test_support.hpp"

namespace pos::test {
namespace {

class SupplierReturnTest : public SupplierTest {
 protected:
  void SetUp() override {
    SupplierTest::SetUp();
    exec("INSERT INTO suppliers (id, name) VALUES (5, 'Atlas')");
  }
  std::string open_rma(const std::string& fields) {
    return call_text("supplier_rma_create", R"({"rmaNumber":"RMA-1","qty":2,"operator":"typed name",)" + fields + "}");
  }
  std::string decide(std::int64_t id, const std::string& status, const std::string& extra = "") {
    return call_text("supplier_rma_update_status", R"({"rmaId":)" + std::to_string(id) + R"(,"status":")" + status +
                                                       R"(","operator":"typed name")" + extra + "}");
  }
  std::string ledger() {
    return scalar_text(
        "SELECT group_concat(kind || ':' || amount_cents || ':' || currency || ':' || COALESCE(reference, '-') || ':' "
        "|| operator || ':' || rma_id, ' ') FROM (SELECT * FROM supplier_ledger ORDER BY id)");
  }
  std::int64_t stock(const std::string& barcode) {
    return scalar_int("SELECT stock_quantity FROM products WHERE barcode = '" + barcode + "'");
  }
};

TEST_F(SupplierReturnTest, RestockBooksCostAndRejectionTakesItBackAtTheNewCost) {
  sign_in("Mina", "admin");
  insert_product("P1", 500, 10);
  EXPECT_EQ(open_rma(R"("supplierId":5,"productBarcode":"P1","productName":"Cable","restock":true)"), "<ok: 1>");
  EXPECT_EQ(stock("P1"), 12);
  // Who acted is the signed-in user, the currency is the shop's default.
  EXPECT_EQ(ledger(), "rma_debit:1000:DZD:RMA-1:Mina:1");
  EXPECT_EQ(scalar_text("SELECT status || '|' || opened_by || '|' || restocked FROM supplier_rma"), "open|Mina|1");

  exec("UPDATE products SET cost_price_cents = 700 WHERE barcode = 'P1';"
       "INSERT INTO settings (key, value) VALUES ('currency_code', 'MAD')");
  EXPECT_EQ(decide(1, "rejected"), "<ok: null>");
  EXPECT_EQ(stock("P1"), 10);
  EXPECT_EQ(ledger(), "rma_debit:1000:DZD:RMA-1:Mina:1 rma_debit_reversal:-1400:MAD:-:Mina:1");
  EXPECT_EQ(scalar_text("SELECT status || '|' || decided_by || '|' || (closed_at IS NOT NULL) FROM supplier_rma"),
            "rejected|Mina|1");

  // A second decision would take the stock back twice: refused, nothing moves.
  for (const auto* status : {"rejected", "approved", "closed", "open"}) {
    EXPECT_EQ(decide(1, status, R"(,"refundCents":300)"),
              "Invalid parameter name: Only an open supplier return can be decided")
        << status;
  }
  EXPECT_EQ(stock("P1"), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM supplier_ledger"), 2);
  EXPECT_EQ(scalar_text("SELECT status FROM supplier_rma"), "rejected");

  const auto listed = call_text("supplier_ledger_list", R"({"supplierId":5})");
  EXPECT_NE(listed.find(R"("amount_cents":-1400,"created_at":")"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"("kind":"rma_debit_reversal","operator":"Mina","reference":null})"), std::string::npos)
      << listed;
  EXPECT_EQ(call_text("supplier_ledger_list", R"({"supplierId":404})"), "<ok: []>");
}

TEST_F(SupplierReturnTest, OpeningCasesBookOnlyWhatIsDue) {
  sign_in("Mina", "admin");
  insert_product("P1", 500, 10);
  insert_product("NOCOST", std::nullopt, 1);
  struct Case {
    std::string fields;
    std::int64_t p1_stock;
    std::string ledger_after;
  };
  const Case cases[] = {
      // No restock: no stock, no ledger.
      {R"("supplierId":5,"productBarcode":"P1","restock":false)", 10, "<null>"},
      // Restock without supplier: stock only.
      {R"("productBarcode":"P1","restock":true)", 12, "<null>"},
      // A product without cost books a debit of 0.
      {R"("supplierId":5,"productBarcode":"NOCOST","restock":true)", 12, "rma_debit:0:DZD:RMA-1:Mina:3"},
      // An unknown product changes no stock and still books 0.
      {R"("supplierId":5,"productBarcode":"GHOST","restock":true)", 12,
       "rma_debit:0:DZD:RMA-1:Mina:3 rma_debit:0:DZD:RMA-1:Mina:4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_rma(c.fields).substr(0, 5), "<ok: ") << c.fields;
    EXPECT_EQ(stock("P1"), c.p1_stock) << c.fields;
    EXPECT_EQ(ledger(), c.ledger_after) << c.fields;
  }
  EXPECT_EQ(stock("NOCOST"), 3);

  // An unknown supplier fails the due ledger row and rolls the whole return back.
  EXPECT_EQ(open_rma(R"("supplierId":999,"productBarcode":"P1","restock":true)"), "FOREIGN KEY constraint failed");
  EXPECT_EQ(stock("P1"), 12);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM supplier_rma"), 4);

  // A quantity below 1 would turn a restock into a silent stock cut.
  for (const auto* qty : {"0", "-3"}) {
    EXPECT_EQ(call_text("supplier_rma_create", std::string(R"({"rmaNumber":"R","productBarcode":"P1","restock":true,)") +
                                                   R"("operator":"x","supplierId":5,"qty":)" + qty + "}"),
              "Quantity must be at least 1")
        << qty;
  }
  EXPECT_EQ(stock("P1"), 12);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM supplier_rma"), 4);
}

TEST_F(SupplierReturnTest, ApprovalBooksTheRefundAndOtherTextsOnlyMoveTheStatus) {
  sign_in("Mina", "admin");
  insert_product("P1", 500, 10);
  ASSERT_EQ(open_rma(R"("supplierId":5,"productBarcode":"P1","restock":true)"), "<ok: 1>");
  ASSERT_EQ(open_rma(R"("supplierId":5,"productBarcode":"P1","restock":true)"), "<ok: 2>");

  // A free status text stores a refund but books nothing and leaves the
  // return open to a decision only when it is "open" again.
  EXPECT_EQ(decide(1, "shipped", R"(,"refundCents":900)"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT status || '|' || refund_cents || '|' || (closed_at IS NULL) FROM supplier_rma "
                        "WHERE id = 1"),
            "shipped|900|1");
  EXPECT_EQ(decide(1, "open"), "<ok: null>");
  EXPECT_EQ(decide(1, "approved", R"(,"refundCents":1500)"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT status || '|' || refund_cents || '|' || (closed_at IS NOT NULL) FROM supplier_rma "
                        "WHERE id = 1"),
            "approved|1500|1");
  EXPECT_EQ(stock("P1"), 14);

  // Approval without a refund books nothing; "Approved" is just a text.
  EXPECT_EQ(decide(2, "Approved"), "<ok: null>");
  EXPECT_EQ(scalar_text("SELECT status || '|' || (closed_at IS NULL) FROM supplier_rma WHERE id = 2"), "Approved|1");
  EXPECT_EQ(ledger(), "rma_debit:1000:DZD:RMA-1:Mina:1 rma_debit:1000:DZD:RMA-1:Mina:2 rma_credit:1500:DZD:-:Mina:1");

  EXPECT_EQ(decide(404, "approved"), "Query returned no rows");

  // An older row without its time stamps still lists, with null there.
  exec("INSERT INTO supplier_rma (rma_number, qty, opened_at) VALUES ('OLD', 1, NULL);"
       "INSERT INTO supplier_ledger (supplier_id, kind, amount_cents, created_at) VALUES (5, 'rma_debit', 1, NULL)");
  EXPECT_NE(call_text("supplier_rma_list").find(R"("opened_at":null,"product_barcode":null)"), std::string::npos);
  EXPECT_NE(call_text("supplier_ledger_list", R"({"supplierId":5})").find(R"({"amount_cents":1,"created_at":null,)"),
            std::string::npos);

  const auto listed = call_text("supplier_rma_list");
  EXPECT_NE(listed.find(R"("qty":2,"reason":null,"refund_cents":1500,"restocked":true,"rma_number":"RMA-1",)"
                        R"("status":"approved","supplier_id":5})"),
            std::string::npos)
      << listed;
}

}  // namespace
}  // namespace pos::test
