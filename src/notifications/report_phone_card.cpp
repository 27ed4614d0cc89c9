#include "notifications/report_phone_card.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::notifications {
namespace {

constexpr std::string_view kDash = "—";

constexpr std::string_view kPhoneSql =
    "SELECT id, COALESCE(created_at, ''), COALESCE(purchase_date, ''), COALESCE(seller_name, ''), "
    "COALESCE(seller_phone, ''), COALESCE(seller_cin, ''), COALESCE(brand, ''), COALESCE(model, ''), "
    "COALESCE(model_number, ''), COALESCE(imei, ''), COALESCE(imei2, ''), COALESCE(serial_number, ''), "
    "COALESCE(color, ''), COALESCE(os_version, ''), COALESCE(storage_total_gb, 0.0), "
    "COALESCE(battery_health_percent, -1), CASE WHEN purchase_price_cents IS NOT NULL AND purchase_price_cents != 0 "
    "THEN purchase_price_cents WHEN purchase_price IS NOT NULL THEN CAST(ROUND(purchase_price * 100) AS INTEGER) "
    "ELSE 0 END, selling_price, COALESCE(warranty_months, 0), COALESCE(condition, 'used'), COALESCE(notes, ''), "
    "COALESCE(icloud_locked, 0), COALESCE(carrier_locked, 0), COALESCE(carrier_name, ''), COALESCE(frp_locked, 0), "
    "COALESCE(is_refurbished, 0), COALESCE(device_status, 'clear') FROM phone_registrations WHERE id=?1";

struct Phone {
  std::int64_t id = 0;
  std::string purchase_date, seller_name, seller_phone, seller_cin, brand, model;
  std::string imei, imei2, serial, color;
  double storage_gb = 0;
  std::int64_t battery = -1;
  std::int64_t purchase_cents = 0;
  std::optional<double> selling_price;
  std::int64_t warranty_months = 0;
  std::string condition, notes;
  bool icloud = false, carrier = false;
  std::string carrier_name;
  bool frp = false, refurbished = false;
  std::string device_status;
};

Result<Phone> read_phone(const db::Row& row) {
  Phone p;
  p.id = TRY(row.get_int64(0));
  p.purchase_date = TRY(row.get_text(2));
  p.seller_name = TRY(row.get_text(3));
  p.seller_phone = TRY(row.get_text(4));
  p.seller_cin = TRY(row.get_text(5));
  p.brand = TRY(row.get_text(6));
  p.model = TRY(row.get_text(7));
  p.imei = TRY(row.get_text(9));
  p.imei2 = TRY(row.get_text(10));
  p.serial = TRY(row.get_text(11));
  p.color = TRY(row.get_text(12));
  p.storage_gb = TRY(row.get_double(14));
  p.battery = TRY(row.get_int64(15));
  p.purchase_cents = TRY(row.get_int64(16));
  p.selling_price = TRY(row.get_optional_double(17));
  p.warranty_months = TRY(row.get_int64(18));
  p.condition = TRY(row.get_text(19));
  p.notes = TRY(row.get_text(20));
  p.icloud = TRY(row.get_int64(21)) != 0;
  p.carrier = TRY(row.get_int64(22)) != 0;
  p.carrier_name = TRY(row.get_text(23));
  p.frp = TRY(row.get_int64(24)) != 0;
  p.refurbished = TRY(row.get_int64(25)) != 0;
  p.device_status = TRY(row.get_text(26));
  return p;
}

std::string condition_word(BotLanguage lang, const std::string& stored) {
  const auto key = db::ascii_lower(stored);
  if (key == "new") return std::string(pick_text(lang, "New", "Neuf", "جديد"));
  if (key == "like_new" || key == "excellent")
    return std::string(pick_text(lang, "Like New", "Comme neuf", "كالجديد ممتاز"));
  if (key == "good") return std::string(pick_text(lang, "Good", "Bon état", "جيد"));
  if (key == "fair") return std::string(pick_text(lang, "Fair", "État correct", "مقبول"));
  if (key == "for_parts") return std::string(pick_text(lang, "For Parts", "Pour pièces", "قطع غيار فقط"));
  return std::string(pick_text(lang, "Used", "D'occasion", "مستعمل"));
}

std::string or_dash(const std::string& text) { return text.empty() ? std::string(kDash) : text; }

std::string storage_text(double storage) {
  if (!(storage > 0)) return std::string(kDash);
  const double whole = std::trunc(storage);
  if (whole >= 9223372036854775807.0) return fmt::format("{} GB", std::numeric_limits<std::int64_t>::max());
  return fmt::format("{} GB", static_cast<std::int64_t>(whole));
}

PhoneCaptionFields caption_fields(db::Database& db, std::string_view sql, std::int64_t id) {
  auto guard = db.conn();
  if (!guard) return {"Device", "", ""};
  auto fields = db::query_row(**guard, sql, {id}, [](const db::Row& row) -> Result<PhoneCaptionFields> {
    return PhoneCaptionFields{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
  });
  if (!fields) return {"Device", "", ""};
  return *fields;
}

}  // namespace

ReportReply build_phone_detail(db::Database& db, std::int64_t id, bool download_pdfs, BotLanguage lang) {
  const auto currency = report_currency(db);
  auto guard = db.conn();
  if (!guard) return db_error_reply(lang, guard.error().message);
  db::Connection& c = **guard;

  const auto phone = db::query_row(c, kPhoneSql, {id}, read_phone);
  if (!phone) return {phone_not_found_text(lang, id), build_report_keyboard({{back_to_menu_button(lang)}})};
  const auto contract =
      db::query_optional_row(c, "SELECT 1 FROM phone_shop_contracts WHERE phone_register_id=?1", {id}, db::read_int64);
  const bool has_contract = contract && *contract;

  const auto iso = [&](std::string_view value) { return isolate_bot_text(lang, value); };
  const auto lock = [&](bool locked) {
    return std::string(locked ? pick_text(lang, "🔒 Locked", "🔒 Verrouillé", "🔒 مقفل")
                              : pick_text(lang, "✅ Clean", "✅ Déverrouillé", "✅ سليم ومفتوح"));
  };
  const bool flagged = db::ascii_lower(phone->device_status).find("flag") != std::string::npos;

  std::string carrier;
  if (phone->carrier) {
    carrier = lock(true);
    if (!phone->carrier_name.empty()) carrier += " (" + phone->carrier_name + ")";
  } else {
    carrier = pick_text(lang, "✅ Factory Unlocked", "✅ Désimlocké officiel", "✅ مفتوح رسمي لكل الشبكات");
  }
  const std::string purchase = format_amount(static_cast<double>(phone->purchase_cents) / 100.0) + " " + currency;
  const std::string resale =
      (phone->selling_price ? fmt::format("{:.2f}", *phone->selling_price) : std::string(kDash)) + " " + currency;

  std::string text;
  text += fmt::format("📱 <b>{} {}</b> · #PH-{}\n{}\n", iso(phone->brand), iso(phone->model),
                      padded_registration_number(phone->id), kReportSeparator);
  text += fmt::format(
      "{} {}\n\n",
      pick_text(lang, "🛡️ <b>Status:</b>", "🛡️ <b>Statut :</b>",
                "🛡️ <b>الحالة الأمنية:</b>"),
      flagged ? pick_text(lang, "🚨 FLAGGED / SUSPECT", "🚨 SIGNALÉ / AUDIT REQUIS", "🚨 إشارة تدقيق أو تنبيه أمني")
              : pick_text(lang, "✅ CLEAN & VERIFIED", "✅ APPAREIL VÉRIFIÉ & CONFORME", "✅ مفحوص ومطابق للمواصفات"));
  text +=
      pick_text(lang, "📋 <b>Specifications</b>", "📋 <b>Caractéristiques techniques</b>", "📋 <b>المواصفات والتعريف</b>");
  text += "\n";
  text += fmt::format("• {}: <code>{}</code>\n", pick_text(lang, "IMEI 1", "IMEI 1", "المعرّف الأساسي (IMEI 1)"),
                      iso(or_dash(phone->imei)));
  if (!phone->imei2.empty()) {
    text += fmt::format("• {}: <code>{}</code>\n", pick_text(lang, "IMEI 2", "IMEI 2", "معرّف الشريحة 2 (IMEI 2)"),
                        iso(phone->imei2));
  }
  text += fmt::format("• {}: <code>{}</code>\n", pick_text(lang, "Serial", "N° de Série", "الرقم التسلسلي"),
                      iso(or_dash(phone->serial)));
  text += fmt::format("• {}: {}\n", pick_text(lang, "Storage", "Stockage", "سعة التخزين"),
                      iso(storage_text(phone->storage_gb)));
  text += fmt::format("• {}: {}\n", pick_text(lang, "Battery", "Batterie", "صحة البطارية"),
                      iso(phone->battery >= 0 ? fmt::format("{}%", phone->battery) : std::string(kDash)));
  text += fmt::format("• {}: {}\n", pick_text(lang, "Color", "Couleur", "اللون"), iso(or_dash(phone->color)));
  text += fmt::format("• {}: {}\n\n", pick_text(lang, "Condition", "État", "الحالة العامة"),
                      condition_word(lang, phone->condition));
  text += pick_text(lang, "🔒 <b>Security Audit</b>", "🔒 <b>Audit de sécurité</b>", "🔒 <b>الفحص الأمني والأقفال</b>");
  text += "\n";
  text += fmt::format("• iCloud: {}\n", lock(phone->icloud));
  text += fmt::format("• {}: {}\n", pick_text(lang, "Carrier", "Opérateur", "قفل المشغل / الشبكة"), iso(carrier));
  text += fmt::format("• Google FRP: {}\n", lock(phone->frp));
  text += fmt::format("• {}: {}\n\n", pick_text(lang, "Refurbished", "Reconditionné", "مجدد / صيانة سابقة"),
                      phone->refurbished ? pick_text(lang, "🛠️ Yes", "🛠️ Oui", "🛠️ نعم (مجدد)")
                                         : pick_text(lang, "Original", "D'origine", "أصلي بالكامل"));
  text += pick_text(lang, "💰 <b>Purchase & Economics</b>", "💰 <b>Achat & Tarification</b>",
                    "💰 <b>بيانات الشراء والمالية</b>");
  text += "\n";
  text +=
      fmt::format("• {}: <b>{}</b>\n", pick_text(lang, "Purchase Price", "Prix d'achat", "ثمن الشراء"), iso(purchase));
  text += fmt::format("• {}: {}\n", pick_text(lang, "Resale Price", "Prix de vente", "ثمن البيع المعروض"), iso(resale));
  text += fmt::format("• {}: {}{}\n", pick_text(lang, "Warranty", "Garantie", "الضمان"), phone->warranty_months,
                      pick_text(lang, " mo", " mois", " شهر"));
  text += fmt::format("• {}: {}\n\n", pick_text(lang, "Date", "Date", "تاريخ التسجيل"), iso(phone->purchase_date));
  text +=
      pick_text(lang, "👤 <b>Seller Details</b>", "👤 <b>Informations du vendeur</b>", "👤 <b>بيانات البائع المصرح</b>");
  text += "\n";
  text += fmt::format("• {}: <b>{}</b>\n", pick_text(lang, "Name", "Nom", "الاسم الكامل"), iso(phone->seller_name));
  text += fmt::format("• {}: <code>{}</code>\n", pick_text(lang, "CIN / ID", "CIN / ID", "رقم البطاقة الوطنية"),
                      iso(phone->seller_cin));
  text += fmt::format("• {}: <code>{}</code>\n", pick_text(lang, "Phone", "Téléphone", "رقم الهاتف"),
                      iso(phone->seller_phone));
  if (!db::trim_unicode(phone->notes).empty()) {
    text += fmt::format("\n📝 <b>{}:</b> <i>{}</i>\n", pick_text(lang, "Notes", "Remarques", "ملاحظات"),
                        escape_bot_html(phone->notes));
  }
  if (has_contract) {
    text += "\n";
    text +=
        pick_text(lang, "📑 <b>Contract:</b> Signed & archived in database.",
                  "📑 <b>Contrat :</b> Signé & archivé dans la base.", "📑 <b>عقد التنازل:</b> موقّع ومحفوظ في السجل.");
    text += "\n";
  }

  ReportButtonRows rows;
  if (download_pdfs) {
    rows.push_back(
        {{std::string(pick_text(lang, "📄 Spec Sheet PDF", "📄 Fiche technique PDF", "📄 بطاقة تقنية PDF")),
          fmt::format("phone_pdf:{}", id)},
         {std::string(pick_text(lang, "📑 Purchase Contract PDF", "📑 Contrat d'achat PDF", "📑 عقد الشراء PDF")),
          fmt::format("phone_contract_pdf:{}", id)}});
    rows.push_back({{std::string(pick_text(lang, "🖼️ Spec Sheet Image", "🖼️ Image fiche technique",
                                           "🖼️ صورة البطاقة التقنية")),
                     fmt::format("phone_image:{}", id)},
                    {std::string(pick_text(lang, "🖼️ Purchase Contract Image", "🖼️ Image du contrat d'achat",
                                           "🖼️ صورة عقد الشراء")),
                     fmt::format("phone_contract_image:{}", id)}});
  }
  rows.push_back({{std::string(pick_text(lang, "⬅️ Back to phones", "⬅️ Retour aux téléphones",
                                         "⬅️ الرجوع للهواتف")),
                   "phones:all:0"},
                  back_to_menu_button(lang)});
  return {std::move(text), build_report_keyboard(rows)};
}

PhoneCaptionFields phone_spec_caption_fields(db::Database& db, std::int64_t id) {
  return caption_fields(
      db, "SELECT COALESCE(brand,''), COALESCE(model,''), COALESCE(imei,'') FROM phone_registrations WHERE id=?1", id);
}

PhoneCaptionFields phone_contract_caption_fields(db::Database& db, std::int64_t id) {
  return caption_fields(
      db,
      "SELECT COALESCE(brand,''), COALESCE(model,''), COALESCE(seller_name,'') FROM phone_registrations WHERE id=?1",
      id);
}

}  // namespace pos::notifications
