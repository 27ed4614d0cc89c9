// The history's read side through the command handler: who sees which sales,
// how a page filters, sorts and counts, and the exact records it answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "db/statement.hpp"
#include "sales/sale_pages_store.hpp"
#include "sales/sale_rows.hpp"
#include "sales_test_support.hpp"

namespace pos::sales {
namespace {

using test::SalesTest;

class SalePages : public SalesTest {
 protected:
  // The ids of the sales of a page answer ({"sales":[...]}) or a list answer.
  static std::vector<std::int64_t> ids(const std::string& answer) {
    auto value = json::parse_json_value_text(answer);
    EXPECT_TRUE(value) << answer;
    if (!value) return {};
    const json::Value* list = value->is_array() ? &*value : value->get("sales");
    std::vector<std::int64_t> out;
    if (list == nullptr || !list->is_array()) return out;
    for (const auto& sale : list->as_array()) out.push_back(sale.get("id")->get_i64().value_or(-1));
    return out;
  }
  static std::int64_t total(const std::string& answer) {
    auto value = json::parse_json_value_text(answer);
    EXPECT_TRUE(value) << answer;
    return value ? value->get("total")->get_i64().value_or(-1) : -1;
  }
};

TEST_F(SalePages, UsersWithoutViewAllSeeOnlyTheirOwnPaidSales) {
  const auto other = add_user("Omar", "cashier");
  const auto nadia = sign_in("Nadia", "cashier");
  const auto own_old = insert_sale({.timestamp = "2024-05-01 09:00:00", .total_cents = 1000, .items_count = 2,
                                    .cashier_id = nadia.id});
  const auto own_new = insert_sale({.timestamp = "2024-05-02 09:00:00", .total_cents = 250, .items_count = 1,
                                    .cashier_id = nadia.id});
  insert_sale({.timestamp = "2024-05-03 09:00:00", .cashier_id = nadia.id, .payment_status = "unpaid"});
  const auto others = insert_sale({.timestamp = "2024-05-04 09:00:00", .cashier_id = other});
  const auto unattributed = insert_sale({.timestamp = "2024-05-05 09:00:00"});

  const auto page = call_text("get_sales_page", R"({"offset":0,"limit":10})");
  EXPECT_EQ(ids(page), (std::vector<std::int64_t>{own_new, own_old}));
  EXPECT_EQ(total(page), 2);
  EXPECT_EQ(call_text("get_sales_page_stats"), R"({"total_sales":2,"total_revenue":12.5,"total_items":3})");
  EXPECT_EQ(ids(call_text("get_recent_sales", R"({"limit":5})")), (std::vector<std::int64_t>{own_new, own_old}));
  EXPECT_EQ(call_text("get_all_sales"), "ERR: Permission denied: sales.view_all");
  EXPECT_EQ(denied_rows(), 0);  // the full list's refusal is not audited

  // With the key every paid sale shows, also one that no cashier rang up;
  // the open tab never does.
  set_override(nadia.id, "sales.view_all", true);
  const std::vector<std::int64_t> all_paid{unattributed, others, own_new, own_old};
  EXPECT_EQ(ids(call_text("get_sales_page", R"({"offset":0,"limit":10})")), all_paid);
  EXPECT_EQ(ids(call_text("get_all_sales")), all_paid);
  EXPECT_EQ(ids(call_text("get_recent_sales", R"({"limit":2})")), (std::vector<std::int64_t>{unattributed, others}));
  EXPECT_EQ(call_text("get_sales_page_stats"), R"({"total_sales":4,"total_revenue":32.5,"total_items":5})");

  set_override(nadia.id, "sales", false);
  for (const auto* command : {"get_sales_page_stats", "get_all_sales"})
    EXPECT_EQ(call_text(command), "ERR: Permission denied: sales") << command;
  EXPECT_EQ(denied_rows(), 2);
  session_.clear();
  EXPECT_EQ(call_text("get_sales_page_stats"), "ERR: Authentication required");
  // Arguments are read before any guard.
  EXPECT_EQ(call_text("get_sales_page", R"({"offset":0})").rfind("ERR: invalid args `limit` for command `get_sales_page`", 0),
            0u);
}

TEST_F(SalePages, OpeningASaleOutsideOnesScopeIsRefusedAndAudited) {
  const auto other = add_user("Omar", "cashier");
  const auto nadia = sign_in("Nadia", "cashier");
  const auto own = insert_sale({.cashier_id = nadia.id});
  insert_line(own, "A");
  const auto foreign = insert_sale({.cashier_id = other});
  insert_line(foreign, "B");

  EXPECT_EQ(ids(call_text("get_sale_items", "{\"saleId\":" + std::to_string(own) + "}")).size(), 1u);
  EXPECT_EQ(call_text("get_sale_tax_snapshot", "{\"saleId\":" + std::to_string(own) + "}"), "null");
  for (const auto id : {foreign, std::int64_t{9999}}) {
    for (const auto* command : {"get_sale_items", "get_sale_tax_snapshot"})
      EXPECT_EQ(call_text(command, "{\"saleId\":" + std::to_string(id) + "}"),
                "ERR: Permission denied: sale is outside your sales-history scope")
          << command << " " << id;
  }
  EXPECT_EQ(denied_rows(), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'permission.denied' AND details LIKE "
                       "'%sales.view_all%'"),
            4);

