#include "notifications/bot_labels.hpp"

#include <fmt/format.h>

namespace pos::notifications {
namespace {

constexpr std::string_view kFsi = "\u2068";
constexpr std::string_view kPdi = "\u2069";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

DocumentLanguage parse_bot_language(std::optional<std::string_view> code) {
  if (!code) return DocumentLanguage::English;
  std::string_view text = *code;
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "fr") return DocumentLanguage::French;
  if (lower == "ar") return DocumentLanguage::Arabic;
  return DocumentLanguage::English;
}

std::string padded_registration_number(std::int64_t id) { return fmt::format("{:04}", id); }

std::string payment_filter_label(DocumentLanguage lang, std::optional<std::string_view> key) {
  if (key == "cash") return std::string(pick_text(lang, "Cash", "Espèces", "نقداً"));
  if (key == "card") return std::string(pick_text(lang, "Card", "Carte", "بالبطاقة"));
  if (key == "credit") return std::string(pick_text(lang, "Credit", "À crédit", "دين"));
  return std::string(pick_text(lang, "All payments", "Tous les paiements", "كل طرق الدفع"));
}

std::string repair_status_label(DocumentLanguage lang, std::string_view key) {
  if (lang == DocumentLanguage::English) return std::string(key);
  struct Row {
    std::string_view key, fr, ar;
  };
  static constexpr Row rows[] = {
      {"received", "reçue", "مستلمة"},
      {"diagnosing", "diagnostic", "قيد الفحص"},
      {"in_progress", "en réparation", "قيد التصليح"},
      {"waiting_parts", "attente de pièces", "بانتظار القطع"},
      {"ready", "prête", "جاهزة"},
      {"completed", "prête", "جاهزة"},
      {"delivered", "livrée", "مُسلّمة"},
  };
  for (const auto& row : rows) {
    if (row.key == key) return std::string(lang == DocumentLanguage::French ? row.fr : row.ar);
  }
  return std::string(key);
}

std::string credit_entry_kind_label(DocumentLanguage lang, std::string_view key) {
  if (key == "charge") return std::string(pick_text(lang, "charge", "achat à crédit", "شراء بالدين"));
  if (key == "payment") return std::string(pick_text(lang, "payment", "remboursement", "تسديد"));
  if (key == "refund") return std::string(pick_text(lang, "refund", "retour", "استرجاع"));
  if (key == "adjustment") return std::string(pick_text(lang, "adjust", "ajustement", "تعديل"));
  return std::string(key);
}

std::string credit_account_status_label(DocumentLanguage lang, std::string_view key) {
  if (key == "active") return std::string(pick_text(lang, "🟢 active", "🟢 actif", "🟢 نشط"));
  if (key == "suspended") return std::string(pick_text(lang, "🟡 suspended", "🟡 suspendu", "🟡 موقوف"));
  if (key == "closed") return std::string(pick_text(lang, "⚪ closed", "⚪ fermé", "⚪ مغلق"));
  return std::string(key);
}

std::string channel_role_label(DocumentLanguage lang, std::string_view key) {
  if (key == "manager") return std::string(pick_text(lang, "📊 Manager", "📊 Gérant", "📊 المدير"));
  if (key == "cashier")
    return std::string(pick_text(lang, "🧾 Cashier", "🧾 Caissier", "🧾 أمين الصندوق"));
  if (key == "workshop")
    return std::string(pick_text(lang, "🛠️ Workshop", "🛠️ Atelier", "🛠️ الورشة"));
  return std::string(pick_text(lang, "👑 Owner", "👑 Propriétaire", "👑 المالك"));
}

std::string phones_list_header(DocumentLanguage lang, std::string_view filter_key) {
  std::string_view label = pick_text(lang, "All", "Tous", "الكل");
  if (filter_key == "in_stock") label = pick_text(lang, "In stock", "En stock", "في المخزون");
  if (filter_key == "sold") label = pick_text(lang, "Sold", "Vendus", "تم بيعها");
  return fmt::format("📱 <b>{} · {}</b>\n{}\n",
                     pick_text(lang, "Registered phones", "Téléphones enregistrés", "الهواتف المسجلة"), label,
                     kReportSeparator);
}

std::string workshop_list_header(DocumentLanguage lang, std::string_view group_key) {
  std::string_view label = pick_text(lang, "Open", "En cours", "قيد العمل");
  if (group_key == "ready") label = pick_text(lang, "Ready", "Prêtes", "جاهزة");
  if (group_key == "done") label = pick_text(lang, "Delivered", "Livrées", "مُسلّمة");
  return fmt::format("🛠️ <b>{} · {}</b>\n{}\n", pick_text(lang, "Workshop", "Atelier", "الورشة"), label,
                     kReportSeparator);
}

std::string sales_report_header(DocumentLanguage lang, std::string_view period, std::string_view payment) {
  return fmt::format("📈 <b>{}</b>\n{} · {}\n{}\n",
                     pick_text(lang, "Sales report", "Rapport des ventes", "تقرير المبيعات"), period, payment,
                     kReportSeparator);
}

std::string sale_row_line(DocumentLanguage lang, std::int64_t id, std::string_view when, std::string_view amount,
                          std::string_view currency, std::int64_t items, std::string_view payment) {
  return fmt::format("<b>#{}</b> · {} · {} {} · {} {} · {}\n", id, when, amount, currency, items,
                     pick_text(lang, "item(s)", "article(s)", "قطعة"), payment);
}

std::string sale_items_header(DocumentLanguage lang, std::int64_t id, std::string_view time) {
  return fmt::format("🧾 <b>{}</b> · <code>#{}</code>\n🕐 <i>{}</i>\n{}\n",
                     pick_text(lang, "Sale items", "Articles de la vente", "عناصر البيع"), id, time, kReportSeparator);
}

std::string total_line(DocumentLanguage lang, std::string_view amount, std::string_view currency) {
  return fmt::format("💵 <b>{} {} {}</b>", pick_text(lang, "TOTAL:", "TOTAL :", "المجموع:"), amount, currency);
}

std::string receipt_title(DocumentLanguage lang, std::int64_t id) {
  switch (lang) {
    case DocumentLanguage::French: return fmt::format("Reçu de la vente #{}", id);
    case DocumentLanguage::Arabic: return fmt::format("فاتورة البيع رقم {}", id);
    case DocumentLanguage::English: break;
  }
  return fmt::format("Receipt #{}", id);
}

std::string day_summary_text(DocumentLanguage lang, std::string_view title, std::string_view date, std::int64_t sales,
                             std::int64_t items, std::string_view revenue, std::string_view currency,
                             std::string_view average) {
  switch (lang) {
    case DocumentLanguage::French:
      return fmt::format(
          "{7} · {0}</b>\n{6}\n🧾 Ventes : <b>{1}</b>\n📦 Articles : <b>{2}</b>\n"
          "💰 Chiffre d'affaires : <b>{3} {4}</b>\n⚖️ Panier moyen : <b>{5} {4}</b>",
          date, sales, items, revenue, currency, average, kReportSeparator, title);
    case DocumentLanguage::Arabic:
      return fmt::format(
          "{7} · {0}</b>\n{6}\n🧾 المبيعات: <b>{1}</b>\n📦 القطع: <b>{2}</b>\n"
          "💰 رقم الأعمال: <b>{3} {4}</b>\n⚖️ متوسط الفاتورة: <b>{5} {4}</b>",
          date, sales, items, revenue, currency, average, kReportSeparator, title);
    case DocumentLanguage::English: break;
  }
  return fmt::format(
      "{7} · {0}</b>\n{6}\n🧾 Sales: <b>{1}</b>\n📦 Items: <b>{2}</b>\n"
      "💰 Revenue: <b>{3} {4}</b>\n⚖️ Avg ticket: <b>{5} {4}</b>",
      date, sales, items, revenue, currency, average, kReportSeparator, title);
}

std::string yesterday_summary_text(DocumentLanguage lang, std::string_view date, std::int64_t sales, std::int64_t items,
                                   std::string_view revenue, std::string_view currency, std::string_view average) {
  return day_summary_text(lang, pick_text(lang, "🗓 <b>Yesterday", "🗓 <b>Hier", "🗓 <b>الأمس"), date, sales, items,
                          revenue, currency, average);
}

std::string inventory_snapshot_text(DocumentLanguage lang, std::int64_t products, std::int64_t units, std::int64_t low,
                                    std::int64_t out, std::string_view retail, std::string_view cost,
                                    std::string_view currency) {
  switch (lang) {
    case DocumentLanguage::French:
      return fmt::format(
          "📦 <b>État du stock</b>\n{7}\n🛒 Produits : <b>{0}</b>\n🔢 Unités en stock : <b>{1}</b>\n"
          "⚠️ Stock bas : <b>{2}</b>\n🚨 Rupture : <b>{3}</b>\n💵 Valeur de vente : <b>{4} {6}</b>\n"
          "🏷 Valeur d'achat : <b>{5} {6}</b>",
          products, units, low, out, retail, cost, currency, kReportSeparator);
    case DocumentLanguage::Arabic:
      return fmt::format(
          "📦 <b>حالة المخزون</b>\n{7}\n🛒 المنتجات: <b>{0}</b>\n🔢 الوحدات المتوفرة: "
          "<b>{1}</b>\n"
          "⚠️ مخزون منخفض: <b>{2}</b>\n🚨 نفد المخزون: <b>{3}</b>\n💵 قيمة البيع: <b>{4} "
          "{6}</b>\n"
          "🏷 قيمة التكلفة: <b>{5} {6}</b>",
          products, units, low, out, retail, cost, currency, kReportSeparator);
    case DocumentLanguage::English: break;
  }
  return fmt::format(
      "📦 <b>Inventory snapshot</b>\n{7}\n🛒 Products: <b>{0}</b>\n🔢 Units in stock: <b>{1}</b>\n"
      "⚠️ Low stock: <b>{2}</b>\n🚨 Out of stock: <b>{3}</b>\n💵 Retail value: <b>{4} {6}</b>\n"
      "🏷 Cost value: <b>{5} {6}</b>",
      products, units, low, out, retail, cost, currency, kReportSeparator);
}

std::string low_stock_row_line(DocumentLanguage lang, std::string_view marker, std::string_view product,
                               std::int32_t stock, std::int32_t minimum) {
  switch (lang) {
    case DocumentLanguage::French:
      return fmt::format("{} {} — <b>{}</b> en stock · seuil {}\n", marker, product, stock, minimum);
    case DocumentLanguage::Arabic:
      return fmt::format("{} {} — المتوفر <b>{}</b> · الحد الأدنى {}\n", marker, product, stock, minimum);
    case DocumentLanguage::English: break;
  }
  return fmt::format("{} {} — <b>{}</b> in stock · min {}\n", marker, product, stock, minimum);
}

std::string customer_credit_header(DocumentLanguage lang, std::uint64_t debtors, std::string_view total,
                                   std::string_view currency) {
  switch (lang) {
    case DocumentLanguage::French:
      return fmt::format("💳 <b>Crédit clients</b> · {} client(s) débiteur(s)\n💰 Total dû : <b>{} {}</b>\n{}\n", debtors,
                         total, currency, kReportSeparator);
    case DocumentLanguage::Arabic:
      return fmt::format("💳 <b>ديون الزبائن</b> · {} زبون عليه دين\n💰 المجموع القائم: <b>{} {}</b>\n{}\n", debtors,
                         total, currency, kReportSeparator);
    case DocumentLanguage::English: break;
  }
  return fmt::format("💳 <b>Customer credit</b> · {} owe(s) you\n💰 Total outstanding: <b>{} {}</b>\n{}\n", debtors,
                     total, currency, kReportSeparator);
}

std::string credit_balance_lines(DocumentLanguage lang, std::string_view balance, std::string_view currency,
                                 std::string_view limit, std::string_view status) {
  return fmt::format("💰 {} <b>{} {}</b>{}\n📌 {} {}\n{}\n", pick_text(lang, "Balance:", "Solde :", "الرصيد:"), balance,
                     currency, limit, pick_text(lang, "Status:", "Statut :", "الحالة:"), status, kReportSeparator);
}

std::string search_results_header(DocumentLanguage lang, std::string_view query, std::uint64_t found) {
  switch (lang) {
    case DocumentLanguage::French:
      return fmt::format("🔍 <b>Résultats pour « {} »</b> ({} trouvé(s))\n{}\n", query, found, kReportSeparator);
    case DocumentLanguage::Arabic:
      return fmt::format("🔍 <b>نتائج البحث عن « {} »</b> (تم العثور على {})\n{}\n", query, found, kReportSeparator);
    case DocumentLanguage::English: break;
  }
  return fmt::format("🔍 <b>Search results for «{}»</b> ({} found)\n{}\n", query, found, kReportSeparator);
}

std::string phone_not_found_text(DocumentLanguage lang, std::int64_t id) {
  const auto number = padded_registration_number(id);
  switch (lang) {
    case DocumentLanguage::French: return fmt::format("⚠️ Téléphone #PH-{} introuvable.", number);
    case DocumentLanguage::Arabic:
      return fmt::format("⚠️ الهاتف #PH-{} غير موجود بالسجل.", number);
    case DocumentLanguage::English: break;
  }
  return fmt::format("⚠️ Phone #PH-{} not found.", number);
}

std::string spec_sheet_caption(DocumentLanguage lang, std::string_view brand, std::string_view model,
                               std::string_view imei) {
  switch (lang) {
    case DocumentLanguage::French: return fmt::format("📱 Fiche technique : {} {} (IMEI : {})", brand, model, imei);
    case DocumentLanguage::Arabic:
      return fmt::format("📱 البطاقة التقنية: {0}{2} {3}{1} (IMEI: {0}{4}{1})", kFsi, kPdi, brand, model, imei);
    case DocumentLanguage::English: break;
  }
  return fmt::format("📱 Spec Sheet: {} {} (IMEI: {})", brand, model, imei);
}

std::string purchase_contract_caption(DocumentLanguage lang, std::string_view brand, std::string_view model,
                                      std::string_view seller) {
  switch (lang) {
    case DocumentLanguage::French: return fmt::format("📑 Contrat d'achat : {} {} — {}", brand, model, seller);
    case DocumentLanguage::Arabic:
      return fmt::format("📑 عقد الشراء: {0}{2} {3}{1} — {0}{4}{1}", kFsi, kPdi, brand, model, seller);
    case DocumentLanguage::English: break;
  }
  return fmt::format("📑 Purchase Contract: {} {} — {}", brand, model, seller);
}

std::string pdf_failed_text(DocumentLanguage lang, std::string_view error) {
  return fmt::format("{}{}",
                     pick_text(lang, "⚠️ The PDF could not be created: ", "⚠️ Impossible de créer le PDF : ",
                               "⚠️ تعذّر إنشاء ملف PDF: "),
                     error);
}

std::string spec_image_failed_text(DocumentLanguage lang, std::string_view error) {
  return fmt::format("{}{}",
                     pick_text(lang, "⚠️ The technical sheet image could not be created: ",
                               "⚠️ Impossible de créer l’image de la fiche technique : ",
                               "⚠️ تعذّر إنشاء صورة البطاقة التقنية: "),
                     error);
}

std::string contract_image_failed_text(DocumentLanguage lang, std::string_view error) {
  return fmt::format("{}{}",
                     pick_text(lang, "⚠️ The contract image could not be created: ",
                               "⚠️ Impossible de créer l’image du contrat : ",
                               "⚠️ تعذّر إنشاء صورة العقد: "),
                     error);
}

}  // namespace pos::notifications
