// Deleting, restoring and reassigning sales through the command handler, on
// sales made by the real checkout or seeded by SQL.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "deletion_test_support.hpp"
#include "sales/deleted_sale_record.hpp"
#include "sales/sale_deletion_store.hpp"
#include "history/remote_approvals.hpp"

namespace pos::sales {
namespace {

class SaleDeletion : public test::DeletionTest {
 protected:
  // Every count a sale moves: products, variants, batches and the receipt
  // cost layers (a layer born empty for units sold beyond the layers never
  // holds units).
  std::string shelf() {
    const auto listed = [](const std::string& select) {
      return "(SELECT group_concat(entry, ' ') FROM (" + select + " ORDER BY 1))";
    };
    return text_value("SELECT " + listed("SELECT id || ':' || stock_quantity AS entry FROM products") + " || ' | ' || " +
                      listed("SELECT id || ':' || stock_quantity AS entry FROM product_variants") + " || ' | ' || " +
                      listed("SELECT id || ':' || quantity AS entry FROM product_batches") + " || ' | ' || " +
                      listed("SELECT id || ':' || quantity_remaining AS entry FROM inventory_cost_layers "
                             "WHERE source_kind != 'unattributed_sale'"));
  }
};

TEST_F(SaleDeletion, DeleteThenRestorePutsEveryUnitBackAndTakesItAgain) {
  sign_in("Nadia", "admin");
  const auto shirt = insert_product("SH", 2000, 10);
  const auto pills = insert_product("PL", 500, 20);
  const auto plain = insert_product("PN", 300, 10);
  exec("INSERT INTO product_variants (product_barcode, name, stock_quantity, is_active) VALUES ('SH', 'M red', 5, 1)");
  const auto variant = scalar_int("SELECT id FROM product_variants");
  exec("INSERT INTO product_batches (product_barcode, batch_id, quantity) VALUES ('PL', 'L1', 8)");
  const auto batch = scalar_int("SELECT id FROM product_batches");
  exec("INSERT INTO inventory_cost_layers (id, product_barcode, source_kind, source_id, source_line_id, acquired_at, "
       "unit_cost_cents, quantity_received, quantity_remaining) VALUES "
       "('layer-pn', 'PN', 'receipt', 'r1', 'r1', '2026-01-01T00:00:00+00:00', 110, 10, 10)");
  exec("UPDATE products SET cost_price_cents = 120 WHERE barcode = 'PN'");

  exec("INSERT INTO settings (key, value) VALUES ('currency_code', 'MAD')");
  const auto before_sale = shelf();
  const auto sale = sell(item(shirt, "SH", 1, 20, R"(,"variant_id":)" + std::to_string(variant)) + "," +
                             item(pills, "PL", 3, 5, R"(,"batch_id":"L1")") + "," + item(plain, "PN", 2, 3),
                         R"(,"amountReceived":41,"batchDecrements":[{"batch_id":)" + std::to_string(batch) +
                             R"(,"qty":3,"product_barcode":"PL"}])");
  const auto after_sale = shelf();
  ASSERT_NE(before_sale, after_sale);

  const auto answer = delete_sale(std::stoll(sale), R"(,"reason":" wrong till ")");
  ASSERT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
  EXPECT_EQ(shelf(), before_sale);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 0);
  // The lines' cost-layer takes stay on record, reversed.
  EXPECT_EQ(scalar_int("SELECT SUM(quantity) FROM inventory_layer_movements WHERE layer_id = 'layer-pn'"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.deleted' AND user = 'Nadia' AND "
                       "entity_id = '" + sale + "'"),
            1);