  // With the key any id may be opened; an unknown one simply has nothing.
  set_override(nadia.id, "sales.view_all", true);
  EXPECT_EQ(call_text("get_sale_items", R"({"saleId":9999})"), "[]");
  EXPECT_EQ(call_text("get_sale_tax_snapshot", R"({"saleId":9999})"), "null");
  EXPECT_EQ(ids(call_text("get_sale_items", "{\"saleId\":" + std::to_string(foreign) + "}")).size(), 1u);
}

TEST_F(SalePages, PagesFilterSortAndCountTheSameSalesAsTheirTotals) {
  sign_in("Owner", "admin");
  // id 1..5 in time order; lines carry the searchable handset details.
  const auto s1 = insert_sale({.timestamp = "2024-03-01 08:30:00", .total_cents = 1000, .items_count = 1});
  const auto s2 = insert_sale({.timestamp = "2024-03-01 12:00:00", .total_cents = 2000, .items_count = 2,
                               .device_id = "kiosk"});
  const auto s3 = insert_sale({.timestamp = "2024-03-02 09:00:00", .total_cents = 3000, .items_count = 3});
  const auto s4 = insert_sale({.timestamp = "2024-03-03 09:00:00", .total_cents = 4000, .items_count = 4});
  const auto s5 = insert_sale({.timestamp = "2024-03-03 09:00:00", .total_cents = 5000, .items_count = 5});
  insert_line(s3, "CHARGER-9");
  const auto phone_line = insert_line(s4, "PHONE");
  exec("UPDATE sale_items SET imei = '356938035643809', serial_number = 'SN-77' WHERE id = " + std::to_string(phone_line));
  insert_sale({.timestamp = "2024-03-02 10:00:00", .total_cents = 9900, .payment_status = "unpaid"});

  struct Case {
    std::string args;
    std::vector<std::int64_t> page;
    std::int64_t count;
    const char* why;
  };
  const std::vector<Case> cases = {
      {R"("offset":0,"limit":10)", {s5, s4, s3, s2, s1}, 5, "newest first; equal times by id"},
      {R"("offset":0,"limit":10,"sortDir":"asc")", {s1, s2, s3, s4, s5}, 5, "exactly asc sorts oldest first"},
      {R"("offset":0,"limit":10,"sortDir":"ASC")", {s5, s4, s3, s2, s1}, 5, "upper case is not asc"},
      {R"("offset":0,"limit":10,"sortDir":"")", {s5, s4, s3, s2, s1}, 5, "empty is not asc"},
      {R"("offset":0,"limit":0)", {}, 5, "limit 0: no rows, full count"},
      {R"("offset":2,"limit":-1)", {s3, s2, s1}, 5, "negative limit: all from offset"},
      {R"("offset":-3,"limit":2)", {s5, s4}, 5, "negative offset starts at the first row"},
      {R"("offset":0,"limit":10,"dateFrom":"2024-03-01T12:00:00.000Z")", {s5, s4, s3, s2}, 4,
       "ISO start compares as the stored form"},
      {R"("offset":0,"limit":10,"dateTo":"2024-03-03 09:00:00")", {s3, s2, s1}, 3, "the end is exclusive"},
      {R"("offset":0,"limit":10,"dateFrom":"2024-03-01","dateTo":"2024-03-02")", {s2, s1}, 2, "a day by dates"},
      {R"("offset":0,"limit":10,"dateFrom":"","dateTo":" ")", {s5, s4, s3, s2, s1}, 5, "blank bounds are no bounds"},
      {R"("offset":0,"limit":10,"search":"%")", {s5, s4, s3, s2, s1}, 5, "a lone % matches everything"},
      {R"("offset":0,"limit":10,"search":"")", {s5, s4, s3, s2, s1}, 5, "an empty search is none"},
      {R"("offset":0,"limit":10,"search":"charger")", {s3}, 1, "line barcode, any ASCII case"},
      {R"("offset":0,"limit":10,"search":"643809")", {s4}, 1, "line IMEI"},
      {R"("offset":0,"limit":10,"search":"SN-7")", {s4}, 1, "line serial"},
      {R"("offset":0,"limit":10,"search":"KIOSK")", {s2}, 1, "device"},
      {R"("offset":0,"limit":10,"search":"03-02")", {s3}, 1, "timestamp"},
      {R"("offset":0,"limit":10,"search":"50.0")", {s5}, 1, "total as its real text"},
      {R"("offset":0,"limit":10,"search":"product","dateTo":"2024-03-03")", {s3}, 1, "search and bounds together"},
  };
  for (const auto& c : cases) {
    const auto page = call_text("get_sales_page", "{" + c.args + "}");
    EXPECT_EQ(ids(page), c.page) << c.why << ": " << page;
    EXPECT_EQ(total(page), c.count) << c.why;
    // The totals describe exactly the sales the page pages through.
    const auto stats = json::parse_json_value_text(call_text("get_sales_page_stats", "{" + c.args + "}")).value();
    EXPECT_EQ(stats.get("total_sales")->get_i64(), c.count) << c.why;
  }
  EXPECT_EQ(call_text("get_sales_page_stats", R"({"dateFrom":"2024-03-02","search":null})"),
            R"({"total_sales":3,"total_revenue":120.0,"total_items":12})");
  EXPECT_EQ(call_text("get_sales_page_stats", R"({"search":"nothing like it"})"),
            R"({"total_sales":0,"total_revenue":0.0,"total_items":0})");
}

TEST_F(SalePages, RecentSalesAreAPlainListOfTheNewest) {
  sign_in("Owner", "admin");
  std::vector<std::int64_t> newest_first;
  for (int day = 1; day <= 7; ++day)
    newest_first.insert(newest_first.begin(), insert_sale({.timestamp = "2024-04-0" + std::to_string(day) + " 10:00:00"}));

  const auto five = call_text("get_recent_sales", R"({"limit":5})");
  EXPECT_EQ(five.front(), '[');
  EXPECT_EQ(ids(five), std::vector<std::int64_t>(newest_first.begin(), newest_first.begin() + 5));
  EXPECT_EQ(ids(call_text("get_recent_sales", R"({"limit":18446744073709551615})")), newest_first);
  EXPECT_EQ(call_text("get_recent_sales", R"({"limit":0})"), "[]");
  EXPECT_EQ(call_text("get_recent_sales", R"({"limit":-1})").rfind("ERR: invalid args `limit`", 0), 0u);
}

TEST_F(SalePages, SaleRecordsCarryAllKeysAndReadCentsWithTheirFallbacks) {
  sign_in("Owner", "admin");
  // A plain sale: no customer, supplier, tax summary or cash figures.
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, discount_amount, "
       "discount_amount_cents, tax_amount, tax_amount_cents, change_given, change_given_cents, tip_amount, "
       "tip_amount_cents, payment_method, discount_type) VALUES "
       "(1, '2024-01-01 10:00:00', 'till-1', 19.99, 1999, 2, NULL, 0, NULL, 0, NULL, 0, NULL, 0, NULL, NULL)");
  EXPECT_EQ(call_text("get_all_sales"),
            R"([{"id":1,"timestamp":"2024-01-01 10:00:00","device_id":"till-1","total_amount":19.99,"items_count":2,)"
            R"("payment_method":null,"discount_amount":null,"discount_type":null,"tax_amount":null,)"
            R"("included_tax_amount":null,"amount_received":null,"change_given":null,"subtotal":null,)"
            R"("tip_amount":null,"customer_id":null,"customer_name":null,"supplier_id":null,"supplier_name":null}])");

