#include "notifications/report_inventory.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"
#include "stock/stock_level_store.hpp"

namespace pos::notifications {
namespace {

constexpr std::size_t kLowStockShown = 25;
constexpr std::uint64_t kPageSize = 12;

struct KindInfo {
  std::string_view key;
  std::string_view condition;
  std::string_view marker;
  std::string_view title_en, title_fr, title_ar;
};

const KindInfo& info(InventoryListKind kind) {
  static const KindInfo kinds[] = {
      {"low", "stock_quantity > 0 AND stock_quantity <= min_stock", "⚠️", "⚠️ <b>Low stock items</b>",
       "⚠️ <b>Articles en stock bas</b>", "⚠️ <b>منتجات بمخزون منخفض</b>"},
      {"out", "stock_quantity <= 0", "🚨", "🚨 <b>Out of stock items</b>", "🚨 <b>Articles en rupture</b>",
       "🚨 <b>منتجات نافدة</b>"},
      {"ok", "stock_quantity > 0 AND stock_quantity > min_stock", "✅", "✅ <b>Healthy stock items</b>",
       "✅ <b>Articles avec stock sain</b>", "✅ <b>منتجات بمخزون سليم</b>"},
  };
  return kinds[static_cast<int>(kind)];
}

// A figure of the snapshot: 0 when its query fails in any way.
std::int64_t figure(db::Connection& c, std::string_view sql) {
  auto value = db::query_row(c, sql, {}, db::read_int64);
  return value ? *value : 0;
}

}  // namespace

std::string_view inventory_list_key(InventoryListKind kind) { return info(kind).key; }

std::optional<InventoryListKind> inventory_list_kind_from_key(std::string_view key) {
  for (auto kind : {InventoryListKind::Low, InventoryListKind::Out, InventoryListKind::Healthy}) {
    if (info(kind).key == key) return kind;
  }
  return std::nullopt;
}

std::string build_low_stock_report(db::Database& db, BotLanguage lang) {
  const auto products = stock::db_get_low_stock_products(db);
  if (!products) {
    return fmt::format("{}{}",
                       pick_text(lang, "⚠️ Unable to read low stock: ", "⚠️ Impossible de lire le stock bas : ",
                                 "⚠️ تعذّر قراءة المخزون المنخفض: "),
                       products.error().message);
  }
  if (products->empty()) {
    return fmt::format("✅ <b>{}</b>\n{}\n{}", pick_text(lang, "Low stock", "Stock bas", "المخزون المنخفض"),
                       kReportSeparator,
                       pick_text(lang, "Nothing flagged. All products are above their minimum.",
                                 "Rien à signaler. Tous les produits sont au-dessus du seuil.",
                                 "لا شيء مُعلَّم. كل المنتجات فوق الحد الأدنى."));
  }
  const auto n = products->size();
  std::string text;
  switch (lang) {
    case BotLanguage::French: text = fmt::format("⚠️ <b>Stock bas · {} article(s)</b>\n", n); break;
    case BotLanguage::Arabic: text = fmt::format("⚠️ <b>مخزون منخفض · {} قطعة</b>\n", n); break;
    case BotLanguage::English: text = fmt::format("⚠️ <b>Low stock · {} item(s)</b>\n", n); break;
  }
  text += kReportSeparator;
  text += "\n";
  for (std::size_t i = 0; i < n && i < kLowStockShown; ++i) {
    const auto& product = (*products)[i];
    text += low_stock_line_text(lang, product.stock_quantity <= 0 ? "🚨" : "⚠️",
                                escape_bot_html(shorten_label(product.name, 28)), product.stock_quantity,
                                product.min_stock);
  }
  if (n > kLowStockShown) {
    const auto rest = n - kLowStockShown;
    switch (lang) {
      case BotLanguage::French: text += fmt::format("…et {} de plus\n", rest); break;
      case BotLanguage::Arabic: text += fmt::format("…و {} غير ذلك\n", rest); break;
      case BotLanguage::English: text += fmt::format("…and {} more\n", rest); break;
    }
  }
  trim_trailing_newlines(text);
  return text;
}

std::string build_inventory_snapshot(db::Database& db, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_text(lang, guard.error().message);
  db::Connection& c = **guard;
  const auto products = figure(c, "SELECT COUNT(*) FROM products");
  const auto out = figure(c, "SELECT COUNT(*) FROM products WHERE stock_quantity <= 0");
  const auto low = figure(c, "SELECT COUNT(*) FROM products WHERE stock_quantity > 0 AND stock_quantity <= min_stock");
  const auto units = figure(c, "SELECT COALESCE(SUM(stock_quantity), 0) FROM products");
  const auto retail = figure(c,
                             "SELECT COALESCE(SUM((CASE WHEN price_cents != 0 OR price = 0 THEN price_cents "
                             "ELSE CAST(ROUND(price * 100) AS INTEGER) END) * stock_quantity), 0) FROM products "
                             "WHERE stock_quantity > 0");
  const auto cost = figure(c,
                           "SELECT COALESCE(SUM(COALESCE(CASE WHEN cost_price_cents IS NOT NULL OR cost_price IS NULL "
                           "THEN cost_price_cents ELSE CAST(ROUND(cost_price * 100) AS INTEGER) END, 0) * "
                           "stock_quantity), 0) FROM products WHERE stock_quantity > 0");
  return inventory_snapshot_text(lang, products, units, low, out, format_amount(static_cast<double>(retail) / 100.0),
                                 format_amount(static_cast<double>(cost) / 100.0), currency);
}

ReportReply build_inventory_list(db::Database& db, InventoryListKind kind, std::uint64_t page, BotLanguage lang) {
  const auto& k = info(kind);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  // The conditions are fixed texts of the kind table, never input.
  const auto total =
      db::query_row(c, fmt::format("SELECT COUNT(*) FROM products WHERE {}", k.condition), {}, db::read_int64);
  const std::int64_t count = total ? *total : 0;
  const auto window = page_window(count, kPageSize, page);

  std::string text = fmt::format("{}\n{}\n", pick_text(lang, k.title_en, k.title_fr, k.title_ar), kReportSeparator);
  auto statement = db::conn_prepare(c, fmt::format("SELECT name, stock_quantity, min_stock FROM products WHERE {} "
                                                   "ORDER BY stock_quantity ASC, name ASC LIMIT ?1 OFFSET ?2",
                                                   k.condition));
  if (statement &&
      statement->bind({static_cast<std::int64_t>(kPageSize), static_cast<std::int64_t>(window.page * kPageSize)})) {
    while (true) {
      auto row = statement->step();
      if (!row || !*row) break;
      auto name = (*row)->get_text(0);
      auto stock = (*row)->get_int32(1);
      auto minimum = (*row)->get_int32(2);
      if (!name || !stock || !minimum) continue;
      text += low_stock_row_line(lang, k.marker, escape_bot_html(*name), *stock, *minimum);
    }
  }
  if (count == 0) {
    text += pick_text(lang, "No products match this filter.", "Aucun produit ne correspond à ce filtre.",
                      "لا توجد منتجات مطابقة لهذه التصفية.");
  }
  const ReportButtonRows rows = {
      {{std::string(pick_text(lang, "⚠️ Low", "⚠️ Stock bas", "⚠️ منخفض")), "inv:low:0"},
       {std::string(pick_text(lang, "🚨 Out", "🚨 Rupture", "🚨 نافد")), "inv:out:0"},
       {std::string(pick_text(lang, "✅ Healthy", "✅ Stock normal", "✅ جيد")), "inv:ok:0"}},
      paging_row(window.page, window.pages, fmt::format("inv:{}:", k.key)),
      {pdf_button(fmt::format("report_pdf:inventory:{}", k.key)), back_to_menu_button(lang)},
  };
  return {std::move(text), build_report_keyboard(rows)};
}

json::Value inventory_keyboard(BotLanguage lang) {
  return build_report_keyboard(
      {{{std::string(pick_text(lang, "📋 I want to see items", "📋 Voir les articles", "📋 عرض المنتجات")), "inv_items"},
        back_to_menu_button(lang)}});
}

json::Value inventory_items_keyboard(BotLanguage lang) {
  return build_report_keyboard({
      {{std::string(pick_text(lang, "⚠️ Low stock", "⚠️ Stock bas", "⚠️ مخزون منخفض")),
        "inv_items_low"},
       {std::string(pick_text(lang, "🚨 Out of stock", "🚨 Rupture", "🚨 نفد المخزون")), "inv_items_out"}},
      {{std::string(pick_text(lang, "✅ Healthy", "✅ Sain", "✅ سليم")), "inv_items_healthy"}},
      {{std::string(pick_text(lang, "⬅️ Inventory", "⬅️ Stock", "⬅️ المخزون")), "inventory"},
       {std::string(pick_text(lang, "🏠 Menu", "🏠 Menu", "🏠 القائمة")), "menu"}},
  });
}

}  // namespace pos::notifications
