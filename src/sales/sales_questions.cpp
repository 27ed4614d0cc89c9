#include "sales/sales_questions.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/statement.hpp"
#include "sales/sales_questions_cards.hpp"
#include "sales/shop_analytics.hpp"

namespace pos::sales {
namespace {

// The three forms of a text: English, French, Arabic.
struct Texts {
  std::string_view en, fr, ar;
};

class Answerer {
 public:
  Answerer(db::Connection& connection, std::string language) : connection_(connection), language_(std::move(language)) {}

  template <class... Args>
  std::string say(const Texts& texts, const Args&... args) const {
    return fmt::format(fmt::runtime(pick_language_text(language_, texts.en, texts.fr, texts.ar)), args...);
  }

  std::optional<AssistantAnswer> best_customer();
  std::optional<AssistantAnswer> best_day();
  std::optional<AssistantAnswer> top_product();
  AssistantAnswer margin();
  Result<AssistantAnswer> low_stock();
  AssistantAnswer today();
  AssistantAnswer unknown() const;

 private:
  db::Connection& connection_;
  std::string language_;
};

// Full Unicode lower-casing; a capital sigma takes its final or medial form by position.
std::string lower_case(std::string_view text) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

bool mentions_any(std::string_view question, std::initializer_list<std::string_view> words) {
  for (auto word : words)
    if (question.find(word) != std::string_view::npos) return true;
  return false;
}

std::optional<AssistantAnswer> Answerer::best_customer() {
  struct Row {
    std::string customer_id, name;
    double spend;
  };
  auto best = db::query_row(connection_,
                            "SELECT customer_id, name, CASE WHEN total_spent_cents > 0 THEN total_spent_cents "
                            "ELSE CAST(ROUND(total_spent * 100) AS INTEGER) END / 100.0 AS sp FROM customers "
                            "WHERE COALESCE(deleted_at, '') = '' ORDER BY sp DESC LIMIT 1",
                            {}, [](const db::Row& row) -> Result<Row> {
                              return Row{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_double(2))};
                            });
  if (!best) return std::nullopt;
  return new_assistant_answer(
      "best_customer", 0.9,
      say({"Your best customer by lifetime spend is {} ({}).", "Votre meilleur client par dépenses cumulées est {} ({}).",
           "أفضل زبون حسب إجمالي الإنفاق هو {} ({})."},
          best->name, whole_amount_text(best->spend)),
      {customer_card(best->customer_id, best->name, best->spend)});
}

std::optional<AssistantAnswer> Answerer::best_day() {
  struct Row {
    std::string day;
    double revenue;
  };
  auto best = db::query_row(connection_,
                            "SELECT DATE(timestamp), SUM(CASE WHEN total_amount_cents != 0 THEN total_amount_cents "
                            "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END) / 100.0 AS rev "
                            "FROM sales WHERE payment_status='paid' AND timestamp >= datetime('now','-30 days') "
                            "GROUP BY DATE(timestamp) ORDER BY rev DESC LIMIT 1",
                            {}, [](const db::Row& row) -> Result<Row> {
                              return Row{TRY(row.get_text(0)), TRY(row.get_double(1))};
                            });
  if (!best) return std::nullopt;
  return new_assistant_answer("best_day", 0.85,
                              say({"Best day in the last 30 days: {} ({}).",
                                   "Meilleur jour des 30 derniers jours : {} ({}).",
                                   "أفضل يوم خلال آخر 30 يوماً: {} ({})."},
                                  best->day, whole_amount_text(best->revenue)),
                              {sales_day_card(best->day, best->revenue)});
}

std::optional<AssistantAnswer> Answerer::top_product() {
  struct Row {
    std::string barcode, name;
    std::int64_t quantity;
  };
  // A sum that comes back real (a fractional quantity) fails the read: no answer here.
  auto top = db::query_row(connection_,
                           "SELECT p.barcode, p.name, SUM(si.quantity) AS qty FROM sale_items si "
                           "JOIN sales s ON s.id = si.sale_id AND s.payment_status='paid' "
                           "AND s.timestamp >= datetime('now','-30 days') "
                           "JOIN products p ON p.id = si.product_id AND p.barcode = si.barcode "
                           "WHERE COALESCE(si.item_status, '') != 'voided' "
                           "GROUP BY p.id, p.barcode, p.name ORDER BY qty DESC LIMIT 1",
                           {}, [](const db::Row& row) -> Result<Row> {
                             return Row{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
                           });
  if (!top) return std::nullopt;
  return new_assistant_answer("top_product", 0.9,
                              say({"Top seller in last 30 days: {} ({} units).", "Top vente sur 30 jours : {} ({} unités).",
                                   "الأكثر مبيعاً خلال 30 يوماً: {} ({} وحدة)."},
                                  top->name, top->quantity),
                              {top_product_card(top->barcode, top->name, top->quantity)});
}

AssistantAnswer Answerer::margin() {
  struct Totals {
    double revenue, cost;
  };
  // Revenue counts each sale once; the cost goes over the sales' lines. A
  // voided line was never sold: its goods cost nothing here, as everywhere
  // else in the figures.
  const auto totals =
      db::query_row(connection_,
                    "SELECT COALESCE((SELECT SUM(CASE WHEN s.total_amount_cents != 0 THEN s.total_amount_cents "
                    "ELSE CAST(ROUND(s.total_amount * 100) AS INTEGER) END) FROM sales s "
                    "WHERE s.payment_status='paid' AND s.timestamp >= datetime('now','-30 days')), 0) / 100.0, "
                    "COALESCE((SELECT SUM(si.quantity * COALESCE(p.cost_price_cents, "
                    "CAST(ROUND(COALESCE(p.cost_price, 0) * 100) AS INTEGER))) FROM sales s "
                    "LEFT JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.barcode = si.barcode "
                    "WHERE s.payment_status='paid' AND s.timestamp >= datetime('now','-30 days') "
                    "AND COALESCE(si.item_status, '') != 'voided'), 0) / 100.0",
                    {}, [](const db::Row& row) -> Result<Totals> {
                      return Totals{TRY(row.get_double(0)), TRY(row.get_double(1))};
                    })
          .value_or(Totals{0, 0});
  const double gross = totals.revenue - totals.cost;
  const double percent = totals.revenue > 0 ? std::round(gross / totals.revenue * 100.0) : 0.0;

  struct LossRow {
    std::string barcode, name;
    std::int64_t count;
  };
  const auto loss = db::query_row(
      connection_,
      "SELECT si.barcode, COALESCE(p.name, si.barcode), COUNT(*) FROM sale_items si "
      "JOIN sales s ON s.id = si.sale_id AND s.payment_status='paid' AND s.timestamp >= datetime('now','-30 days') "
      "JOIN products p ON p.barcode = si.barcode "
      "WHERE p.cost_price_cents > 0 AND si.unit_price_cents <= p.cost_price_cents "
      "AND COALESCE(si.item_status, '') != 'voided' "
      "GROUP BY si.barcode ORDER BY COUNT(*) DESC LIMIT 1",
      {}, [](const db::Row& row) -> Result<LossRow> {
        return LossRow{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int64(2))};
      });

  std::string loss_sentence;
  std::vector<json::Value> rows{
      margin_report_card(pick_language_text(language_, "30-day margin", "Marge 30 jours", "هامش 30 يوم"), gross, percent)};
  if (loss) {
    loss_sentence = say({" Biggest drag: {} sold at-or-below cost {} times.", " Principale perte : {} vendu à perte {} fois.",
                         " أكبر سبب: {} بيع بسعر أقل من التكلفة {} مرات."},
                        loss->name, loss->count);
    rows.push_back(below_cost_product_card(loss->barcode, loss->name, loss->count));
  }
  return new_assistant_answer(
      "margin_explain", 0.8,
      say({"Last 30d revenue {}, COGS {}, gross margin {} ({}%).{}", "Sur 30j : CA {}, coût {}, marge brute {} ({} %).{}",
           "آخر 30 يوم: المبيعات {}، التكلفة {}، الربح الإجمالي {} ({}٪).{}"},
          whole_amount_text(totals.revenue), whole_amount_text(totals.cost), whole_amount_text(gross), percent + 0.0,
          loss_sentence),
      std::move(rows));
}

Result<AssistantAnswer> Answerer::low_stock() {
  auto statement = TRY(db::conn_prepare(
      connection_,
      "SELECT p.barcode, p.name, p.stock_quantity, COALESCE(SUM(si.quantity), 0) AS sold FROM products p "
      "JOIN sale_items si ON si.product_id = p.id AND si.barcode = p.barcode "
      "AND COALESCE(si.item_status, '') != 'voided' "
      "JOIN sales s ON s.id = si.sale_id AND s.payment_status='paid' AND s.timestamp >= datetime('now','-14 days') "
      "WHERE p.stock_quantity > 0 GROUP BY p.id, p.barcode, p.name, p.stock_quantity HAVING sold > 0 "
      "ORDER BY (CAST(p.stock_quantity AS REAL) / (CAST(sold AS REAL)/14)) ASC LIMIT 5"));
  // A row that cannot be read is skipped; a failed step ends the list with what was read.
  std::vector<StockoutRiskRow> risks;
  while (true) {
    auto row = statement.step();
    if (!row || !*row) break;
    if (auto risk = read_stockout_risk_row(**row)) risks.push_back(std::move(*risk));
  }

  std::string list;
  std::vector<json::Value> cards;
  for (const auto& risk : risks) {
    if (!list.empty()) list += ", ";
    list += fmt::format("{} ({})", risk.name, risk.stock_quantity);
    cards.push_back(stockout_risk_card(risk));
  }
  if (risks.empty()) list = pick_language_text(language_, "nothing urgent", "rien d'urgent", "لا شيء عاجل");
  return new_assistant_answer(
      "low_stock", 0.85,
      say({"Top stockout risks: {}.", "Risques de rupture : {}.", "أعلى مخاطر النفاد: {}."}, list), std::move(cards));
}

AssistantAnswer Answerer::today() {
  const auto totals = sum_sales_totals(connection_).value_or(TodaySalesTotals{});
  return new_assistant_answer(
      "today", 0.9,
      say({"Today: {} across {} transactions.", "Aujourd'hui : {} sur {} ventes.", "اليوم: {} عبر {} عملية بيع."},
          whole_amount_text(totals.revenue), totals.count),
      {today_report_card(pick_language_text(language_, "Today's sales", "Ventes du jour", "مبيعات اليوم"),
                         totals.revenue, totals.count)});
}

AssistantAnswer Answerer::unknown() const {
  return new_assistant_answer(
      "unknown", 0.0,
      pick_language_text(language_,
                         "I don't understand yet. Try: 'best customer', 'top product', 'profit', 'low stock', 'today'.",
                         "Je ne comprends pas encore. Essayez : 'meilleur client', 'meilleur produit', 'marge', "
                         "'rupture', 'aujourd'hui'.",
                         "لم أفهم بعد. جرّب: 'أفضل زبون'، 'أكثر منتج'، 'الربح'، 'نفاد'، 'اليوم'."),
      {});
}

}  // namespace