  // An older row kept only reals; the names and the included tax come from
  // their own tables; a refund-like negative total stays negative.
  exec("DELETE FROM sales");
  exec("INSERT INTO customers (customer_id, name) VALUES ('C-7', 'Amina')");
  exec("INSERT INTO suppliers (id, name) VALUES (3, 'Atlas')");
  exec("INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_method, "
       "discount_amount, discount_amount_cents, discount_type, tax_amount, tax_amount_cents, amount_received, "
       "amount_received_cents, change_given, change_given_cents, subtotal, subtotal_cents, tip_amount, "
       "tip_amount_cents, customer_id, supplier_id) VALUES "
       "(2, '2024-01-02 10:00:00', 'till-2', 12.5, 0, 1, 'card', 1.25, 0, 'fixed', 0.5, 0, 20, NULL, 7.5, 0, "
       "12.5, NULL, 0, 0, 'C-7', 3), "
       "(3, '2024-01-03 10:00:00', 'till-2', -5, -500, 1, 'cash', 0, 0, 'none', 0, 0, NULL, NULL, 0, 0, NULL, NULL, "
       "0, 0, 'nobody', NULL)");
  exec("INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents, "
       "included_tax_cents, added_tax_cents, total_tax_cents) VALUES (2, 1, 'MA', 1000, 250, 0, 250)");
  EXPECT_EQ(call_text("get_sales_page", R"({"offset":0,"limit":10,"sortDir":"asc"})"),
            R"({"sales":[{"id":2,"timestamp":"2024-01-02 10:00:00","device_id":"till-2","total_amount":12.5,)"
            R"("items_count":1,"payment_method":"card","discount_amount":1.25,"discount_type":"fixed",)"
            R"("tax_amount":0.5,"included_tax_amount":2.5,"amount_received":20.0,"change_given":7.5,)"
            R"("subtotal":12.5,"tip_amount":0.0,"customer_id":"C-7","customer_name":"Amina","supplier_id":3,)"
            R"("supplier_name":"Atlas"},)"
            R"({"id":3,"timestamp":"2024-01-03 10:00:00","device_id":"till-2","total_amount":-5.0,"items_count":1,)"
            R"("payment_method":"cash","discount_amount":0.0,"discount_type":"none","tax_amount":0.0,)"
            R"("included_tax_amount":null,"amount_received":null,"change_given":0.0,"subtotal":null,)"
            R"("tip_amount":0.0,"customer_id":"nobody","customer_name":null,"supplier_id":null,)"
            R"("supplier_name":null}],"total":2})");
  EXPECT_EQ(call_text("get_sales_page_stats"), R"({"total_sales":2,"total_revenue":7.5,"total_items":2})");

