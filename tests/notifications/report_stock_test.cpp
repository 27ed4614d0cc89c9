#include <gtest/gtest.h>

#include <string>

#include "notifications/report_inventory.hpp"
#include "notifications/report_repairs.hpp"
#include "report_test_support.hpp"

namespace pos::notifications {
namespace {

using test::button;
constexpr auto En = BotLanguage::English;
constexpr auto Fr = BotLanguage::French;
constexpr auto Ar = BotLanguage::Arabic;

class ReportStockTest : public test::ReportTest {
 protected:
  void add_product(const std::string& name, int stock, int minimum, std::int64_t price_cents = 0,
                   const std::string& extra_columns = "", const std::string& extra_values = "") {
    static int next = 0;
    exec("INSERT INTO products (barcode, name, price, price_cents, stock_quantity, min_stock" + extra_columns +
         ") VALUES ('B" + std::to_string(++next) + "', '" + name + "', " + std::to_string(price_cents / 100.0) + ", " +
         std::to_string(price_cents) + ", " + std::to_string(stock) + ", " + std::to_string(minimum) + extra_values +
         ")");
  }
};

TEST_F(ReportStockTest, LowStockListWorstFirstWithOverflowLine) {
  EXPECT_EQ(build_low_stock_report(db(), Fr),
            "✅ <b>Stock bas</b>\n━━━━━━━━━━━━━━━━━━━━\nRien à signaler. Tous les produits sont au-dessus du seuil.");
  add_product("Cable & <USB>", 0, 0);
  add_product(std::string(29, 'x'), 3, 3);
  add_product("Healthy", 9, 2);
  EXPECT_EQ(build_low_stock_report(db(), En),
            "⚠️ <b>Low stock · 2 item(s)</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "🚨 Cable &amp; &lt;USB&gt; — <b>0</b> left (min 0)\n⚠️ " +
                std::string(27, 'x') + "… — <b>3</b> left (min 3)");
  EXPECT_EQ(build_low_stock_report(db(), Ar),
            "⚠️ <b>مخزون منخفض · 2 "
            "قطعة</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "🚨 Cable &amp; &lt;USB&gt; — <b>0</b> متبقي (الحد الأدنى 0)\n⚠️ " +
                std::string(27, 'x') + "… — <b>3</b> متبقي (الحد الأدنى 3)");

  for (int i = 0; i < 28; ++i) add_product("Low" + std::to_string(i), 4, 5);
  const auto many = build_low_stock_report(db(), En);
  EXPECT_TRUE(many.starts_with("⚠️ <b>Low stock · 30 item(s)</b>\n")) << many;
  EXPECT_TRUE(many.ends_with(" left (min 5)\n…and 5 more")) << many;
}

TEST_F(ReportStockTest, SnapshotFiguresAndLegacyPrices) {
  EXPECT_EQ(build_inventory_snapshot(db(), En),
            "📦 <b>Inventory snapshot</b>\n━━━━━━━━━━━━━━━━━━━━\n🛒 Products: <b>0</b>\n🔢 Units in stock: "
            "<b>0</b>\n"
            "⚠️ Low stock: <b>0</b>\n🚨 Out of stock: <b>0</b>\n💵 Retail value: <b>0.00 DZD</b>\n"
            "🏷 Cost value: <b>0.00 DZD</b>");
  // Legacy price 12.5 with no cents; cost only in the real column; no cost.
  exec(
      "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity, "
      "min_stock) VALUES ('a', 'A', 12.5, 0, 3.333, NULL, 2, 1), ('b', 'B', 1, 100, NULL, NULL, 3, 3), "
      "('c', 'C', 50, 5000, 10, 1000, 0, 0), ('d', 'D', 50, 5000, 10, 1000, -2, 0)");
  set_currency("EUR");
  EXPECT_EQ(build_inventory_snapshot(db(), Fr),
            "📦 <b>État du stock</b>\n━━━━━━━━━━━━━━━━━━━━\n🛒 Produits : <b>4</b>\n🔢 Unités en stock : "
            "<b>3</b>\n"
            "⚠️ Stock bas : <b>1</b>\n🚨 Rupture : <b>2</b>\n💵 Valeur de vente : <b>28.00 EUR</b>\n"
            "🏷 Valeur d'achat : <b>6.66 EUR</b>");
}

TEST_F(ReportStockTest, InventoryListPagesByKind) {
  const auto empty = build_inventory_list(db(), InventoryListKind::Out, 0, Ar);
  EXPECT_EQ(empty.text, "🚨 <b>منتجات نافدة</b>\n━━━━━━━━━━━━━━━━━━━━\nلا توجد منتجات مطابقة لهذه التصفية.");
  EXPECT_EQ(markup(empty), R"({"inline_keyboard":[[)" + button("⚠️ منخفض", "inv:low:0") + "," +
                               button("🚨 نافد", "inv:out:0") + "," + button("✅ جيد", "inv:ok:0") + "],[" +
                               button("1/1", "noop") + "],[" + button("📄 PDF", "report_pdf:inventory:out") + "," +
                               button("⬅️ الرجوع للقائمة", "menu") + "]]}");

  for (int i = 0; i < 23; ++i) add_product("H" + std::to_string(10 + i), 10 + i, 1);
  add_product("Zed", 6, 1);
  add_product("Abe & Co", 6, 1);
  const auto first = build_inventory_list(db(), InventoryListKind::Healthy, 0, Fr);
  EXPECT_TRUE(
      first.text.starts_with("✅ <b>Articles avec stock sain</b>\n━━━━━━━━━━━━━━━━━━━━\n"
                             "✅ Abe &amp; Co — <b>6</b> en stock · seuil 1\n✅ Zed — <b>6</b> en stock · seuil 1\n"))
      << first.text;
  EXPECT_NE(markup(first).find("[" + button("1/3", "noop") + "," + button("➡️", "inv:ok:1") + "]"),
            std::string::npos);
  const auto last = build_inventory_list(db(), InventoryListKind::Healthy, 7, En);
  EXPECT_EQ(last.text, "✅ <b>Healthy stock items</b>\n━━━━━━━━━━━━━━━━━━━━\n✅ H32 — <b>32</b> in stock · min 1\n");
  EXPECT_NE(markup(last).find("[" + button("⬅️", "inv:ok:1") + "," + button("3/3", "noop") + "]"),
            std::string::npos);

  EXPECT_EQ(inventory_list_kind_from_key("ok"), InventoryListKind::Healthy);
  EXPECT_EQ(inventory_list_kind_from_key("healthy"), std::nullopt);
  EXPECT_EQ(markup(inventory_keyboard(En)), R"({"inline_keyboard":[[)" + button("📋 I want to see items", "inv_items") +
                                                "," + button("⬅️ Back to menu", "menu") + "]]}");
  EXPECT_EQ(markup(inventory_items_keyboard(Fr)),
            R"({"inline_keyboard":[[)" + button("⚠️ Stock bas", "inv_items_low") + "," +
                button("🚨 Rupture", "inv_items_out") + "],[" + button("✅ Sain", "inv_items_healthy") + "],[" +
                button("⬅️ Stock", "inventory") + "," + button("🏠 Menu", "menu") + "]]}");
}

TEST_F(ReportStockTest, BrokenProductTableBecomesTexts) {
  exec("PRAGMA foreign_keys = OFF; DROP TABLE products");
  EXPECT_TRUE(
      build_low_stock_report(db(), Ar).starts_with("⚠️ تعذّر قراءة المخزون المنخفض: "));
  // Every figure of the snapshot that cannot be read is 0.
  EXPECT_EQ(build_inventory_snapshot(db(), En),
            "📦 <b>Inventory snapshot</b>\n━━━━━━━━━━━━━━━━━━━━\n🛒 Products: <b>0</b>\n🔢 Units in stock: "
            "<b>0</b>\n"
            "⚠️ Low stock: <b>0</b>\n🚨 Out of stock: <b>0</b>\n💵 Retail value: <b>0.00 DZD</b>\n"
            "🏷 Cost value: <b>0.00 DZD</b>");
  const auto list = build_inventory_list(db(), InventoryListKind::Low, 0, En);
  EXPECT_EQ(list.text,
            "⚠️ <b>Low stock items</b>\n━━━━━━━━━━━━━━━━━━━━\nNo products match this "
            "filter.");
  EXPECT_NE(markup(list).find(button("📄 PDF", "report_pdf:inventory:low")), std::string::npos);
}

class ReportRepairsTest : public test::ReportTest {
 protected:
  void add_ticket(int number, const std::string& item, const std::string& status, const std::string& priority,
                  const std::string& updated_at, const std::string& received_at = "2024-05-01 10:00:00") {
    exec(
        "INSERT INTO service_orders (ticket_number, customer_name, item_name, status, priority, received_at, "
        "updated_at) VALUES (" +
        std::to_string(number) + ", 'Ali & Sons', '" + item + "', '" + status + "', '" + priority + "', '" +
        received_at + "', '" + updated_at + "')");
  }
};

TEST_F(ReportRepairsTest, OpenListUrgentFirstAndTranslatedLabels) {
  add_ticket(1, "Phone", "received", "normal", "2024-05-03");
  add_ticket(2, "Laptop <Pro>", "in_progress", "high", "2024-05-02", "2024-05-01");
  add_ticket(3, "Tablet", "ready", "urgent", "2024-05-01");
  add_ticket(4, "Watch", "waiting_parts", "someday", "2024-05-04");
  add_ticket(5, "Radio", "cancelled", "urgent", "2024-05-05");
  add_ticket(6, "TV", "delivered", "normal", "2024-05-06");
  const auto open = build_repair_list(db(), RepairListKind::Open, 0, Fr);
  EXPECT_EQ(open.text,
            "🛠️ <b>Atelier · En cours</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "<b>#3 · Tablet</b> [prête]\nAli &amp; Sons · urgente · 2024-05-01\n"
            "<b>#2 · Laptop &lt;Pro&gt;</b> [en réparation]\nAli &amp; Sons · prioritaire · 2024-05-01\n"
            "<b>#4 · Watch</b> [attente de pièces]\nAli &amp; Sons · someday · 2024-05-01\n"
            "<b>#1 · Phone</b> [reçue]\nAli &amp; Sons · normale · 2024-05-01\n");
  EXPECT_EQ(markup(open), R"({"inline_keyboard":[[)" + button("🔧 En cours", "rep:open:0") + "," +
                              button("✅ Prêtes", "rep:ready:0") + "," + button("📦 Livrées", "rep:done:0") + "],[" +
                              button("1/1", "noop") + "],[" + button("📄 PDF", "report_pdf:repairs:open") + "," +
                              button("⬅️ Retour au menu", "menu") + "]]}");
  EXPECT_EQ(build_repair_list(db(), RepairListKind::Ready, 0, En).text,
            "🛠️ <b>Workshop · Ready</b>\n━━━━━━━━━━━━━━━━━━━━\n<b>#3 · Tablet</b> [ready]\nAli &amp; Sons · "
            "urgent · "
            "2024-05-01\n");
  EXPECT_EQ(build_repair_list(db(), RepairListKind::Done, 0, Ar).text,
            "🛠️ <b>الورشة · مُسلّمة</b>\n━━━━━━━━━━━━━━━━━━━━\n<b>#6 · TV</b> [مُسلّمة]\nAli &amp; Sons · عادي "
            "· "
            "2024-05-01\n");
  exec("DELETE FROM service_orders");
  EXPECT_EQ(build_repair_list(db(), RepairListKind::Done, 0, En).text,
            "🛠️ <b>Workshop · Delivered</b>\n━━━━━━━━━━━━━━━━━━━━\nNo repair tickets match this "
            "filter.");
}

TEST_F(ReportRepairsTest, TwentyOpenTicketsMakeThreePages) {
  for (int i = 1; i <= 20; ++i) add_ticket(i, "Item", "received", "normal", "2024-05-" + std::to_string(10 + i));
  const auto last = build_repair_list(db(), RepairListKind::Open, 5, En);
  EXPECT_TRUE(last.text.ends_with("<b>#1 · Item</b> [received]\nAli &amp; Sons · normal · 2024-05-01\n")) << last.text;
  EXPECT_EQ(last.text.find("#5 "), std::string::npos);
  EXPECT_NE(last.text.find("<b>#4 · Item</b>"), std::string::npos);
  EXPECT_NE(markup(last).find("[" + button("⬅️", "rep:open:1") + "," + button("3/3", "noop") + "]"),
            std::string::npos);
  EXPECT_EQ(repair_list_kind_from_key("done"), RepairListKind::Done);
}

}  // namespace
}  // namespace pos::notifications