std::string pick_language_text(std::string_view language, std::string_view english, std::string_view french,
                               std::string_view arabic) {
  if (language == "fr") return std::string(french);
  if (language == "ar") return std::string(arabic);
  return std::string(english);
}

Result<AssistantAnswer> answer_sales_question(const db::Database& db, std::string_view question,
                                              std::string_view language) {
  auto guard = TRY(db.conn());
  const std::string asked = lower_case(question);
  const bool known_language = language == "fr" || language == "ar" || language == "en";
  Answerer answerer(*guard, std::string(known_language ? language : "en"));

  if (mentions_any(asked, {"best customer", "meilleur client", "أفضل زبون", "ahsan"}))
    if (auto answer = answerer.best_customer()) return std::move(*answer);
  if (mentions_any(asked, {"best day", "meilleur jour", "أفضل يوم"}))
    if (auto answer = answerer.best_day()) return std::move(*answer);
  if (mentions_any(asked, {"top product", "best product", "best seller", "most sold", "meilleur produit", "أكثر منتج"}))
    if (auto answer = answerer.top_product()) return std::move(*answer);
  if (mentions_any(asked, {"profit", "margin", "marge", "الربح"})) return answerer.margin();
  if (mentions_any(asked, {"low stock", "running out", "stockout", "rupture", "نفاد"})) return answerer.low_stock();
  if (mentions_any(asked, {"today", "aujourd", "اليوم", "yawm"})) return answerer.today();
  return answerer.unknown();
}

}  // namespace pos::sales
