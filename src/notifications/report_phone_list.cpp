#include "notifications/report_phone_list.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "db/value_helpers.hpp"
#include "notifications/report_phone_card.hpp"

namespace pos::notifications {
namespace {

constexpr std::uint64_t kPageSize = 5;

constexpr std::string_view kJoin =
    "FROM phone_registrations pr LEFT JOIN products p ON p.barcode = pr.product_barcode WHERE ";

std::string_view condition_of(PhoneListFilter filter) {
  switch (filter) {
    case PhoneListFilter::InStock:
      return "pr.deleted_at IS NULL AND (p.stock_quantity > 0 OR pr.product_barcode IS NULL)";
    case PhoneListFilter::Sold:
      return "pr.deleted_at IS NULL AND p.stock_quantity <= 0 AND pr.product_barcode IS NOT NULL";
    case PhoneListFilter::All: break;
  }
  return "pr.deleted_at IS NULL";
}

// The whole gigabytes of a storage above 0, cut toward zero and held within
// 64 bits; empty otherwise.
std::string storage_gb(double storage) {
  if (!(storage > 0)) return {};
  const double whole = std::trunc(storage);
  if (whole >= 9223372036854775807.0) return fmt::format("{}", std::numeric_limits<std::int64_t>::max());
  return fmt::format("{}", static_cast<std::int64_t>(whole));
}

// A signed 64-bit decimal with an optional leading sign and nothing else.
std::optional<std::int64_t> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> registration_number(std::string_view query) {
  if (query.starts_with("#PH-")) return parse_number(db::trim_unicode(query.substr(4)));
  if (query.starts_with("PH-")) return parse_number(db::trim_unicode(query.substr(3)));
  while (!query.empty() && query.front() == '#') query.remove_prefix(1);
  return parse_number(query);
}

ReportButton all_phones_button(BotLanguage lang) {
  return {std::string(pick_text(lang, "📱 All phones", "📱 Tous les téléphones", "📱 كل الهواتف")), "phones:all:0"};
}

}  // namespace

std::string_view phone_list_filter_key(PhoneListFilter filter) {
  switch (filter) {
    case PhoneListFilter::InStock: return "in_stock";
    case PhoneListFilter::Sold: return "sold";
    case PhoneListFilter::All: break;
  }
  return "all";
}

PhoneListFilter phone_list_filter_from_key(std::string_view key) {
  if (key == "sold") return PhoneListFilter::Sold;
  if (key == "in_stock") return PhoneListFilter::InStock;
  return PhoneListFilter::All;
}

Result<BotPhoneHit> read_bot_phone_hit(const db::Row& row) {
  return BotPhoneHit{
      .id = TRY(row.get_int64(0)),
      .brand = TRY(row.get_text(1)),
      .model = TRY(row.get_text(2)),
      .imei = TRY(row.get_text(3)),
      .imei2 = TRY(row.get_text(4)),
      .serial_number = TRY(row.get_text(5)),
  };
}

std::string short_imei(std::string_view imei) {
  if (imei.size() <= 8) return std::string(imei);
  std::size_t start = imei.size() - 6;
  while (start < imei.size() && (static_cast<unsigned char>(imei[start]) & 0xC0) == 0x80) ++start;
  return "…" + std::string(imei.substr(start));
}

ReportReply build_phone_list(db::Database& db, PhoneListFilter filter, std::uint64_t page, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;
  const auto condition = condition_of(filter);
  const auto key = phone_list_filter_key(filter);

  const auto total = db::query_row(c, fmt::format("SELECT COUNT(*) {}{}", kJoin, condition), {}, db::read_int64);
  const std::int64_t count = total ? *total : 0;
  const auto window = page_window(count, kPageSize, page);

  std::string text = phones_list_header(lang, key);
  ReportButtonRows rows;
  rows.push_back(
      {{all_period_label(lang), "phones:all:0"},
       {std::string(pick_text(lang, "📦 In stock", "📦 En stock", "📦 في المخزون")), "phones:in_stock:0"},
       {std::string(pick_text(lang, "🏷️ Sold", "🏷️ Vendus", "🏷️ تم بيعها")), "phones:sold:0"}});

  auto statement = db::conn_prepare(
      c, fmt::format("SELECT pr.id, pr.brand, pr.model, COALESCE(pr.imei,''), COALESCE(pr.color,''), "
                     "COALESCE(pr.storage_total_gb, 0.0), CASE WHEN pr.purchase_price_cents IS NOT NULL AND "
                     "pr.purchase_price_cents != 0 THEN pr.purchase_price_cents WHEN pr.purchase_price IS NOT NULL "
                     "THEN CAST(ROUND(pr.purchase_price * 100) AS INTEGER) ELSE 0 END, COALESCE(pr.seller_name,''), "
                     "COALESCE(pr.condition, 'used') {}{} ORDER BY pr.created_at DESC LIMIT ?1 OFFSET ?2",
                     kJoin, condition));
  if (statement &&
      statement->bind({static_cast<std::int64_t>(kPageSize), static_cast<std::int64_t>(window.page * kPageSize)})) {
    while (true) {
      auto row = statement->step();
      if (!row || !*row) break;
      auto id = (*row)->get_int64(0);
      auto brand = (*row)->get_text(1);
      auto model = (*row)->get_text(2);
      auto imei = (*row)->get_text(3);
      auto color = (*row)->get_text(4);
      auto storage = (*row)->get_double(5);
      auto cents = (*row)->get_int64(6);
      auto seller = (*row)->get_text(7);
      auto condition_text = (*row)->get_text(8);
      if (!id || !brand || !model || !imei || !color || !storage || !cents || !seller || !condition_text) continue;
      std::string details;
      const auto gb = storage_gb(*storage);
      if (!gb.empty() && !color->empty()) {
        details = gb + "GB · " + *color;
      } else if (!gb.empty()) {
        details = gb + "GB";
      } else if (!color->empty()) {
        details = *color;
      } else {
        details = *condition_text;
      }
      text += fmt::format("📱 <b>#PH-{} · {} {}</b>\nIMEI: <code>{}</code> · {}\n💰 {} {} · 👤 {}\n\n",
                          padded_registration_number(*id), escape_bot_html(*brand), escape_bot_html(*model),
                          escape_bot_html(*imei), escape_bot_html(details),
                          format_amount(static_cast<double>(*cents) / 100.0), currency, escape_bot_html(*seller));
      rows.push_back(
          {{fmt::format("📱 {} {} ({})", *brand, *model, short_imei(*imei)), fmt::format("phone_view:{}", *id)}});
    }
  }
  if (count == 0) {
    text +=
        pick_text(lang, "No registered phones match this filter.",
                  "Aucun téléphone enregistré ne correspond à ce filtre.", "لا توجد هواتف مسجلة تطابق هذه التصفية.");
    text += "\n";
  }
  rows.push_back(paging_row(window.page, window.pages, fmt::format("phones:{}:", key)));
  rows.push_back({{std::string(pick_text(lang, "📥 Catalog PDF", "📥 Catalogue PDF", "📥 سجل الهواتف PDF")),
                   fmt::format("report_pdf:phones:{}", key)},
                  back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

ReportReply search_phones(db::Database& db, std::string_view query, bool download_pdfs, BotLanguage lang) {
  const std::string trimmed(db::trim_unicode(query));
  std::vector<BotPhoneHit> hits;
  std::optional<std::int64_t> card_id;
  {
    auto guard = db.conn();
    if (!guard) return db_error_reply(lang, guard.error().message);
    db::Connection& c = **guard;

    if (const auto number = registration_number(trimmed)) {
      const auto exists = db::query_optional_row(
          c, "SELECT 1 FROM phone_registrations WHERE id = ?1 AND deleted_at IS NULL", {*number}, db::read_int64);
      if (exists && *exists) card_id = *number;
    }

    if (!card_id) {
      std::string compact;
      for (char ch : trimmed) {
        if (ch != '-' && ch != ' ') compact.push_back(ch);
      }
      const std::string compact_like = "%" + compact + "%";
      const std::string query_like = "%" + trimmed + "%";
      auto statement = db::conn_prepare(
          c,
          "SELECT id, brand, model, COALESCE(imei,''), COALESCE(imei2,''), COALESCE(serial_number,'') FROM "
          "phone_registrations WHERE deleted_at IS NULL AND ( imei = ?1 OR imei2 = ?1 OR serial_number = ?2 OR "
          "imei LIKE ?3 OR imei2 LIKE ?3 OR serial_number LIKE ?4 OR brand LIKE ?4 OR model LIKE ?4 OR "
          "(brand || ' ' || model) LIKE ?4 ) ORDER BY id DESC LIMIT 10");
      if (statement && statement->bind({compact, trimmed, compact_like, query_like})) {
        while (true) {
          auto row = statement->step();
          if (!row || !*row) break;
          if (auto hit = read_bot_phone_hit(**row)) hits.push_back(std::move(*hit));
        }
      }
    }
  }
  // The card takes the lock itself, so it opens only after the hold above ends.
  if (card_id) return build_phone_detail(db, *card_id, download_pdfs, lang);

  if (hits.size() == 1) return build_phone_detail(db, hits.front().id, download_pdfs, lang);

  const std::string shown = escape_bot_html(trimmed);
  if (hits.empty()) {
    std::string text;
    switch (lang) {
      case BotLanguage::French:
        text = fmt::format(
            "⚠️ Aucun appareil enregistré ne correspond à « <b>{}</b> ».\nEssayez avec l'IMEI, le numéro de série "
            "ou "
            "la marque/modèle.",
            shown);
        break;
      case BotLanguage::Arabic:
        text = fmt::format(
            "⚠️ لم يتم العثور على أي هاتف مسجل يطابق « <b>{}</b> ».\nيمكنك البحث برقم IMEI أو الرقم التسلسلي أو "
            "نوع "
            "وموديل الهاتف.",
            shown);
        break;
      case BotLanguage::English:
        text = fmt::format(
            "⚠️ No registered phones match «<b>{}</b>».\nTry searching by IMEI, serial number, or brand/model.",
            shown);
        break;
    }
    return {std::move(text), build_report_keyboard({{all_phones_button(lang), back_to_menu_button(lang)}})};
  }

  std::string text = search_results_header(lang, shown, hits.size());
  ReportButtonRows rows;
  for (const auto& hit : hits) {
    const std::string& number = hit.imei.empty() ? hit.serial_number : hit.imei;
    text += fmt::format("• <b>#PH-{}</b> — {} {} (<code>{}</code>)\n", padded_registration_number(hit.id),
                        escape_bot_html(hit.brand), escape_bot_html(hit.model), escape_bot_html(number));
    std::string tag = !hit.imei.empty()            ? short_imei(hit.imei)
                      : !hit.serial_number.empty() ? hit.serial_number
                                                   : fmt::format("#{}", hit.id);
    rows.push_back({{fmt::format("📱 {} {} ({})", hit.brand, hit.model, tag), fmt::format("phone_view:{}", hit.id)}});
  }
  rows.push_back({all_phones_button(lang), back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

}  // namespace pos::notifications