  // The answer: the reason untrimmed, the deletion time as local wall-clock
  // text; the lines keep their variant and batch.
  const auto deleted = json::from_text<DeletedSale>(answer);
  ASSERT_TRUE(deleted) << answer;
  EXPECT_EQ(deleted->original_sale_id, std::stoll(sale));
  EXPECT_EQ(deleted->device_id, "till-1");
  EXPECT_EQ(deleted->total_amount, 41.0);
  EXPECT_EQ(deleted->items_count, 6);
  EXPECT_EQ(deleted->deleted_reason, std::optional<std::string>(" wrong till "));
  EXPECT_TRUE(std::regex_match(deleted->deleted_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
  const auto lines = json::from_text<std::vector<checkout::SaleItem>>(deleted->items_json);
  ASSERT_TRUE(lines && lines->size() == 3) << deleted->items_json;
  EXPECT_EQ((*lines)[0].variant_id, std::optional<std::int64_t>(variant));
  EXPECT_EQ((*lines)[1].batch_id, std::optional<std::string>("L1"));
  EXPECT_EQ((*lines)[2].subtotal, 6.0);
  EXPECT_EQ((*lines)[2].imei, std::nullopt);
  EXPECT_EQ(deletion_notifications(),
            (std::vector<std::string>{
                R"(sale.refunded {"currency":"MAD","reason":" wrong till ","sale_id":)" + sale + R"(,"total":41.0})",
                R"(sale.void {"cashier":"Nadia","currency":"MAD","reason":" wrong till ","sale_id":)" + sale +
                    R"(,"total":41.0})"}));

  const auto history = json::from_text<std::vector<DeletedSale>>(call_text("get_deleted_sales_history"));
  ASSERT_TRUE(history && history->size() == 1);
  EXPECT_EQ((*history)[0].id, deleted->id);
  EXPECT_EQ((*history)[0].items_json, deleted->items_json);
  const auto history_id = std::to_string(*deleted->id);

  // The restore is a new cash sale of now, without cashier, with the same
  // lines taking the same units again.
  const auto restored = call_text("restore_sale", R"({"deletedSaleId":)" + history_id + "}");
  std::smatch match;
  const std::regex restored_shape(
      R"re(\{"amount_received":null,"change_given":null,"customer_id":null,"customer_name":null,)re"
      R"re("device_id":"till-1","discount_amount":null,"discount_type":null,"id":(\d+),"included_tax_amount":null,)re"
      R"re("items_count":6,"payment_method":null,"subtotal":null,"supplier_id":null,"supplier_name":null,)re"
      R"re("tax_amount":null,"timestamp":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d","tip_amount":null,)re"
      R"re("total_amount":41\.0\})re");
  ASSERT_TRUE(std::regex_match(restored, match, restored_shape)) << restored;
  const auto new_id = match[1].str();
  EXPECT_GT(std::stoll(new_id), std::stoll(sale));
  EXPECT_EQ(shelf(), after_sale);
  const auto row = "FROM sales WHERE id = " + new_id;
  EXPECT_EQ(text_value("SELECT status || ' ' || payment_method || ' ' || payment_status || ' ' || "
                       "COALESCE(cashier_id, 'none') " + row),
            "completed cash paid none");
  EXPECT_EQ(text_value("SELECT group_concat(barcode || ':' || quantity || ':' || COALESCE(variant_id, '-') || ':' || "
                       "COALESCE(batch_id, '-') || ':' || subtotal_cents, ' ') FROM sale_items WHERE sale_id = " +
                       new_id),
            "SH:1:" + std::to_string(variant) + ":-:2000 PL:3:-:L1:1500 PN:2:-:-:600");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM deleted_sales_history"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.restored'"), 1);

  EXPECT_EQ(call_text("restore_sale", R"({"deletedSaleId":)" + history_id + "}"), "ERR: Query returned no rows");
  EXPECT_EQ(delete_sale(987654), "ERR: Query returned no rows");
}

TEST_F(SaleDeletion, HistoryRowsAreWrittenInRecordOrderAndListedNewestFirstAsStored) {
  DeletedSale row{7, 3, "2026-01-01 10:00:00", "kitchen", 12.5, 2, "[[4,2]]", "2026-01-02 09:00:00", std::nullopt};
  EXPECT_EQ(json::to_text(row),
            R"({"id":7,"original_sale_id":3,"sale_timestamp":"2026-01-01 10:00:00","device_id":"kitchen",)"
            R"("total_amount":12.5,"items_count":2,"items_json":"[[4,2]]","deleted_at":"2026-01-02 09:00:00",)"
            R"("deleted_reason":null})");

  sign_in("Nadia", "admin");
  // An older row keeps only the real total; a text that is no JSON is passed on as it is.
  exec("INSERT INTO deleted_sales_history (original_sale_id, sale_timestamp, device_id, total_amount, "
       "total_amount_cents, items_count, items_json, deleted_at) VALUES "
       "(1, 't1', 'till-1', 12.5, 0, 1, 'not json', '2026-01-01 08:00:00'), "
       "(2, 't2', 'kitchen', 3, 300, 2, '[[4,2]]', '2026-01-03 08:00:00')");
  const auto listed = json::from_text<std::vector<DeletedSale>>(call_text("get_deleted_sales_history"));
  ASSERT_TRUE(listed && listed->size() == 2);
  EXPECT_EQ((*listed)[0].original_sale_id, 2);
  EXPECT_EQ((*listed)[1].total_amount, 12.5);
  EXPECT_EQ((*listed)[1].items_json, "not json");
  EXPECT_EQ((*listed)[1].deleted_reason, std::nullopt);
}

