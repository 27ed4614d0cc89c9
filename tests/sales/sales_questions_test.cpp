// Short sales questions answered from the database in English, French and
// Arabic, with their result cards.
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "sales/sales_questions.hpp"
#include "sales/sales_questions_cards.hpp"

namespace pos::sales {
namespace {

constexpr std::string_view kHintEn =
    "I don't understand yet. Try: 'best customer', 'top product', 'profit', 'low stock', 'today'.";
constexpr std::string_view kHintAr = "لم أفهم بعد. جرّب: 'أفضل زبون'، 'أكثر منتج'، 'الربح'، 'نفاد'، 'اليوم'.";

class SalesQuestions : public test::CommandsTest {
 protected:
  AssistantAnswer ask(std::string_view question, std::string_view language = "en") {
    auto answer = answer_sales_question(*db_, question, language);
    EXPECT_TRUE(answer) << question << ": " << (answer ? "" : answer.error().message);
    return answer.value_or(AssistantAnswer{});
  }

  static std::string rows_text(const AssistantAnswer& answer) {
    return json::json_value_to_text(json::Value(json::Array(answer.rows)));
  }

  std::string text_of_sql(const std::string& sql) {
    auto g = guard();
    return db::query_row(*g, sql, {}, db::read_text).value_or("?");
  }

  // Customers, two busy days two and three days ago, an unpaid and an old
  // sale, two of today's sales without lines, and two products, one of them
  // sold below its cost.
  void seed_shop() {
    exec(R"(
      INSERT INTO customers (customer_id, name, total_spent, total_spent_cents, deleted_at) VALUES
        ('C1', 'Amina', 1500, 150000, NULL), ('C2', 'Bilal', 2000.5, 0, ''), ('C3', 'Gone', 99999, 9999900, '2024-01-01');
      INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity) VALUES
        (1, 'TEA', 'Tea', 12, 1200, 10, 1000, 3), (2, 'SOAP', 'Soap', 6, 600, 5, 500, 10),
        (3, 'RICE', 'Rice', 2, 200, 1, 100, 0);
      INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status) VALUES
        (1, datetime('now', '-2 days'), 'till', 100, 10000, 1, 'paid'),
        (2, datetime('now', '-2 days'), 'till', 50, 5000, 1, 'paid'),
        (3, datetime('now', '-3 days'), 'till', 120, 12000, 1, 'paid'),
        (4, datetime('now', '-4 days'), 'till', 999, 99900, 1, 'unpaid'),
        (5, datetime('now', '-40 days'), 'till', 5000, 500000, 1, 'paid'),
        (6, datetime('now'), 'till', 12.5, 0, 0, 'paid'),
        (7, datetime('now'), 'till', 3, 300, 0, 'paid');
      INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents,
                              subtotal, subtotal_cents) VALUES
        (1, 1, 'TEA', 'Tea', 5, 12, 1200, 60, 6000),
        (2, 2, 'SOAP', 'Soap', 2, 4, 400, 8, 800),
        (3, 2, 'SOAP', 'Soap', 1, 4, 400, 4, 400),
        (4, 2, 'SOAP', 'Soap', 20, 4, 400, 80, 8000),
        (5, 2, 'SOAP', 'Soap', 50, 4, 400, 200, 20000),
        (5, 3, 'RICE', 'Rice', 9, 2, 200, 18, 1800);
    )");
  }
};