  // A cents column holding a real: the discount is dropped and the sale still
  // listed; the same in the cash received fails the list. A sale without a
  // timestamp is still listed.
  exec("UPDATE sales SET discount_amount_cents = 12.5 WHERE id = 2");
  exec("UPDATE sales SET timestamp = NULL WHERE id = 3");
  const auto listed = json::parse_json_value_text(call_text("get_all_sales")).value();
  ASSERT_EQ(listed.as_array().size(), 2u);
  EXPECT_TRUE(listed.as_array()[0].get("discount_amount")->is_null());
  EXPECT_EQ(*listed.as_array()[1].get("timestamp")->get_string(), "");
  exec("UPDATE sales SET amount_received_cents = 12.5 WHERE id = 2");
  EXPECT_EQ(call_text("get_all_sales").rfind("ERR: Invalid column type Real at index: 9", 0), 0u)
      << call_text("get_all_sales");
}

TEST_F(SalePages, SaleItemsCarryVariantAndHandsetStateInLineOrder) {
  sign_in("Owner", "admin");
  const auto sale = insert_sale({});
  exec("INSERT INTO product_variants (id, product_barcode, name, size, color) VALUES (4, 'P1', 'Tea L', 'L', 'Red')");
  exec("INSERT INTO phone_registrations (id, imei, purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
       "connection_type, source_device_id, product_barcode, device_status) VALUES "
       "(8, '356938035643809', '2026-01-01', 'S', '0600000000', 'AB1', 'X', 'Y', 'usb', 'dev', 'P1', 'blocked')");
  const auto plain = insert_line(sale, "P1", 250, 2);
  const auto variant = insert_line(sale, "P1");
  const auto handset = insert_line(sale, "P1");
  const auto lost_handset = insert_line(sale, "P1");
  const auto old = insert_line(sale, "P1");
  exec("UPDATE sale_items SET variant_id = 4, batch_id = 'B-1', dispensed_by = 'Dr K' WHERE id = " +
       std::to_string(variant));
  exec("UPDATE sale_items SET phone_registration_id = 8, imei = '356938035643809', serial_number = 'SN', "
       "warranty_months = 12, condition_snapshot = 'new' WHERE id = " + std::to_string(handset));
  exec("UPDATE sale_items SET phone_registration_id = 99 WHERE id = " + std::to_string(lost_handset));
  exec("UPDATE sale_items SET unit_price_cents = 0, unit_price = 2.5, subtotal_cents = 0, subtotal = 2.5 WHERE id = " +
       std::to_string(old));

  const auto line = [&](std::int64_t id, const std::string& middle) {
    return "{\"id\":" + std::to_string(id) + ",\"sale_id\":" + std::to_string(sale) +
           ",\"product_id\":1,\"barcode\":\"P1\",\"product_name\":\"Product P1\"," + middle +
           ",\"mutuelle_coverage_percent\":null}";
  };
  const std::string no_extras =
      R"("imei":null,"serial_number":null,"warranty_months":null,"condition_snapshot":null,)"
      R"("phone_registration_id":null,"serials":null,"variant_id":null,"variant_size":null,"variant_color":null,)"
      R"("batch_id":null,"dispensed_by":null,"device_status":null)";
  const auto expected =
      "[" + line(plain, R"("quantity":2,"unit_price":2.5,"subtotal":5.0,)" + no_extras) + "," +
      line(variant,
           R"("quantity":1,"unit_price":5.0,"subtotal":5.0,"imei":null,"serial_number":null,"warranty_months":null,)"
           R"("condition_snapshot":null,"phone_registration_id":null,"serials":null,"variant_id":4,"variant_size":"L",)"
           R"("variant_color":"Red","batch_id":"B-1","dispensed_by":"Dr K","device_status":null)") +
      "," +
      line(handset,
           R"("quantity":1,"unit_price":5.0,"subtotal":5.0,"imei":"356938035643809","serial_number":"SN",)"
           R"("warranty_months":12,"condition_snapshot":"new","phone_registration_id":8,"serials":null,)"
           R"("variant_id":null,"variant_size":null,"variant_color":null,"batch_id":null,"dispensed_by":null,)"
           R"("device_status":"blocked")") +
      "," +
      line(lost_handset,
           R"("quantity":1,"unit_price":5.0,"subtotal":5.0,"imei":null,"serial_number":null,"warranty_months":null,)"
           R"("condition_snapshot":null,"phone_registration_id":99,"serials":null,"variant_id":null,)"
           R"("variant_size":null,"variant_color":null,"batch_id":null,"dispensed_by":null,"device_status":"clear")") +
      "," + line(old, R"("quantity":1,"unit_price":2.5,"subtotal":2.5,)" + no_extras) + "]";
  EXPECT_EQ(call_text("get_sale_items", "{\"saleId\":" + std::to_string(sale) + "}"), expected);
}

