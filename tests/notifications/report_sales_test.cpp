#include <gtest/gtest.h>

#include <string>

#include "notifications/report_sales_list.hpp"
#include "notifications/report_sales_summary.hpp"
#include "notifications/report_top_products.hpp"
#include "report_test_support.hpp"

namespace pos::notifications {
namespace {

using test::button;
constexpr auto En = BotLanguage::English;
constexpr auto Fr = BotLanguage::French;
constexpr auto Ar = BotLanguage::Arabic;

class ReportSalesTest : public test::ReportTest {};

TEST_F(ReportSalesTest, PeriodSummaryCountsOnlyPaidSalesOfTheWindow) {
  const auto costed = add_sale(40000, 2, "cash", 2);
  add_line(costed, "Coffee", 1, 40000);
  exec("UPDATE sale_items SET cost_price_cents_at_sale = 15000");
  add_sale(35000, 2, "card", 30);
  add_sale(25000, 1, "cash", 100);
  add_sale(99900, 9, "cash", 2, "unpaid");
  add_sale(77700, 7, "cash", 24 * 8);  // eight days back
  EXPECT_EQ(period_report(db(), 7, En),
            "📈 <b>Last 7 days</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Sales: <b>3</b>\n📦 Items: "
            "<b>5</b>\n"
            "💰 Revenue: <b>1,000.00 DZD</b>\n📊 Profit (costed): <b>250.00 DZD</b>\n⚖️ Avg ticket: <b>333.33 "
            "DZD</b>");

  // The legacy real column counts when the cents column holds 0.
  exec(
      "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, payment_status, timestamp) "
      "VALUES ('d', 12.5, 0, 1, 'paid', datetime('now','-1 hour'))");
  set_currency("EUR");
  EXPECT_EQ(period_report(db(), 30, Fr),
            "📈 <b>30 derniers jours</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Ventes : <b>5</b>\n📦 Articles : "
            "<b>13</b>\n"
            "💰 Chiffre d'affaires : <b>1,789.50 EUR</b>\n📊 Bénéfice (coûts connus) : <b>250.00 EUR</b>\n"
            "⚖️ Panier moyen : <b>357.90 EUR</b>");
  EXPECT_TRUE(period_report(db(), 30, Ar).starts_with("📈 <b>آخر 30 أيام</b>\n")) << period_report(db(), 30, Ar);
}

TEST_F(ReportSalesTest, TodayAndYesterdayTitlesAndEmptyWindows) {
  // Nothing sold: zeros everywhere, never a division by zero.
  EXPECT_EQ(yesterday_report(db(), Ar, test::kPinnedNow),
            "🗓 <b>الأمس · 2026-02-28</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 المبيعات: <b>0</b>\n📦 القطع: "
            "<b>0</b>\n"
            "💰 رقم الأعمال: <b>0.00 DZD</b>\n⚖️ متوسط الفاتورة: <b>0.00 DZD</b>");

  exec(
      "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, payment_status, timestamp) VALUES "
      "('d', 10, 1000, 1, 'paid', date('now','-1 day') || ' 00:00:00'),"
      "('d', 20, 2000, 2, 'paid', date('now','-1 day') || ' 23:59:59'),"
      "('d', 40, 4000, 4, 'paid', date('now') || ' 00:00:00'),"
      "('d', 80, 8000, 8, 'paid', date('now','-2 day') || ' 23:59:59')");
  EXPECT_EQ(yesterday_report(db(), En, test::kPinnedNow),
            "🗓 <b>Yesterday · 2026-02-28</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Sales: <b>2</b>\n📦 Items: "
            "<b>3</b>\n"
            "💰 Revenue: <b>30.00 DZD</b>\n⚖️ Avg ticket: <b>15.00 DZD</b>");

  set_currency("");
  EXPECT_EQ(today_report(db(), Fr, test::kPinnedNow),
            "📊 <b>Aujourd'hui · 2026-03-01</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Ventes : "
            "<b>1</b>\n"
            "📦 Articles : <b>4</b>\n💰 Chiffre d'affaires : <b>40.00 </b>\n⚖️ Panier moyen : <b>40.00 </b>");
}

TEST_F(ReportSalesTest, TopProductsTextRanksByRevenueWithMedals) {
  EXPECT_EQ(
      top_products_text(db(), 7, Fr),
      "🏆 <b>Meilleurs produits · 7 dernier(s) jour(s)</b>\n━━━━━━━━━━━━━━━━━━━━\nAucune vente sur cette période.");

  const auto sale = add_sale(100000, 10);
  const auto old = add_sale(100, 1, "cash", 24 * 40);
  const auto unpaid = add_sale(100, 1, "cash", 1, "unpaid");
  add_line(sale, "Coffee", 3, 30000);
  add_line(sale, "Coffee", 2, 20000);
  add_line(sale, "Tea & <Herbs>", 1, 40000);
  add_line(sale, std::string(27, 'L'), 1, 5000);
  add_line(sale, "Sugar", 1, 3000);
  add_line(old, "Antique", 1, 900000);
  add_line(unpaid, "Ghost", 1, 900000);
  EXPECT_EQ(top_products_text(db(), 7, En),
            "🏆 <b>Top products · last 7 day(s)</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "🥇 Coffee — ×5 · <b>500.00 DZD</b>\n"
            "🥈 Tea &amp; &lt;Herbs&gt; — ×1 · <b>400.00 DZD</b>\n"
            "🥉 " +
                std::string(25, 'L') +
                "… — ×1 · <b>50.00 DZD</b>\n"
                "   Sugar — ×1 · <b>30.00 DZD</b>");
  // Days 0 reaches every date.
  EXPECT_TRUE(top_products_text(db(), 0, Ar)
                  .starts_with("🏆 <b>أفضل المنتجات · آخر 0 يوم</b>\n━━━━━━━━━━━━━━━━━━━━\n🥇 Antique — ×1 · "
                               "<b>9,000.00 DZD</b>\n"));

  // A fractional quantity is no integer: the text form says so.
  add_line(sale, "Flour", 2.5, 100);
  EXPECT_TRUE(top_products_text(db(), 7, En).starts_with("⚠️ Unable to read top products: "))
      << top_products_text(db(), 7, En);
}

TEST_F(ReportSalesTest, TopProductsPagesTenAtATime) {
  const auto sale = add_sale(100000, 10);
  add_line(sale, "Coffee", 12, 144000);
  add_line(sale, "Tea", 2.5, 30000);
  const auto page = top_products_page(db(), 7, 0, En);
  EXPECT_EQ(page.text,
            "🏆 <b>Top products · 7 days</b>\n━━━━━━━━━━━━━━━━━━━━\n1. Coffee — ×12 · <b>1,440.00 DZD</b>\n"
            "2. Tea — ×2.5 · <b>300.00 DZD</b>\n");
  EXPECT_EQ(markup(page),
            R"({"inline_keyboard":[[)" + button("7 days", "top:7:0") + "," + button("30 days", "top:30:0") + "," +
                button("90 days", "top:90:0") + "," + button("All", "top:0:0") + "],[" + button("1/1", "noop") + "],[" +
                button("📄 PDF", "report_pdf:top:7") + "," + button("⬅️ Back to menu", "menu") + "]]}");

  const auto arabic = top_products_page(db(), 90, 0, Ar);
  EXPECT_TRUE(arabic.text.starts_with("🏆 <b>المنتجات الأكثر مبيعاً · 90 يومًا</b>\n")) << arabic.text;
  EXPECT_NE(markup(arabic).find(button("7 أيام", "top:7:0")), std::string::npos);

  for (int i = 0; i < 23; ++i) add_line(sale, "P" + std::to_string(100 + i), 1, 1000 - i);
  const auto last = top_products_page(db(), 0, 7, En);  // beyond the end: the last page
  EXPECT_TRUE(last.text.starts_with("🏆 <b>Top products · All time</b>\n━━━━━━━━━━━━━━━━━━━━\n21. P118 — ×1"))
      << last.text;
  EXPECT_NE(last.text.find("25. P122 — ×1 · <b>9.78 DZD</b>\n"), std::string::npos);
  EXPECT_NE(markup(last).find("[" + button("⬅️", "top:0:1") + "," + button("3/3", "noop") + "]"),
            std::string::npos);

  exec("DELETE FROM sale_items");
  const auto empty = top_products_page(db(), 7, 0, Fr);
  EXPECT_EQ(
      empty.text,
      "🏆 <b>Produits les plus vendus · 7 jours</b>\n━━━━━━━━━━━━━━━━━━━━\nAucun produit vendu sur cette période.");
  EXPECT_NE(markup(empty).find(button("1/1", "noop")), std::string::npos);
}

TEST_F(ReportSalesTest, SalesListPagesFiltersAndButtons) {
  exec(
      "INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count, payment_status, "
      "payment_method, timestamp) VALUES "
      "(40, 'd', 0, 0, 1, 'paid', NULL, datetime('now','-2 hours')),"
      "(41, 'd', 12.5, 1250, 3, 'paid', 'cash', datetime('now','-1 hours'))");
  const auto page = sales_list_page(db(), 'a', 7, 0, En);
  EXPECT_TRUE(
      page.text.starts_with("📈 <b>Sales report</b>\nLast 7 days · All payments\n━━━━━━━━━━━━━━━━━━━━\n<b>#41</b> · "))
      << page.text;
  EXPECT_NE(page.text.find(" · 12.50 DZD · 3 item(s) · Cash\n<b>#40</b> · "), std::string::npos) << page.text;
  EXPECT_TRUE(page.text.ends_with(" · 0.00 DZD · 1 item(s) · All payments\n")) << page.text;
  EXPECT_EQ(markup(page), R"({"inline_keyboard":[[)" + button("Today", "sales:1:a:0") + "," +
                              button("7 days", "sales:7:a:0") + "," + button("30 days", "sales:30:a:0") + "," +
                              button("All", "sales:0:a:0") + "],[" + button("All pay", "sales:7:a:0") + "," +
                              button("Cash", "sales:7:c:0") + "," + button("Card", "sales:7:d:0") + "," +
                              button("Credit", "sales:7:r:0") + "],[" + button("🧾 #41", "sale_items:41") + "," +
                              button("🧾 #40", "sale_items:40") + "],[" + button("1/1", "noop") + "],[" +
                              button("📄 PDF", "report_pdf:sales:7:a") + "," + button("⬅️ Back to menu", "menu") +
                              "]]}");

  const auto cash = sales_list_page(db(), 'c', 0, 0, Fr);
  EXPECT_TRUE(cash.text.starts_with("📈 <b>Rapport des ventes</b>\nDepuis le début · Espèces\n")) << cash.text;
  EXPECT_EQ(cash.text.find("#40"), std::string::npos);
  EXPECT_NE(markup(cash).find(button("Aujourd’hui", "sales:1:c:0")), std::string::npos);

  const auto today = sales_list_page(db(), 'x', 1, 0, Ar);
  EXPECT_TRUE(today.text.starts_with("📈 <b>تقرير المبيعات</b>\nآخر يوم · كل طرق الدفع\n")) << today.text;
  EXPECT_NE(markup(today).find(button("📄 PDF", "report_pdf:sales:1:x")), std::string::npos);

  // A sale stored without a time is still listed (all dates).
  exec(
      "INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count, payment_status, "
      "payment_method, timestamp) VALUES (42, 'd', 1, 100, 1, 'paid', 'credit', NULL)");
  EXPECT_NE(sales_list_page(db(), 'r', 0, 0, En).text.find("<b>#42</b> ·  · 1.00 DZD · 1 item(s) · Credit\n"),
            std::string::npos);

  const auto card = sales_list_page(db(), 'd', 7, 0, En);
  EXPECT_TRUE(card.text.ends_with("━━━━━━━━━━━━━━━━━━━━\nNo sales match these filters.")) << card.text;
}

TEST_F(ReportSalesTest, SalesListOfSeventeenSalesHasThreePages) {
  for (int i = 0; i < 17; ++i) add_sale(100, 1, "cash", 1 + i);
  const auto first = sales_list_page(db(), 'a', 7, 0, En);
  EXPECT_NE(markup(first).find("[" + button("1/3", "noop") + "," + button("➡️", "sales:7:a:1") + "]"),
            std::string::npos);
  const auto beyond = sales_list_page(db(), 'a', 7, 9, En);
  EXPECT_NE(markup(beyond).find("[" + button("⬅️", "sales:7:a:1") + "," + button("3/3", "noop") + "]"),
            std::string::npos);
  EXPECT_NE(markup(beyond).find("],[" + button("🧾 #17", "sale_items:17") + "],["), std::string::npos)
      << markup(beyond);
}

TEST_F(ReportSalesTest, SaleItemsListLinesAndTheSaleTotal) {
  EXPECT_EQ(sale_items_report(db(), 0, Fr), "⚠️ Vente introuvable.");
  EXPECT_EQ(sale_items_report(db(), -3, En), "⚠️ Sale not found.");
  EXPECT_EQ(sale_items_report(db(), 99, Ar),
            "🧾 <b>البيع</b> · <code>#99</code>\n━━━━━━━━━━━━━━━━━━━━\nلا توجد عناصر "
            "مسجّلة.");

  exec(
      "INSERT INTO sales (id, device_id, total_amount, total_amount_cents, items_count, payment_status, timestamp) "
      "VALUES (7, 'd', 0, 3000, 3, 'paid', '2025-03-07 14:05:33'), (8, 'd', 0, 100, 1, 'paid', '2025-03-07')");
  add_line(7, "Coffee", 2.0, 1000);
  add_line(7, "Tea <green> & co", 1.5, 1500);
  add_line(7, std::string(30, 'N'), 0.333, 500);
  EXPECT_EQ(sale_items_report(db(), 7, En),
            "🧾 <b>Sale items</b> · <code>#7</code>\n🕐 <i>2025-03-07 "
            "14:05</i>\n━━━━━━━━━━━━━━━━━━━━\n"
            "• Coffee ×2 — <b>10.00 DZD</b>\n• Tea &lt;green&gt; &amp; co ×1.50 — <b>15.00 DZD</b>\n"
            "• " +
                std::string(27, 'N') +
                "… ×0.33 — <b>5.00 DZD</b>\n━━━━━━━━━━━━━━━━━━━━\n"
                "💵 <b>TOTAL: 30.00 DZD</b>");
  add_line(8, "Refund", -1, -100);
  EXPECT_EQ(sale_items_report(db(), 8, Fr),
            "🧾 <b>Articles de la vente</b> · <code>#8</code>\n🕐 "
            "<i>2025-03-07</i>\n━━━━━━━━━━━━━━━━━━━━\n"
            "• Refund ×-1 — <b>-1.00 DZD</b>\n━━━━━━━━━━━━━━━━━━━━\n💵 <b>TOTAL : 1.00 DZD</b>");

  // Lines without a sale row (an older database): no time, no total.
  exec("PRAGMA foreign_keys = OFF");
  for (int i = 0; i < 31; ++i) add_line(50, "L" + std::to_string(i), 1, 100);
  const auto orphan = sale_items_report(db(), 50, Ar);
  EXPECT_TRUE(
      orphan.starts_with("🧾 <b>عناصر البيع</b> · <code>#50</code>\n━━━━━━━━━━━━━━━━━━━━\n• L0 "
                         "×1"))
      << orphan;
  EXPECT_TRUE(orphan.ends_with("• L29 ×1 — <b>1.00 DZD</b>\n…و 1 غير ذلك")) << orphan;

  EXPECT_EQ(markup(sale_items_keyboard(7, true, En)), R"({"inline_keyboard":[[)" +
                                                          button("📄 Download receipt PDF", "receipt_pdf:7") + "],[" +
                                                          button("⬅️ Back to menu", "menu") + "]]}");
  EXPECT_EQ(markup(sale_items_keyboard(7, false, Fr)),
            R"({"inline_keyboard":[[)" + button("⬅️ Retour au menu", "menu") + "]]}");
}

TEST_F(ReportSalesTest, BrokenTablesBecomeTextsNotFailures) {
  add_sale(1000, 1);
  // The realized profit reads the returns; without them the summary still
  // arrives, with a profit of 0.00.
  exec("DROP TABLE returns");
  EXPECT_NE(
      period_report(db(), 7, En).find("📊 Profit (costed): <b>0.00 DZD</b>\n⚖️ Avg ticket: <b>10.00 DZD</b>"),
      std::string::npos)
      << period_report(db(), 7, En);

  exec("PRAGMA foreign_keys = OFF; DROP TABLE sale_items");
  EXPECT_TRUE(top_products_text(db(), 7, Fr).starts_with("⚠️ Impossible de lire les meilleurs produits : "));
  const auto page = top_products_page(db(), 7, 0, Ar);
  EXPECT_TRUE(page.text.starts_with("⚠️ خطأ في قاعدة البيانات: ")) << page.text;
  EXPECT_EQ(markup(page), R"({"inline_keyboard":[[)" + button("⬅️ الرجوع للقائمة", "menu") + "]]}");
  EXPECT_TRUE(sale_items_report(db(), 1, En).starts_with("⚠️ Unable to read sale items: "));

  exec("DROP TABLE sales");
  EXPECT_TRUE(period_report(db(), 7, Ar).starts_with("⚠️ تعذّر قراءة المبيعات: "));
  EXPECT_TRUE(yesterday_report(db(), Fr).starts_with("⚠️ Impossible de lire les ventes d'hier : "));
  EXPECT_TRUE(today_report(db(), En).starts_with("⚠️ Unable to read today's sales: "));
  EXPECT_TRUE(sales_list_page(db(), 'a', 7, 0, En).text.starts_with("⚠️ DB error: "));
}

}  // namespace
}  // namespace pos::notifications