TEST_F(SaleDeletion, AFailureJustBeforeTheCommitLeavesEverythingAsItWas) {
  const auto tea = insert_product("T", 500, 10);
  exec("INSERT INTO floors (name) VALUES ('Main')");
  exec("INSERT INTO floor_tables (number, floor_id, status) SELECT 5, id, 'occupied' FROM floors");
  const auto sale = seed_sale(tea, 2, 500, ", table_number", ", '5'");
  const auto refused = db_delete_sale(*db_, {sale, "x", "Nadia", test::kPinnedNow},
                                      [](db::Connection&) -> Result<void> { return fail("REMOTE_APPROVAL_INVALID"); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(stock_of(tea), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(sale)), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM deleted_sales_history"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log"), 0);
  EXPECT_EQ(text_value("SELECT status FROM floor_tables"), "occupied");
}

TEST_F(SaleDeletion, RefusesSalesWhoseEffectsCannotBeUndone) {
  sign_in("Nadia", "admin");
  const auto tea = insert_product("T", 500, 10);
  exec("INSERT INTO customers (customer_id, name) VALUES ('C-1', 'Amal')");
  exec("INSERT INTO gift_cards (code, code_hash, initial_value) VALUES ('x', 'h', 10)");
  exec("INSERT INTO customer_credits (customer_id, customer_name) VALUES ('C-1', 'Amal')");
  const auto prefix = std::string("ERR: Invalid parameter name: ");
  const auto lasting = [&](const std::string& what) {
    return prefix + "This sale cannot be deleted: " + what + " cannot be undone; issue a return instead";
  };
  struct Case {
    std::string seed;  // "{sale}" stands for the sale's id
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents, "
       "included_tax_cents, added_tax_cents, total_tax_cents) VALUES ({sale}, 1, 'MA', 500, 0, 100, 100)",
       prefix + "A finalized taxed sale cannot be deleted; issue a return or credit instead"},
      {"INSERT INTO loyalty_transactions (id, customer_row_id, customer_id, customer_name, transaction_type, points, "
       "balance_after, reference, sale_id, created_at, created_by_name) SELECT 'lt-{sale}', id, 'C-1', 'Amal', "
       "'earn', 5, 5, 'sale', {sale}, '2026-01-01', 'x' FROM customers",
       lasting("its loyalty points")},
      {"INSERT INTO gift_card_transactions (card_id, type, amount, reference) SELECT id, 'redeem', -5, 'Sale #{sale}' "
       "FROM gift_cards",
       lasting("its gift-card payment")},
      {"INSERT INTO credit_transactions (credit_id, amount, type, sale_id) SELECT id, 5, 'charge', {sale} FROM "
       "customer_credits",
       lasting("its store-credit payment")},
      {"INSERT INTO voucher_codes (product_id, code, status, sold_sale_id) VALUES (" + std::to_string(tea) +
           ", 'V-{sale}', 'sold', {sale})",
       lasting("its sold voucher codes")},
      {"UPDATE sale_items SET imei = '356938035643809' WHERE sale_id = {sale}",
       lasting("its handset and serial-number records")},
      {"INSERT INTO sales (device_id, total_amount, items_count, exchange_of_sale_id) VALUES ('till-1', 0, 0, {sale})",
       lasting("its exchange")},
      {"INSERT INTO controlled_substance_log (sale_id, product_barcode, product_name, quantity, dispensed_by) VALUES "
       "('{sale}', 'T', 'Tea', 1, 'x')",
       lasting("its controlled-substance register entries")},
      {"INSERT INTO returns (product_barcode, product_name, original_sale_id) VALUES ('T', 'Tea', {sale})",
       lasting("its recorded returns")},
  };
  for (const auto& c : cases) {
    const auto sale = seed_sale(tea, 2, 500);
    exec(std::regex_replace(c.seed, std::regex("\\{sale\\}"), std::to_string(sale)));
    EXPECT_EQ(delete_sale(sale), c.answer) << c.seed;
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(sale)), 1) << c.seed;
  }
  EXPECT_EQ(stock_of(tea), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM deleted_sales_history"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'sale.deleted'"), 0);
}

