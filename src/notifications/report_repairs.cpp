#include "notifications/report_repairs.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"

namespace pos::notifications {
namespace {

constexpr std::uint64_t kPageSize = 8;

struct KindInfo {
  std::string_view key;
  std::string_view condition;
  std::string_view tab_en, tab_fr, tab_ar;
};

const KindInfo& info(RepairListKind kind) {
  static const KindInfo kinds[] = {
      {"open", "status NOT IN ('delivered','cancelled')", "🔧 Open", "🔧 En cours", "🔧 قيد العمل"},
      {"ready", "status IN ('completed','ready')", "✅ Ready", "✅ Prêtes", "✅ جاهزة"},
      {"done", "status='delivered'", "📦 Delivered", "📦 Livrées", "📦 مُسلّمة"},
  };
  return kinds[static_cast<int>(kind)];
}

std::string priority_label(BotLanguage lang, const std::string& priority) {
  if (priority == "normal") return std::string(pick_text(lang, "normal", "normale", "عادي"));
  if (priority == "high") return std::string(pick_text(lang, "high", "prioritaire", "أولوية عالية"));
  if (priority == "urgent") return std::string(pick_text(lang, "urgent", "urgente", "عاجل"));
  return priority;
}

// The date part "YYYY-MM-DD" of a longer stored time; otherwise the whole text.
std::string received_date(const std::string& received_at) {
  if (received_at.size() > 10 && (static_cast<unsigned char>(received_at[10]) & 0xC0) != 0x80) {
    return received_at.substr(0, 10);
  }
  return received_at;
}

}  // namespace

std::string_view repair_list_key(RepairListKind kind) { return info(kind).key; }

std::optional<RepairListKind> repair_list_kind_from_key(std::string_view key) {
  for (auto kind : {RepairListKind::Open, RepairListKind::Ready, RepairListKind::Done}) {
    if (info(kind).key == key) return kind;
  }
  return std::nullopt;
}

ReportReply build_repair_list(db::Database& db, RepairListKind kind, std::uint64_t page, BotLanguage lang) {
  const auto& k = info(kind);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  // The conditions are fixed texts of the kind table, never input.
  const auto total =
      db::query_row(c, fmt::format("SELECT COUNT(*) FROM service_orders WHERE {}", k.condition), {}, db::read_int64);
  const std::int64_t count = total ? *total : 0;
  const auto window = page_window(count, kPageSize, page);

  std::string text = workshop_list_header(lang, k.key);
  auto statement = db::conn_prepare(
      c, fmt::format("SELECT ticket_number, customer_name, item_name, status, priority, received_at FROM "
                     "service_orders WHERE {} ORDER BY CASE priority WHEN 'urgent' THEN 0 WHEN 'high' THEN 1 "
                     "ELSE 2 END, updated_at DESC LIMIT ?1 OFFSET ?2",
                     k.condition));
  if (statement &&
      statement->bind({static_cast<std::int64_t>(kPageSize), static_cast<std::int64_t>(window.page * kPageSize)})) {
    while (true) {
      auto row = statement->step();
      if (!row || !*row) break;
      auto ticket = (*row)->get_int64(0);
      auto customer = (*row)->get_text(1);
      auto item = (*row)->get_text(2);
      auto status = (*row)->get_text(3);
      auto priority = (*row)->get_text(4);
      auto received = (*row)->get_text(5);
      if (!ticket || !customer || !item || !status || !priority || !received) continue;
      text += fmt::format("<b>#{} · {}</b> [{}]\n{} · {} · {}\n", *ticket, escape_bot_html(*item),
                          repair_status_label(lang, *status), escape_bot_html(*customer),
                          priority_label(lang, *priority), received_date(*received));
    }
  }
  if (count == 0) {
    text += pick_text(lang, "No repair tickets match this filter.", "Aucune réparation ne correspond à ce filtre.",
                      "لا توجد تصليحات مطابقة لهذه التصفية.");
  }
  ReportButtonRows rows;
  ReportButtonRow tabs;
  for (auto each : {RepairListKind::Open, RepairListKind::Ready, RepairListKind::Done}) {
    const auto& e = info(each);
    tabs.push_back({std::string(pick_text(lang, e.tab_en, e.tab_fr, e.tab_ar)), fmt::format("rep:{}:0", e.key)});
  }
  rows.push_back(std::move(tabs));
  rows.push_back(paging_row(window.page, window.pages, fmt::format("rep:{}:", k.key)));
  rows.push_back({pdf_button(fmt::format("report_pdf:repairs:{}", k.key)), back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

}  // namespace pos::notifications
