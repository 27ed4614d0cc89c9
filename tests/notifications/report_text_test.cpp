#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/json.hpp"
#include "notifications/bot_labels.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {
namespace {

constexpr auto En = BotLanguage::English;
constexpr auto Fr = BotLanguage::French;
constexpr auto Ar = BotLanguage::Arabic;

TEST(ReportText, FormatAmountRoundsToCentsThenGroups) {
  struct Case {
    double amount;
    const char* text;
  };
  const Case cases[] = {
      {1234567.891, "1,234,567.89"},
      {-5.5, "-5.50"},
      {0.0, "0.00"},
      {-0.0, "0.00"},
      {0.999, "1.00"},
      {999.999, "1,000.00"},
      {2.999, "3.00"},
      {-0.001, "0.00"},
      {1000.0, "1,000.00"},
      {100.0, "100.00"},
      {999.0, "999.00"},
      {123456.0, "123,456.00"},
      {0.07, "0.07"},
      {std::nan(""), "0.00"},
      {1e20, "92,233,720,368,547,758.07"},
      {-1e20, "-92,233,720,368,547,758.08"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_amount(c.amount), c.text) << c.amount;
}

TEST(ReportText, EscapingIsolationAndShortening) {
  EXPECT_EQ(escape_bot_html(R"(Tom & "Jerry's" <b>)"), R"(Tom &amp; "Jerry's" &lt;b&gt;)");
  EXPECT_EQ(escape_bot_html(""), "");
  EXPECT_EQ(escape_bot_html("&amp;"), "&amp;amp;");
  EXPECT_EQ(isolate_bot_text(En, "A<B"), "A&lt;B");
  EXPECT_EQ(isolate_bot_text(Fr, "A<B"), "A&lt;B");
  EXPECT_EQ(isolate_bot_text(Ar, "A<B"), "\u2068A&lt;B\u2069");

  const std::string twenty_six(26, 'x');
  EXPECT_EQ(shorten_label(twenty_six, 26), twenty_six);
  EXPECT_EQ(shorten_label(twenty_six + "y", 26), std::string(25, 'x') + "…");
  std::string arabic;
  for (int i = 0; i < 26; ++i) arabic += "ب";
  EXPECT_EQ(shorten_label(arabic, 26), arabic);
  std::string arabic_cut;
  for (int i = 0; i < 25; ++i) arabic_cut += "ب";
  EXPECT_EQ(shorten_label(arabic + "ب", 26), arabic_cut + "…");
}

TEST(ReportText, DayPhrasesFollowTheCountingRules) {
  struct Case {
    BotLanguage lang;
    int n;
    const char* days;
    const char* last;
  };
  const Case cases[] = {
      {En, 1, "1 days", "Last 1 days"},   {Fr, 1, "1 jours", "1 derniers jours"}, {Ar, 1, "يوم واحد", "آخر يوم"},
      {Ar, 2, "يومين", "آخر يومين"},      {Ar, 3, "3 أيام", "آخر 3 أيام"},        {Ar, 7, "7 أيام", "آخر 7 أيام"},
      {Ar, 10, "10 أيام", "آخر 10 أيام"}, {Ar, 11, "11 يومًا", "آخر 11 يومًا"},     {Ar, 90, "90 يومًا", "آخر 90 يومًا"},
      {Ar, 0, "0 يومًا", "آخر 0 يومًا"},    {Ar, -1, "-1 يومًا", "آخر -1 يومًا"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(n_days_label(c.lang, c.n), c.days) << c.n;
    EXPECT_EQ(last_n_days_label(c.lang, c.n), c.last) << c.n;
  }
}

TEST(ReportText, PagingRowAndKeyboard) {
  const auto keyboard = [](const ReportButtonRow& row) { return json::to_text(build_report_keyboard({row})); };
  EXPECT_EQ(keyboard(paging_row(0, 1, "top:7:")), R"({"inline_keyboard":[[{"callback_data":"noop","text":"1/1"}]]})");
  EXPECT_EQ(
      keyboard(paging_row(0, 3, "top:7:")),
      R"({"inline_keyboard":[[{"callback_data":"noop","text":"1/3"},{"callback_data":"top:7:1","text":"➡️"}]]})");
  EXPECT_EQ(
      keyboard(paging_row(2, 3, "top:7:")),
      R"({"inline_keyboard":[[{"callback_data":"top:7:1","text":"⬅️"},{"callback_data":"noop","text":"3/3"}]]})");
  EXPECT_EQ(json::to_text(build_report_keyboard({})), R"({"inline_keyboard":[]})");

  EXPECT_EQ(page_window(0, 10, 0).pages, 1u);
  EXPECT_EQ(page_window(25, 10, 7).page, 2u);
  EXPECT_EQ(page_window(-3, 5, 4).page, 0u);
  EXPECT_EQ(page_window(20, 10, 1).pages, 2u);
}

TEST(ReportText, TemplatesInThreeLanguages) {
  EXPECT_EQ(today_summary_text(En, "2025-03-07", 3, 5, "1,000.00", "DZD", "333.33"),
            "📊 <b>Today · 2025-03-07</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Sales: <b>3</b>\n📦 Items: "
            "<b>5</b>\n"
            "💰 Revenue: <b>1,000.00 DZD</b>\n⚖️ Avg ticket: <b>333.33 DZD</b>");
  EXPECT_EQ(period_summary_text(Fr, "7 derniers jours", 1, 2, "1.00", "0.50", "EUR", "1.00"),
            "📈 <b>7 derniers jours</b>\n━━━━━━━━━━━━━━━━━━━━\n🧾 Ventes : <b>1</b>\n📦 Articles : "
            "<b>2</b>\n"
            "💰 Chiffre d'affaires : <b>1.00 EUR</b>\n📊 Bénéfice (coûts connus) : <b>0.50 EUR</b>\n"
            "⚖️ Panier moyen : <b>1.00 EUR</b>");
  EXPECT_EQ(low_stock_line_text(Ar, "🚨", "X", 0, 2), "🚨 X — <b>0</b> متبقي (الحد الأدنى 2)\n");
  EXPECT_EQ(db_error_text(Fr, "busy"), "⚠️ Erreur de base de données : busy");
  EXPECT_EQ(json::to_text(db_error_reply(Ar, "x").reply_markup),
            R"({"inline_keyboard":[[{"callback_data":"menu","text":"⬅️ الرجوع للقائمة"}]]})");
}

TEST(BotLabels, LanguageCodesAndLookups) {
  EXPECT_EQ(parse_bot_language(" FR "), Fr);
  EXPECT_EQ(parse_bot_language("ar"), Ar);
  for (auto code : {"es", "fra", "", "en"}) EXPECT_EQ(parse_bot_language(code), En) << code;
  EXPECT_EQ(parse_bot_language(std::nullopt), En);

  EXPECT_EQ(payment_filter_label(En, std::nullopt), "All payments");
  EXPECT_EQ(payment_filter_label(En, "transfer"), "All payments");
  EXPECT_EQ(payment_filter_label(En, "Cash"), "All payments");
  EXPECT_EQ(payment_filter_label(Ar, "card"), "بالبطاقة");
  EXPECT_EQ(repair_status_label(En, "in_progress"), "in_progress");
  EXPECT_EQ(repair_status_label(Fr, "ready"), "prête");
  EXPECT_EQ(repair_status_label(Fr, "completed"), "prête");
  EXPECT_EQ(repair_status_label(Ar, "lost"), "lost");
  EXPECT_EQ(credit_entry_kind_label(En, "adjustment"), "adjust");
  EXPECT_EQ(credit_entry_kind_label(En, "charge"), "charge");
  EXPECT_EQ(credit_entry_kind_label(Fr, "bonus"), "bonus");
  EXPECT_EQ(credit_account_status_label(Fr, "suspended"), "🟡 suspendu");
  for (auto role : {"owner", "", "boss"}) EXPECT_EQ(channel_role_label(Fr, role), "👑 Propriétaire") << role;
  EXPECT_EQ(channel_role_label(Ar, "workshop"), "🛠️ الورشة");
}

TEST(BotLabels, FormattersInThreeLanguages) {
  EXPECT_EQ(phone_not_found_text(En, 7), "⚠️ Phone #PH-0007 not found.");
  EXPECT_EQ(phone_not_found_text(Fr, 12345), "⚠️ Téléphone #PH-12345 introuvable.");
  EXPECT_EQ(sale_row_line(Ar, 41, "03-07 14:05", "1.00", "DZD", 1, "نقداً"),
            "<b>#41</b> · 03-07 14:05 · 1.00 DZD · 1 قطعة · نقداً\n");
  EXPECT_EQ(phones_list_header(Fr, "sold"), "📱 <b>Téléphones enregistrés · Vendus</b>\n━━━━━━━━━━━━━━━━━━━━\n");
  EXPECT_EQ(workshop_list_header(Ar, "zzz"),
            "🛠️ <b>الورشة · قيد "
            "العمل</b>\n━━━━━━━━━━━━━━━━━━━━\n");
  EXPECT_EQ(total_line(Fr, "3.00", "EUR"), "💵 <b>TOTAL : 3.00 EUR</b>");
  EXPECT_EQ(receipt_title(Ar, 9), "فاتورة البيع رقم 9");
  EXPECT_EQ(spec_sheet_caption(Ar, "Apple", "X", "35"),
            "📱 البطاقة التقنية: \u2068Apple X\u2069 (IMEI: \u206835\u2069)");
  EXPECT_EQ(purchase_contract_caption(Ar, "Apple", "X", "Ali"), "📑 عقد الشراء: \u2068Apple X\u2069 — \u2068Ali\u2069");
  EXPECT_EQ(purchase_contract_caption(En, "Apple", "X", "Ali"), "📑 Purchase Contract: Apple X — Ali");
  EXPECT_EQ(search_results_header(En, "a&amp;b", 2),
            "🔍 <b>Search results for «a&amp;b»</b> (2 found)\n━━━━━━━━━━━━━━━━━━━━\n");
  EXPECT_EQ(credit_balance_lines(En, "5.00", "DZD", " (no limit)", "🟢 active"),
            "💰 Balance: <b>5.00 DZD</b> (no limit)\n📌 Status: 🟢 "
            "active\n━━━━━━━━━━━━━━━━━━━━\n");
  EXPECT_EQ(contract_image_failed_text(Fr, "boom"), "⚠️ Impossible de créer l’image du contrat : boom");
}

}  // namespace
}  // namespace pos::notifications