TEST_F(SaleDeletion, MissingProductFailsTheWholeDeletionAndSplitTendersGoWithTheSale) {
  sign_in("Nadia", "admin");
  const auto tea = insert_product("T", 500, 10);
  const auto gone = insert_product("G", 500, 10);
  const auto sale = seed_sale(tea, 2, 500);
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) VALUES (" +
       std::to_string(sale) + ", " + std::to_string(gone) + ", 'G', 'Gone tea', 1, 5, 5)");
  exec("PRAGMA foreign_keys = OFF; DELETE FROM products WHERE barcode = 'G'; PRAGMA foreign_keys = ON;");
  EXPECT_EQ(delete_sale(sale), "ERR: Invalid parameter name: Missing product while deleting sale for 'Gone tea'");
  EXPECT_EQ(stock_of(tea), 10);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items WHERE sale_id = " + std::to_string(sale)), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM deleted_sales_history"), 0);

  const auto split = sell(item(tea, "T", 2, 5),
                          R"(,"paymentMethod":"split","splitPayments":[{"method":"cash","amount":4,"amountReceived":4,"changeGiven":0},)"
                          R"({"method":"card","amount":6,"amountReceived":6,"changeGiven":0}])");
  ASSERT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payment_splits WHERE sale_id = " + split), 2);
  const auto answer = delete_sale(std::stoll(split));
  EXPECT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_payment_splits"), 0);
  EXPECT_EQ(stock_of(tea), 10);
}