TEST_F(SalePages, TaxSnapshotAnswersTheFrozenLinesInTheOrderWritten) {
  sign_in("Owner", "admin");
  const auto taxed = insert_sale({});
  const auto untaxed = insert_sale({});
  const auto sale = std::to_string(taxed);
  exec("INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, tax_id_number, tax_id_label, "
       "subtotal_before_tax_cents, included_tax_cents, added_tax_cents, fiscal_charge_cents, total_tax_cents) VALUES (" +
       sale + ", 1, 'MA', '123', 'ICE', 10000, 1667, 700, 25, 2367)");
  exec("INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
       "inclusive, kind) VALUES (" + sale + ", 'vat20', 'VAT 20%', 20, 8333, 1667, 1, 'tax'), (" + sale +
       ", 'vat7', 'VAT 7%', 7.0, 10000, 700, 0, 'tax'), (" + sale + ", 'stamp', 'Stamp', 0.25, 10000, 25, 0, 'fiscal_charge')");
  // Lines without a summary are no snapshot.
  exec("INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
       "inclusive) VALUES (" + std::to_string(untaxed) + ", 'vat20', 'VAT 20%', 20, 100, 20, 0)");

  EXPECT_EQ(call_text("get_sale_tax_snapshot", "{\"saleId\":" + sale + "}"),
            R"({"enabled":true,"jurisdiction_code":"MA","tax_id_number":"123","tax_id_label":"ICE",)"
            R"("subtotal_before_tax_cents":10000,"included_tax_cents":1667,"added_tax_cents":700,)"
            R"("fiscal_charge_cents":25,"total_tax_cents":2367,"lines":[)"
            R"({"tax_rate_id":"vat20","name":"VAT 20%","rate":20.0,"taxable_amount_cents":8333,"tax_amount_cents":1667,)"
            R"("inclusive":true,"kind":"tax"},)"
            R"({"tax_rate_id":"vat7","name":"VAT 7%","rate":7.0,"taxable_amount_cents":10000,"tax_amount_cents":700,)"
            R"("inclusive":false,"kind":"tax"},)"
            R"({"tax_rate_id":"stamp","name":"Stamp","rate":0.25,"taxable_amount_cents":10000,"tax_amount_cents":25,)"
            R"("inclusive":false,"kind":"fiscal_charge"}]})");
  EXPECT_EQ(call_text("get_sale_tax_snapshot", "{\"saleId\":" + std::to_string(untaxed) + "}"), "null");
}

