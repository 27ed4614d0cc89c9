#include "notifications/report_credit.hpp"

#include <vector>

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::notifications {
namespace {

#define POS_CREDIT_BALANCE_CENTS                                                            \
  "CASE WHEN current_balance_cents != 0 OR current_balance = 0 THEN current_balance_cents " \
  "ELSE CAST(ROUND(current_balance * 100) AS INTEGER) END"
#define POS_CREDIT_LIMIT_CENTS                                                     \
  "CASE WHEN credit_limit_cents != 0 OR credit_limit = 0 THEN credit_limit_cents " \
  "ELSE CAST(ROUND(credit_limit * 100) AS INTEGER) END"

constexpr std::string_view kOutstandingSql =
    "SELECT COUNT(*), COALESCE(SUM(b), 0) FROM (SELECT " POS_CREDIT_BALANCE_CENTS
    " AS b FROM customer_credits WHERE status = 'active') WHERE b > 0";
constexpr std::string_view kOverviewSql =
    "SELECT id, customer_name, " POS_CREDIT_BALANCE_CENTS ", " POS_CREDIT_LIMIT_CENTS
    " FROM customer_credits WHERE status = 'active' AND " POS_CREDIT_BALANCE_CENTS " > 0 ORDER BY 3 DESC LIMIT 15";
constexpr std::string_view kAccountSql = "SELECT customer_name, COALESCE(customer_phone, ''), " POS_CREDIT_BALANCE_CENTS
                                         ", " POS_CREDIT_LIMIT_CENTS ", status FROM customer_credits WHERE id = ?1";
constexpr std::string_view kMovementsSql =
    "SELECT type, CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents "
    "ELSE CAST(ROUND(amount * 100) AS INTEGER) END, COALESCE(reference, ''), COALESCE(notes, ''), created_at, "
    "COALESCE(recorded_by, '') FROM credit_transactions WHERE credit_id = ?1 "
    "ORDER BY datetime(created_at) DESC, id DESC LIMIT 10";

#undef POS_CREDIT_BALANCE_CENTS
#undef POS_CREDIT_LIMIT_CENTS

std::string cents_text(std::int64_t cents) { return format_amount(static_cast<double>(cents) / 100.0); }

// " / {limit} max" when the limit is at least one cent, else empty.
std::string limit_text(BotLanguage lang, std::int64_t limit_cents) {
  if (limit_cents < 1) return {};
  if (lang == BotLanguage::Arabic) return " / الحد " + cents_text(limit_cents);
  return " / " + cents_text(limit_cents) + " max";
}

struct Debtor {
  std::int64_t id = 0;
  std::string name;
  std::int64_t balance = 0;
  std::int64_t limit = 0;
};

struct Movement {
  std::string type;
  std::int64_t cents = 0;
  std::string reference;
  std::string notes;
  std::string created_at;
  std::string recorded_by;
};

bool is_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// MM-DD HH:MM of a stored "YYYY-MM-DD HH:MM:SS"; otherwise the whole text.
std::string movement_time(const std::string& created_at) {
  if (created_at.size() >= 16 && is_boundary(created_at, 5) && is_boundary(created_at, 16)) {
    return created_at.substr(5, 11);
  }
  return created_at;
}

}  // namespace

ReportReply build_credit_overview(db::Database& db, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  struct Outstanding {
    std::int64_t count = 0;
    std::int64_t cents = 0;
  };
  const auto outstanding = db::query_row(c, kOutstandingSql, {}, [](const db::Row& row) -> Result<Outstanding> {
    return Outstanding{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
  });
  if (!outstanding) return db_error_reply(lang, outstanding.error().message);
  const auto debtors = db::query_rows(c, kOverviewSql, {}, [](const db::Row& row) -> Result<Debtor> {
    return Debtor{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_int64(2)), TRY(row.get_int64(3))};
  });
  if (!debtors) return db_error_reply(lang, debtors.error().message);

  if (debtors->empty()) {
    return {fmt::format("💳 <b>{}</b>\n{}\n{}", pick_text(lang, "Customer credit", "Crédit clients", "ديون الزبائن"),
                        kReportSeparator,
                        pick_text(lang, "Nothing outstanding. 🎉", "Aucun solde en cours. 🎉", "لا توجد ديون قائمة. 🎉")),
            build_report_keyboard({{back_to_menu_button(lang)}})};
  }

  // The header speaks of every account that owes, not only the 15 listed.
  std::string text = customer_credit_header(lang, static_cast<std::uint64_t>(outstanding->count),
                                            cents_text(outstanding->cents), currency);
  ReportButtonRows rows;
  for (const auto& debtor : *debtors) {
    text += fmt::format("• {} — <b>{} {}</b>{}\n", escape_bot_html(shorten_label(debtor.name, 24)),
                        cents_text(debtor.balance), currency, limit_text(lang, debtor.limit));
    rows.push_back({{"💳 " + shorten_label(debtor.name, 28), fmt::format("credit_tx:{}", debtor.id)}});
  }
  text += kReportSeparator;
  text += "\n";
  text += pick_text(lang, "Tap a name to see who, what, when.", "Appuyez sur un nom pour voir qui, quoi, quand.",
                    "اضغط على اسم لرؤية من، وماذا، ومتى.");
  trim_trailing_newlines(text);
  rows.push_back({back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

std::string build_credit_history(db::Database& db, std::int64_t account_id, BotLanguage lang) {
  const std::string not_found(pick_text(lang, "⚠️ Credit account not found.",
                                        "⚠️ Compte de crédit introuvable.",
                                        "⚠️ حساب الدين غير موجود."));
  if (account_id < 1) return not_found;
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_text(lang, guard.error().message);
  db::Connection& c = **guard;

  struct Account {
    std::string name;
    std::string phone;
    std::int64_t balance = 0;
    std::int64_t limit = 0;
    std::string status;
  };
  const auto account = db::query_row(c, kAccountSql, {account_id}, [](const db::Row& row) -> Result<Account> {
    return Account{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int64(2)), TRY(row.get_int64(3)),
                   TRY(row.get_text(4))};
  });
  if (!account) return not_found;

  std::string text = fmt::format("💳 <b>{}</b>\n", escape_bot_html(account->name));
  if (!account->phone.empty()) text += fmt::format("📞 <i>{}</i>\n", escape_bot_html(account->phone));
  const std::string limit = account->limit >= 1
                                ? limit_text(lang, account->limit)
                                : std::string(pick_text(lang, " (no limit)", " (pas de limite)", " (بدون حد)"));
  text += credit_balance_lines(lang, cents_text(account->balance), currency, limit,
                               credit_account_status_label(lang, account->status));

  auto statement = db::conn_prepare(c, kMovementsSql);
  if (!statement) {
    text +=
        fmt::format("{}{}",
                    pick_text(lang, "\n⚠️ Unable to read history: ", "\n⚠️ Impossible de lire l'historique : ",
                              "\n⚠️ تعذّر قراءة السجل: "),
                    statement.error().message);
    return text;
  }
  std::vector<Movement> movements;
  const auto read = [&]() -> Result<void> {
    TRY(statement->bind({account_id}));
    while (true) {
      auto row = TRY(statement->step());
      if (!row) return {};
      // A movement stored without a time still shows, with an empty time.
      movements.push_back(Movement{TRY(row->get_text(0)), TRY(row->get_int64(1)), TRY(row->get_text(2)),
                                   TRY(row->get_text(3)), TRY(row->get_optional_text(4)).value_or(""),
                                   TRY(row->get_text(5))});
    }
  }();
  if (!read) movements.clear();
  if (movements.empty()) {
    text += pick_text(lang, "No transactions recorded yet.", "Aucune transaction enregistrée pour l'instant.",
                      "لا توجد معاملات مسجّلة بعد.");
    return text;
  }

  switch (lang) {
    case BotLanguage::French: text += fmt::format("📜 <b>{} dernière(s) transaction(s)</b>\n", movements.size()); break;
    case BotLanguage::Arabic: text += fmt::format("📜 <b>آخر {} معاملة</b>\n", movements.size()); break;
    case BotLanguage::English: text += fmt::format("📜 <b>Last {} transaction(s)</b>\n", movements.size()); break;
  }
  for (const auto& m : movements) {
    std::string_view marker = "•";
    bool minus = m.cents < 0;
    if (m.type == "charge") {
      marker = "🔺";
      minus = false;
    } else if (m.type == "payment") {
      marker = "🟢";
      minus = true;
    } else if (m.type == "refund") {
      marker = "🔁";
      minus = true;
    } else if (m.type == "adjustment") {
      marker = "🔵";
    }
    const std::uint64_t magnitude =
        m.cents < 0 ? static_cast<std::uint64_t>(-(m.cents + 1)) + 1 : static_cast<std::uint64_t>(m.cents);
    text += fmt::format("\n{} <b>{}</b> {}{} {} · <i>{}</i>\n   👤 {} <b>{}</b>", marker,
                        credit_entry_kind_label(lang, m.type), minus ? "−" : "+",
                        format_amount(static_cast<double>(magnitude) / 100.0), currency,
                        escape_bot_html(movement_time(m.created_at)), pick_text(lang, "by", "par", "بواسطة"),
                        m.recorded_by.empty() ? std::string("—") : escape_bot_html(m.recorded_by));
    if (!m.reference.empty()) {
      text += fmt::format("\n   🔖 <code>{}</code>", escape_bot_html(shorten_label(m.reference, 28)));
    }
    if (!m.notes.empty()) text += fmt::format("\n   📝 {}", escape_bot_html(shorten_label(m.notes, 60)));
    text += "\n";
  }
  trim_trailing_newlines(text);
  return text;
}

json::Value credit_history_keyboard(BotLanguage lang) {
  return build_report_keyboard(
      {{{std::string(pick_text(lang, "⬅️ Credit", "⬅️ Crédit", "⬅️ الديون")), "credit"},
        {std::string(pick_text(lang, "🏠 Menu", "🏠 Menu", "🏠 القائمة")), "menu"}}});
}

}  // namespace pos::notifications