TEST_F(SaleDeletion, FreesTheRestaurantTableOnlyWhenNoOtherOpenTabIsLeft) {
  sign_in("Nadia", "admin");
  const auto tea = insert_product("T", 500, 50);
  exec("INSERT INTO floors (name) VALUES ('Main')");
  const auto floor = scalar_int("SELECT id FROM floors");
  const auto table_state = [&](int number) {
    return text_value("SELECT status || '/' || current_order_id || '/' || current_guests || '/' || seated_at FROM "
                      "floor_tables WHERE number = " + std::to_string(number));
  };
  const auto occupy = [&](int number, const std::string& status) {
    exec("INSERT INTO floor_tables (number, floor_id, status, current_order_id, current_guests, seated_at) VALUES (" +
         std::to_string(number) + ", " + std::to_string(floor) + ", '" + status + "', 'ord', 3, '12:00')");
  };
  occupy(5, "occupied");
  occupy(6, "occupied");
  occupy(7, "reserved");

  const auto paid = seed_sale(tea, 1, 500, ", table_number", ", '6'");
  seed_sale(tea, 1, 500, ", table_number, payment_status", ", '6', 'unpaid'");
  EXPECT_EQ(delete_sale(paid).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(table_state(6), "occupied/ord/3/12:00");

  EXPECT_EQ(delete_sale(seed_sale(tea, 1, 500, ", table_number", ", '7'")).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(table_state(7), "reserved/ord/3/12:00");
  EXPECT_EQ(delete_sale(seed_sale(tea, 1, 500)).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(table_state(5), "occupied/ord/3/12:00");

  EXPECT_EQ(delete_sale(seed_sale(tea, 1, 500, ", table_number", ", '5'")).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(table_state(5), "cleaning//0/");
}

TEST_F(SaleDeletion, RestoreRefusesMissingStockAndKeepsUnreadableLinesOut) {
  sign_in("Nadia", "admin");
  const auto tea = insert_product("T", 500, 2);
  exec("UPDATE products SET cost_price_cents = 310 WHERE id = " + std::to_string(tea));
  const auto line = [&](int quantity) {
    return R"([{"id":1,"sale_id":1,"product_id":)" + std::to_string(tea) +
           R"(,"barcode":"T","product_name":"Tea","quantity":)" + std::to_string(quantity) +
           R"(,"unit_price":5.0,"subtotal":)" + std::to_string(5 * quantity) + "}]";
  };
  const auto add_history = [&](const std::string& items_json, int items_count) {
    exec("INSERT INTO deleted_sales_history (original_sale_id, sale_timestamp, device_id, total_amount, "
         "total_amount_cents, items_count, items_json) VALUES (1, '2026-01-01 10:00:00', 'till-1', 15, 0, " +
         std::to_string(items_count) + ", '" + items_json + "')");
    return std::to_string(scalar_int("SELECT MAX(id) FROM deleted_sales_history"));
  };
  const auto short_stock = add_history(line(3), 3);
  EXPECT_EQ(call_text("restore_sale", R"({"deletedSaleId":)" + short_stock + "}"),
            "ERR: Invalid parameter name: Insufficient stock or missing product for 'Tea'");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sales"), 0);
  EXPECT_EQ(stock_of(tea), 2);

  // Units promised to a layaway are not there to take.
  exec("UPDATE products SET stock_quantity = 3, reserved_qty = 1 WHERE id = " + std::to_string(tea));
  EXPECT_EQ(call_text("restore_sale", R"({"deletedSaleId":)" + short_stock + "}").rfind("ERR", 0), 0u);
  exec("UPDATE products SET reserved_qty = 0 WHERE id = " + std::to_string(tea));
  const auto restored = call_text("restore_sale", R"({"deletedSaleId":)" + short_stock + "}");
  EXPECT_EQ(restored.rfind("ERR", 0), std::string::npos) << restored;
  EXPECT_EQ(stock_of(tea), 0);
  // No cost layer held the units: the line's cost is the product's cost now.
  EXPECT_EQ(scalar_int("SELECT cost_price_cents_at_sale FROM sale_items"), 310);

  // A cancelled kitchen order keeps [product_id, quantity] pairs: the sale
  // comes back without lines and without touching the stock.
  const auto kitchen = add_history("[[" + std::to_string(tea) + ",2]]", 2);
  const auto answer = call_text("restore_sale", R"({"deletedSaleId":)" + kitchen + "}");
  ASSERT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
  EXPECT_EQ(scalar_int("SELECT items_count FROM sales ORDER BY id DESC LIMIT 1"), 2);
  EXPECT_EQ(scalar_int("SELECT total_amount_cents FROM sales ORDER BY id DESC LIMIT 1"), 1500);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM sale_items"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM deleted_sales_history"), 0);
}

TEST_F(SaleDeletion, GuardsAndScope) {
  const auto tea = insert_product("T", 500, 10);
  EXPECT_EQ(delete_sale(1), "ERR: Authentication required");
  const auto cashier = sign_in("Karim", "cashier");
  EXPECT_EQ(delete_sale(1), "ERR: Permission denied: sales.delete");
  set_override(cashier.id, "sales.delete", true);
  const auto own = seed_sale(tea, 1, 500, ", cashier_id", ", " + std::to_string(cashier.id));
  const auto other = seed_sale(tea, 1, 500);
  EXPECT_EQ(delete_sale(other), "ERR: Permission denied: sale is outside your sales-history scope");
  EXPECT_EQ(delete_sale(own).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(stock_of(tea), 11);

  set_override(cashier.id, "sales", false);
  for (const auto& key : {"sales", "sales.deleted_history", "sales.view_all"}) {
    EXPECT_EQ(call_text("get_deleted_sales_history"), std::string("ERR: Permission denied: ") + key);
    set_override(cashier.id, key, true);
  }
  EXPECT_EQ(call_text("restore_sale", R"({"deletedSaleId":1})"), "ERR: Permission denied: sales.restore");
  EXPECT_EQ(denied_rows(), 6);
}

class SaleDeletionApproval : public SaleDeletion {
 protected:
  void SetUp() override {
    SaleDeletion::SetUp();
    tea_ = insert_product("T", 500, 10);
    user_ = sign_in("Karim", "cashier");
    for (const auto& key : {"sales.delete", "sales.view_all", "remote_approvals.request", "remote_approvals.sale_void"})
      set_override(user_.id, key, true);
    exec("UPDATE remote_approval_policies SET enabled = 1, min_amount_cents = 800 WHERE action = 'sale_void'");
  }
  void add_approval(const std::string& id, std::int64_t amount, const std::string& context) {
    const auto hash = history::approval_payload_hash("sale_void", amount, amount, context);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', 'sale_void', " + std::to_string(user_.id) + ", 'Karim', " + std::to_string(amount) + ", " +
         std::to_string(amount) + ", '" + context + "', '" + hash +
         "', 'approved', '2026-03-01T09:00:00Z', '2026-03-01T11:00:00Z', '2026-03-01T09:00:00Z')");
  }
  std::string status(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }
  std::int64_t tea_ = 0;
  commands::SessionUser user_;
};

TEST_F(SaleDeletionApproval, AnApprovalServesOneAttemptAndIsConsumedWithTheDeletion) {
  // Below the policy's amount no approval is asked for.
  EXPECT_EQ(delete_sale(seed_sale(tea_, 1, 500)).rfind("ERR", 0), std::string::npos);

  const auto sale = seed_sale(tea_, 2, 500);
  const auto context = std::to_string(sale) + ":1000";
  EXPECT_EQ(delete_sale(sale), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(delete_sale(sale, R"(,"approvalRequestId":"  ")"), "ERR: REMOTE_APPROVAL_REQUIRED");
  add_approval("wrong-amount", 900, context);
  EXPECT_EQ(delete_sale(sale, R"(,"approvalRequestId":"wrong-amount")"), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(status("wrong-amount"), "approved");

  add_approval("ok", 1000, context);
  const auto answer = delete_sale(sale, R"(,"approvalRequestId":"ok")");
  EXPECT_EQ(answer.rfind("ERR", 0), std::string::npos) << answer;
  EXPECT_EQ(status("ok"), "consumed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed'"), 1);

  // A deletion that fails cancels the approval it claimed.
  const auto taxed = seed_sale(tea_, 2, 500);
  exec("INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents, "
       "included_tax_cents, added_tax_cents, total_tax_cents) VALUES (" + std::to_string(taxed) +
       ", 1, 'MA', 1000, 0, 0, 0)");
  add_approval("for-taxed", 1000, std::to_string(taxed) + ":1000");
  EXPECT_EQ(delete_sale(taxed, R"(,"approvalRequestId":"for-taxed")"),
            "ERR: Invalid parameter name: A finalized taxed sale cannot be deleted; issue a return or credit instead");
  EXPECT_EQ(status("for-taxed"), "cancelled");
  EXPECT_EQ(delete_sale(taxed, R"(,"approvalRequestId":"for-taxed")"), "ERR: REMOTE_APPROVAL_INVALID");
}

TEST_F(SaleDeletion, ReassignsASaleToAnActiveCashierWithAnAuditEntry) {
  const auto tea = insert_product("T", 500, 10);
  // Reassignment is an accounts matter: no sales-history scope applies.
  const auto actor = sign_in("Nadia", "cashier");
  set_override(actor.id, "accounts.edit", true);
  const auto sale = seed_sale(tea, 1, 500);
  const auto karim = add_user("Karim", "cashier");
  const auto idle = add_user("Omar", "cashier", false);
  const auto assign = [&](std::int64_t sale_id, std::int64_t cashier) {
    return call_text("assign_sale_to_user",
                     R"({"saleId":)" + std::to_string(sale_id) + R"(,"cashierId":)" + std::to_string(cashier) + "}");
  };
  EXPECT_EQ(assign(999, karim), "ERR: assign_sale_to_user: sale 999 not found");
  EXPECT_EQ(assign(sale, 999), "ERR: assign_sale_to_user: target cashier 999 not found");
  EXPECT_EQ(assign(sale, idle), "ERR: assign_sale_to_user: target cashier " + std::to_string(idle) +
                                    " (Omar) is inactive");
  EXPECT_EQ(text_value("SELECT COALESCE(cashier_id, 'none') || is_unattributed FROM sales"), "none1");

  EXPECT_EQ(assign(sale, karim), "null");
  EXPECT_EQ(assign(sale, karim), "null");
  EXPECT_EQ(text_value("SELECT cashier_id || is_unattributed FROM sales"), std::to_string(karim) + "0");
  EXPECT_EQ(text_value("SELECT group_concat(user || '|' || details || '|' || entity_type || '|' || entity_id || '|' || "
                       "old_value || '|' || new_value || '|' || severity, ' / ') FROM audit_log WHERE action = "
                       "'sale.reassigned'"),
            "Nadia|Reassigned sale " + std::to_string(sale) + " to cashier 'Karim'|sale|" + std::to_string(sale) +
                "|null|" + std::to_string(karim) + "|medium / Nadia|Reassigned sale " + std::to_string(sale) +
                " to cashier 'Karim'|sale|" + std::to_string(sale) + "|" + std::to_string(karim) + "|" +
                std::to_string(karim) + "|medium");
  set_override(actor.id, "accounts.edit", false);
  EXPECT_EQ(assign(sale, karim), "ERR: Permission denied: accounts.edit");
}

}  // namespace
}  // namespace pos::sales