// The readers other screens use: the newest sales in full form, a purchase
// history's briefs with at most twelve lines, and a deleted sale's lines.
TEST_F(SalePages, BriefAndSnapshotReadersServeTheOtherHistories) {
  const auto older = insert_sale({.timestamp = "2024-02-01 10:00:00"});
  const auto newer = insert_sale({.timestamp = "2024-02-02 10:00:00", .total_cents = 4200});
  insert_sale({.timestamp = "2024-02-03 10:00:00", .payment_status = "unpaid"});
  std::vector<std::int64_t> lines;
  for (int i = 0; i < 20; ++i) lines.push_back(insert_line(newer, "L" + std::to_string(i), 100 + i));

  auto full = db_get_all_sales_full(*db_, 1);
  ASSERT_TRUE(full) << full.error().message;
  ASSERT_EQ(full->size(), 1u);
  EXPECT_EQ((*full)[0].id, newer);
  EXPECT_EQ((*full)[0].total_amount, 42.0);
  EXPECT_EQ(db_get_all_sales_full(*db_, -1).value().size(), 2u);
  EXPECT_EQ(db_get_all_sales(*db_).value().back().id, older);

  auto g = guard();
  auto brief = db::query_row(*g, "SELECT " + std::string(kSaleBriefColumns) + " FROM sales WHERE id = ?1", {newer},
                             read_sale_brief_row);
  ASSERT_TRUE(brief) << brief.error().message;
  brief->items = db::query_rows(*g, kSaleLineBriefQuery, {newer}, read_sale_line_brief_row).value();
  ASSERT_EQ(brief->items.size(), 12u);
  EXPECT_EQ(brief->items[11].product_name, "Product L11");
  EXPECT_EQ(json::to_text(brief->items[1]), R"({"product_name":"Product L1","quantity":1,"unit_price":1.01,"subtotal":1.01})");
  brief->items.clear();
  EXPECT_EQ(json::to_text(*brief), R"({"sale_id":2,"timestamp":"2024-02-02 10:00:00","total_amount":42.0,)"
                                   R"("items_count":1,"payment_method":"cash","discount_amount":0.0,"items":[]})");

  auto snapshot = db::query_rows(*g, "SELECT " + std::string(kSaleItemSnapshotColumns) + " FROM sale_items WHERE sale_id=?1",
                                 {newer}, read_sale_item_snapshot_row);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  ASSERT_EQ(snapshot->size(), 20u);
  EXPECT_EQ((*snapshot)[3].id, lines[3]);
  EXPECT_EQ((*snapshot)[3].unit_price, 1.03);
  EXPECT_FALSE((*snapshot)[3].device_status);

  // A real that is not finite is written as null.
  SaleRecord odd;
  odd.total_amount = std::numeric_limits<double>::quiet_NaN();
  odd.tip_amount = std::numeric_limits<double>::infinity();
  const auto text = json::to_text(odd);
  EXPECT_NE(text.find(R"("total_amount":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("tip_amount":null)"), std::string::npos) << text;
}

}  // namespace
}  // namespace pos::sales