TEST_F(SalesQuestions, EachGroupAnswersInTheChosenLanguage) {
  seed_shop();
  const std::string best_day = text_of_sql("SELECT date('now', '-2 days')");
  const struct {
    std::string question, language, intent;
    double confidence;
    std::string answer;
  } cases[] = {
      {"WHO IS MY BEST CUSTOMER", "en", "best_customer", 0.9, "Your best customer by lifetime spend is Bilal (2000)."},
      {"Qui est mon meilleur client ?", "fr", "best_customer", 0.9,
       "Votre meilleur client par dépenses cumulées est Bilal (2000)."},
      {"من هو أفضل زبون؟", "ar", "best_customer", 0.9, "أفضل زبون حسب إجمالي الإنفاق هو Bilal (2000)."},
      {"ahsan", "FR", "best_customer", 0.9, "Your best customer by lifetime spend is Bilal (2000)."},
      {"best day and today?", "es", "best_day", 0.85, "Best day in the last 30 days: " + best_day + " (150)."},
      {"Meilleur jour", "fr", "best_day", 0.85, "Meilleur jour des 30 derniers jours : " + best_day + " (150)."},
      {"what's my top product", "en", "top_product", 0.9, "Top seller in last 30 days: Tea (5 units)."},
      {"Meilleur produit", "fr", "top_product", 0.9, "Top vente sur 30 jours : Tea (5 unités)."},
      {"أكثر منتج", "ar", "top_product", 0.9, "الأكثر مبيعاً خلال 30 يوماً: Tea (5 وحدة)."},
      // revenue 285.5 and gross 220.5 print to the even neighbour
      {"Explain my PROFIT", "en", "margin_explain", 0.8,
       "Last 30d revenue 286, COGS 65, gross margin 220 (77%). Biggest drag: Soap sold at-or-below cost 2 times."},
      {"ma marge", "fr", "margin_explain", 0.8,
       "Sur 30j : CA 286, coût 65, marge brute 220 (77 %). Principale perte : Soap vendu à perte 2 fois."},
      {"الربح", "ar", "margin_explain", 0.8,
       "آخر 30 يوم: المبيعات 286، التكلفة 65، الربح الإجمالي 220 (77٪). أكبر سبب: Soap بيع بسعر أقل من التكلفة 2 مرات."},
      {"what is Running Out", "en", "low_stock", 0.85, "Top stockout risks: Tea (3), Soap (10)."},
      {"rupture", "fr", "low_stock", 0.85, "Risques de rupture : Tea (3), Soap (10)."},
      {"نفاد", "ar", "low_stock", 0.85, "أعلى مخاطر النفاد: Tea (3), Soap (10)."},
      {"yawm", "", "today", 0.9, "Today: 16 across 2 transactions."},
      {"Aujourd'hui ?", "fr", "today", 0.9, "Aujourd'hui : 16 sur 2 ventes."},
      {"اليوم", "ar", "today", 0.9, "اليوم: 16 عبر 2 عملية بيع."},
      {"hello", "ar", "unknown", 0.0, std::string(kHintAr)},
      {"", "en", "unknown", 0.0, std::string(kHintEn)},
  };
  for (const auto& c : cases) {
    const auto answer = ask(c.question, c.language);
    EXPECT_EQ(answer.intent, c.intent) << c.question;
    EXPECT_EQ(answer.confidence, c.confidence) << c.question;
    EXPECT_EQ(answer.answer, c.answer) << c.question;
    EXPECT_TRUE(answer.proposals.empty() && answer.interview.empty() && !answer.active_skill) << c.question;
  }
}

TEST_F(SalesQuestions, CardsNameWhatTheyOpen) {
  seed_shop();
  const std::string day = text_of_sql("SELECT date('now', '-2 days')");
  const std::pair<std::string, std::string> cases[] = {
      {"best customer",
       R"([{"action":"open_customer","customer_id":"C2","entity_type":"customer","subtitle":"2000 lifetime spend","title":"Bilal"}])"},
      {"best day",
       R"([{"action":"open_sales","date":")" + day + R"(","entity_type":"sales_day","subtitle":"150 revenue","title":")" +
           day + R"("}])"},
      {"top product",
       R"([{"action":"open_product","barcode":"TEA","entity_type":"product","subtitle":"5 units · last 30 days","title":"Tea"}])"},
      {"profit",
       R"j([{"action":"open_analytics","entity_type":"report","report":"margin","subtitle":"220 gross margin (77%)","title":"30-day margin"},)j"
       R"({"action":"open_product","barcode":"SOAP","entity_type":"product","subtitle":"2 at-or-below cost sales","title":"Soap"}])"},
      {"low stock",
       R"([{"action":"open_product","barcode":"TEA","entity_type":"product","subtitle":"3 in stock · 5 sold / 14d","title":"Tea"},)"
       R"({"action":"open_product","barcode":"SOAP","entity_type":"product","subtitle":"10 in stock · 3 sold / 14d","title":"Soap"}])"},
      {"today",
       R"([{"action":"open_sales","entity_type":"report","report":"today","subtitle":"16 · 2 transactions","title":"Today's sales"}])"},
  };
  for (const auto& [question, cards] : cases) EXPECT_EQ(rows_text(ask(question)), cards) << question;

  // Only the two report titles are localized.
  EXPECT_EQ(*ask("marge", "fr").rows[0].get("title")->get_string(), "Marge 30 jours");
  EXPECT_EQ(*ask("marge", "fr").rows[0].get("subtitle")->get_string(), "220 gross margin (77%)");
  EXPECT_EQ(*ask("اليوم", "ar").rows[0].get("title")->get_string(), "مبيعات اليوم");
  EXPECT_EQ(*ask("اليوم", "ar").rows[0].get("subtitle")->get_string(), "16 · 2 transactions");
}

