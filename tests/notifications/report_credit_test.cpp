#include <gtest/gtest.h>

#include <string>

#include "notifications/report_credit.hpp"
#include "report_test_support.hpp"

namespace pos::notifications {
namespace {

using test::button;
constexpr auto En = BotLanguage::English;
constexpr auto Fr = BotLanguage::French;
constexpr auto Ar = BotLanguage::Arabic;

class ReportCreditTest : public test::ReportTest {
 protected:
  void add_account(int id, const std::string& name, std::int64_t balance_cents, std::int64_t limit_cents = 0,
                   const std::string& status = "active", const std::string& phone = "") {
    exec(
        "INSERT INTO customer_credits (id, customer_id, customer_name, customer_phone, credit_limit, "
        "credit_limit_cents, current_balance, current_balance_cents, status) VALUES (" +
        std::to_string(id) + ", 'c', '" + name + "', '" + phone + "', 0, " + std::to_string(limit_cents) + ", 0, " +
        std::to_string(balance_cents) + ", '" + status + "')");
  }
  void add_movement(int account, const std::string& type, std::int64_t cents, const std::string& created_at,
                    const std::string& reference = "", const std::string& notes = "", const std::string& by = "") {
    exec(
        "INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, reference, notes, created_at, "
        "recorded_by) VALUES (" +
        std::to_string(account) + ", 0, " + std::to_string(cents) + ", '" + type + "', '" + reference + "', '" + notes +
        "', '" + created_at + "', '" + by + "')");
  }
};

TEST_F(ReportCreditTest, OverviewListsTheLargestBalancesAndButtons) {
  const auto nothing = build_credit_overview(db(), Fr);
  EXPECT_EQ(nothing.text, "💳 <b>Crédit clients</b>\n━━━━━━━━━━━━━━━━━━━━\nAucun solde en cours. 🎉");
  EXPECT_EQ(markup(nothing), R"({"inline_keyboard":[[)" + button("⬅️ Retour au menu", "menu") + "]]}");

  add_account(1, "Amine & Co", 50000, 50000);
  exec(
      "INSERT INTO customer_credits (id, customer_id, customer_name, credit_limit, current_balance, "
      "current_balance_cents, status) VALUES (2, 'c', 'Legacy', 0, 12.5, 0, 'active')");
  add_account(3, std::string(25, 'Z'), 100);
  add_account(4, "Zero", 0);
  add_account(5, "Negative", -500);
  add_account(6, "Held", 90000, 0, "suspended");
  const auto overview = build_credit_overview(db(), En);
  EXPECT_EQ(overview.text,
            "💳 <b>Customer credit</b> · 3 owe(s) you\n💰 Total outstanding: <b>513.50 DZD</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "• Amine &amp; Co — <b>500.00 DZD</b> / 500.00 max\n• Legacy — <b>12.50 DZD</b>\n• " +
                std::string(23, 'Z') + "… — <b>1.00 DZD</b>\n━━━━━━━━━━━━━━━━━━━━\nTap a name to see who, what, when.");
  EXPECT_EQ(markup(overview), R"({"inline_keyboard":[[)" + button("💳 Amine & Co", "credit_tx:1") + "],[" +
                                  button("💳 Legacy", "credit_tx:2") + "],[" +
                                  button("💳 " + std::string(25, 'Z'), "credit_tx:3") + "],[" +
                                  button("⬅️ Back to menu", "menu") + "]]}");
  EXPECT_TRUE(build_credit_overview(db(), Ar).text.find("• Amine &amp; Co — <b>500.00 DZD</b> / الحد 500.00\n") !=
              std::string::npos);
}

TEST_F(ReportCreditTest, OverviewHeaderCoversEveryDebtorBeyondTheFifteenListed) {
  for (int i = 1; i <= 17; ++i) add_account(i, "C" + std::to_string(i), i * 100);
  const auto overview = build_credit_overview(db(), En);
  EXPECT_TRUE(
      overview.text.starts_with("💳 <b>Customer credit</b> · 17 owe(s) you\n💰 Total outstanding: <b>153.00 DZD</b>\n"))
      << overview.text;
  EXPECT_NE(overview.text.find("• C3 — "), std::string::npos);
  EXPECT_EQ(overview.text.find("• C2 — "), std::string::npos);
  EXPECT_EQ(overview.text.find("• C1 — "), std::string::npos);
}

TEST_F(ReportCreditTest, HistoryShowsTheTenLatestMovements) {
  for (auto bad : {0, -4}) {
    EXPECT_EQ(build_credit_history(db(), bad, En), "⚠️ Credit account not found.");
  }
  EXPECT_EQ(build_credit_history(db(), 77, Ar), "⚠️ حساب الدين غير موجود.");

  add_account(9, "Nadia <VIP>", 12345, 0, "suspended", "0550 & 1");
  EXPECT_EQ(build_credit_history(db(), 9, Fr),
            "💳 <b>Nadia &lt;VIP&gt;</b>\n📞 <i>0550 &amp; 1</i>\n💰 Solde : <b>123.45 DZD</b> (pas de limite)\n"
            "📌 Statut : 🟡 suspendu\n━━━━━━━━━━━━━━━━━━━━\nAucune transaction enregistrée pour "
            "l'instant.");

  add_movement(9, "charge", 5000, "2024-03-01 09:00:00", "INV-1", "", "Sara");
  add_movement(9, "payment", 2000, "2024-03-05 14:07:09");
  add_movement(9, "adjustment", -500, "2024-03-05 14:07:09", "", std::string(61, 'n'));
  add_movement(9, "gift", 100, "2024-03-05");
  EXPECT_EQ(build_credit_history(db(), 9, En),
            "💳 <b>Nadia &lt;VIP&gt;</b>\n📞 <i>0550 &amp; 1</i>\n💰 Balance: <b>123.45 DZD</b> (no limit)\n"
            "📌 Status: 🟡 suspended\n━━━━━━━━━━━━━━━━━━━━\n📜 <b>Last 4 "
            "transaction(s)</b>\n"
            "\n🔵 <b>adjust</b> −5.00 DZD · <i>03-05 14:07</i>\n   👤 by <b>—</b>\n   📝 " +
                std::string(59, 'n') +
                "…\n"
                "\n🟢 <b>payment</b> −20.00 DZD · <i>03-05 14:07</i>\n   👤 by <b>—</b>\n"
                "\n• <b>gift</b> +1.00 DZD · <i>2024-03-05</i>\n   👤 by <b>—</b>\n"
                "\n🔺 <b>charge</b> +50.00 DZD · <i>03-01 09:00</i>\n   👤 by <b>Sara</b>\n   🔖 <code>INV-1</code>");

  // A movement without a time still counts.
  exec(
      "INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, created_at) "
      "VALUES (9, 0, 100, 'charge', NULL)");
  EXPECT_TRUE(build_credit_history(db(), 9, En).ends_with("\n🔺 <b>charge</b> +1.00 DZD · <i></i>\n   👤 by <b>—</b>"))
      << build_credit_history(db(), 9, En);
  for (int i = 0; i < 8; ++i) add_movement(9, "refund", 100, "2024-04-01 10:00:00");
  const auto arabic = build_credit_history(db(), 9, Ar);
  EXPECT_NE(arabic.find("📜 <b>آخر 10 معاملة</b>\n\n🔁 <b>استرجاع</b> −1.00 DZD"), std::string::npos) << arabic;
  EXPECT_EQ(arabic.find("شراء بالدين"), std::string::npos);  // the oldest two are left out

  EXPECT_EQ(markup(credit_history_keyboard(Ar)), R"({"inline_keyboard":[[)" + button("⬅️ الديون", "credit") +
                                                     "," + button("🏠 القائمة", "menu") + "]]}");
}

TEST_F(ReportCreditTest, BrokenTablesBecomeTexts) {
  add_account(3, "Karim", 500);
  exec("PRAGMA foreign_keys = OFF; DROP TABLE credit_transactions");
  EXPECT_TRUE(
      build_credit_history(db(), 3, En)
          .find("━━━━━━━━━━━━━━━━━━━━\n\n⚠️ Unable to read history: ") !=
      std::string::npos)
      << build_credit_history(db(), 3, En);
  exec("DROP TABLE customer_credits");
  const auto overview = build_credit_overview(db(), Fr);
  EXPECT_TRUE(overview.text.starts_with("⚠️ Erreur de base de données : ")) << overview.text;
  EXPECT_EQ(markup(overview), R"({"inline_keyboard":[[)" + button("⬅️ Retour au menu", "menu") + "]]}");
  EXPECT_EQ(build_credit_history(db(), 3, En), "⚠️ Credit account not found.");
}

}  // namespace
}  // namespace pos::notifications