TEST_F(SalesQuestions, AnEmptyShopFallsThroughOrAnswersZeros) {
  const struct {
    std::string question, language, intent, answer, cards;
  } cases[] = {
      // no customer row: the best-customer group does not answer
      {"best customer", "en", "unknown", std::string(kHintEn), "[]"},
      {"best customer today", "en", "today", "Today: 0 across 0 transactions.",
       R"([{"action":"open_sales","entity_type":"report","report":"today","subtitle":"0 · 0 transactions","title":"Today's sales"}])"},
      {"top product", "en", "unknown", std::string(kHintEn), "[]"},
      {"profit", "en", "margin_explain", "Last 30d revenue 0, COGS 0, gross margin 0 (0%).",
       R"j([{"action":"open_analytics","entity_type":"report","report":"margin","subtitle":"0 gross margin (0%)","title":"30-day margin"}])j"},
      {"low stock", "en", "low_stock", "Top stockout risks: nothing urgent.", "[]"},
      {"stockout", "fr", "low_stock", "Risques de rupture : rien d'urgent.", "[]"},
      {"نفاد", "ar", "low_stock", "أعلى مخاطر النفاد: لا شيء عاجل.", "[]"},
  };
  for (const auto& c : cases) {
    const auto answer = ask(c.question, c.language);
    EXPECT_EQ(answer.intent, c.intent) << c.question;
    EXPECT_EQ(answer.answer, c.answer) << c.question;
    EXPECT_EQ(rows_text(answer), c.cards) << c.question;
  }
  EXPECT_EQ(json::to_text(ask("hello")),
            R"({"intent":"unknown","confidence":0.0,"answer":")" + std::string(kHintEn) +
                R"(","rows":[],"proposals":[],"interview":[],"activeSkill":null})");
}

TEST_F(SalesQuestions, PercentRoundsHalfAwayAndFractionalQuantitiesAreLeftOut) {
  const auto sell = [&](std::int64_t total_cents, std::int64_t cost_cents) {
    exec("DELETE FROM sale_items; DELETE FROM sales; DELETE FROM products;");
    exec("INSERT INTO products (id, barcode, name, price, cost_price, cost_price_cents) VALUES (1, 'P', 'P', 1, 1, " +
         std::to_string(cost_cents) + ");"
         "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES "
         "(1, datetime('now', '-1 day'), 'till', 1, " + std::to_string(total_cents) + ", 1);"
         "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
         "subtotal, subtotal_cents) VALUES (1, 1, 'P', 'P', 1, 99, 9900, 99, 9900);");
  };
  sell(1000, 766);  // 23.4 %
  EXPECT_EQ(ask("margin").answer, "Last 30d revenue 10, COGS 8, gross margin 2 (23%).");
  sell(200, 153);  // 23.5 %
  EXPECT_EQ(ask("margin").answer, "Last 30d revenue 2, COGS 2, gross margin 0 (24%).");
  sell(100, 250);  // a loss: -150 %
  EXPECT_EQ(ask("margin").answer, "Last 30d revenue 1, COGS 2, gross margin -2 (-150%).");
  // A voided line was never sold: neither its cost nor a below-cost count.
  exec("INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
       "subtotal, subtotal_cents, item_status) VALUES (1, 1, 'P', 'P', 5, 1, 100, 5, 500, 'voided')");
  EXPECT_EQ(ask("margin").answer, "Last 30d revenue 1, COGS 2, gross margin -2 (-150%).");

  // A fractional quantity makes the sums real: the top product does not
  // answer and the product is left out of the stock-out risks.
  exec(R"(
    INSERT INTO products (id, barcode, name, price, stock_quantity) VALUES
      (2, 'FLOUR', 'Flour', 1, 5), (3, 'SALT', 'Salt', 1, 4);
    INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count) VALUES
      (2, datetime('now', '-1 day'), 'till', 3, 300, 2);
    INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal) VALUES
      (2, 2, 'FLOUR', 'Flour', 1.5, 1, 1.5), (2, 3, 'SALT', 'Salt', 1, 1, 1);
    DELETE FROM sale_items WHERE sale_id = 1;
  )");
  EXPECT_EQ(ask("top product").intent, "unknown");
  EXPECT_EQ(ask("low stock").answer, "Top stockout risks: Salt (4).");
}

TEST(SalesQuestionText, LanguagePickAndWholeAmounts) {
  EXPECT_EQ(pick_language_text("fr", "en", "fr", "ar"), "fr");
  EXPECT_EQ(pick_language_text("ar", "en", "fr", "ar"), "ar");
  for (const auto* other : {"en", "FR", "es", "", "fra"}) EXPECT_EQ(pick_language_text(other, "en", "fr", "ar"), "en");

  const std::pair<double, std::string_view> amounts[] = {
      {0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {2.4999, "2"}, {1234567.5, "1234568"}, {-0.4, "0"}, {-2.5, "-2"}, {-2.6, "-3"},
  };
  for (const auto& [amount, text] : amounts) EXPECT_EQ(whole_amount_text(amount), text) << amount;
  EXPECT_EQ(json::json_value_to_text(stockout_risk_card({"B1", "Milk", 12, 30})),
            R"({"action":"open_product","barcode":"B1","entity_type":"product","subtitle":"12 in stock · 30 sold / 14d","title":"Milk"})");
}

}  // namespace
}  // namespace pos::sales
