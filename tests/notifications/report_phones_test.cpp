#include <gtest/gtest.h>

#include <string>

#include "notifications/report_phone_card.hpp"
#include "notifications/report_phone_list.hpp"
#include "report_test_support.hpp"

namespace pos::notifications {
namespace {

using test::button;
constexpr auto En = BotLanguage::English;
constexpr auto Fr = BotLanguage::French;
constexpr auto Ar = BotLanguage::Arabic;

class ReportPhonesTest : public test::ReportTest {
 protected:
  // A registration with the given extra columns; answers its id.
  std::int64_t add_phone(const std::string& brand, const std::string& model, const std::string& columns = "",
                         const std::string& values = "") {
    exec(
        "INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, brand, model, "
        "connection_type, source_device_id" +
        columns + ") VALUES ('2024-05-01', 'Omar', '0555', 'AB12', '" + brand + "', '" + model + "', 'usb', 'dev'" +
        values + ")");
    return scalar_int("SELECT MAX(id) FROM phone_registrations");
  }
};

TEST_F(ReportPhonesTest, ListPagesFiltersAndBlocks) {
  const auto empty = build_phone_list(db(), PhoneListFilter::Sold, 0, Fr);
  EXPECT_EQ(empty.text,
            "📱 <b>Téléphones enregistrés · Vendus</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "Aucun téléphone enregistré ne correspond à ce filtre.\n");
  EXPECT_EQ(markup(empty), R"({"inline_keyboard":[[)" + button("Tout", "phones:all:0") + "," +
                               button("📦 En stock", "phones:in_stock:0") + "," +
                               button("🏷️ Vendus", "phones:sold:0") + "],[" + button("1/1", "noop") + "],[" +
                               button("📥 Catalogue PDF", "report_pdf:phones:sold") + "," +
                               button("⬅️ Retour au menu", "menu") + "]]}");

  exec("INSERT INTO products (barcode, name, price, stock_quantity) VALUES ('S1', 'sold', 1, 0), ('K1', 'kept', 1, 2)");
  add_phone("Apple", "iPhone <13>", ", imei, color, storage_total_gb, purchase_price, purchase_price_cents, created_at",
            ", '356789012345678', 'Black', 127.9, 120.5, NULL, '2024-01-03'");
  add_phone("Nokia", "3310", ", imei, product_barcode, purchase_price_cents, created_at",
            ", '12345678', 'S1', 5000, '2024-01-02'");
  add_phone("Moto", "G", ", product_barcode, condition, created_at", ", 'NOPE', NULL, '2024-01-01'");
  add_phone("Gone", "X", ", deleted_at", ", '2024-02-01'");
  const auto all = build_phone_list(db(), PhoneListFilter::All, 0, En);
  EXPECT_EQ(all.text,
            "📱 <b>Registered phones · All</b>\n━━━━━━━━━━━━━━━━━━━━\n"
            "📱 <b>#PH-0001 · Apple iPhone &lt;13&gt;</b>\nIMEI: <code>356789012345678</code> · 127GB · Black\n"
            "💰 120.50 DZD · 👤 Omar\n\n"
            "📱 <b>#PH-0002 · Nokia 3310</b>\nIMEI: <code>12345678</code> · used\n💰 50.00 DZD · 👤 Omar\n\n"
            "📱 <b>#PH-0003 · Moto G</b>\nIMEI: <code></code> · used\n💰 0.00 DZD · 👤 Omar\n\n");
  EXPECT_EQ(markup(all), R"({"inline_keyboard":[[)" + button("All", "phones:all:0") + "," +
                             button("📦 In stock", "phones:in_stock:0") + "," + button("🏷️ Sold", "phones:sold:0") +
                             "],[" + button("📱 Apple iPhone <13> (…345678)", "phone_view:1") + "],[" +
                             button("📱 Nokia 3310 (12345678)", "phone_view:2") + "],[" +
                             button("📱 Moto G ()", "phone_view:3") + "],[" + button("1/1", "noop") + "],[" +
                             button("📥 Catalog PDF", "report_pdf:phones:all") + "," +
                             button("⬅️ Back to menu", "menu") + "]]}");
  // No product barcode counts as in stock; an unknown barcode only under All.
  const auto in_stock = build_phone_list(db(), PhoneListFilter::InStock, 0, Ar);
  EXPECT_TRUE(in_stock.text.starts_with("📱 <b>الهواتف المسجلة · في المخزون</b>\n━━━━━━━━━━━━━━━━━━━━\n📱 <b>#PH-0001"));
  EXPECT_EQ(in_stock.text.find("#PH-0003"), std::string::npos);
  EXPECT_NE(build_phone_list(db(), PhoneListFilter::Sold, 0, En).text.find("#PH-0002"), std::string::npos);

  for (int i = 0; i < 9; ++i) add_phone("Brand", "M" + std::to_string(i));
  const auto last = build_phone_list(db(), PhoneListFilter::All, 9, En);
  EXPECT_NE(markup(last).find("[" + button("⬅️", "phones:all:1") + "," + button("3/3", "noop") + "]"),
            std::string::npos);
  EXPECT_EQ(phone_list_filter_from_key("weird"), PhoneListFilter::All);
}

TEST_F(ReportPhonesTest, SearchByNumberImeiOrName) {
  add_phone("Samsung", "A52", ", imei, serial_number", ", '356789012345678', 'SN1'");
  for (int i = 2; i < 42; ++i) add_phone("Filler", "F", ", deleted_at", ", '2024-01-01'");
  const auto forty_two = add_phone("Apple", "iPhone 13", ", imei", ", '111122223333444'");
  ASSERT_EQ(forty_two, 42);
  for (const auto* query : {"#PH-0042", "PH-42", "#42", " 42 ", "PH- 42"}) {
    EXPECT_TRUE(search_phones(db(), query, false, En).text.starts_with("📱 <b>Apple iPhone 13</b> · #PH-0042\n"))
        << query;
  }
  // A deleted registration number falls through to the general search.
  EXPECT_TRUE(search_phones(db(), "#PH-0005", false, En).text.starts_with("⚠️ No registered phones match"));

  // An IMEI typed in groups matches the stored one; a brand and model typed together.
  EXPECT_TRUE(search_phones(db(), "3567 8901-2345 678", true, Fr).text.starts_with("📱 <b>Samsung A52</b> · #PH-0001"));
  EXPECT_TRUE(search_phones(db(), "samsung a5", false, En).text.starts_with("📱 <b>Samsung A52</b>"));

  const auto missing = search_phones(db(), "<x&y>", false, Fr);
  EXPECT_EQ(missing.text,
            "⚠️ Aucun appareil enregistré ne correspond à « <b>&lt;x&amp;y&gt;</b> ».\nEssayez avec l'IMEI, le "
            "numéro "
            "de série ou la marque/modèle.");
  EXPECT_EQ(markup(missing), R"({"inline_keyboard":[[)" + button("📱 Tous les téléphones", "phones:all:0") + "," +
                                 button("⬅️ Retour au menu", "menu") + "]]}");

  add_phone("Apple", "iPhone 12", ", serial_number", ", 'F2L'");
  add_phone("Apple", "iPad");
  const auto several = search_phones(db(), "apple", false, En);
  EXPECT_EQ(several.text,
            "🔍 <b>Search results for «apple»</b> (3 found)\n━━━━━━━━━━━━━━━━━━━━\n"
            "• <b>#PH-0044</b> — Apple iPad (<code></code>)\n• <b>#PH-0043</b> — Apple iPhone 12 (<code>F2L</code>)\n"
            "• <b>#PH-0042</b> — Apple iPhone 13 (<code>111122223333444</code>)\n");
  EXPECT_EQ(markup(several), R"({"inline_keyboard":[[)" + button("📱 Apple iPad (#44)", "phone_view:44") + "],[" +
                                 button("📱 Apple iPhone 12 (F2L)", "phone_view:43") + "],[" +
                                 button("📱 Apple iPhone 13 (…333444)", "phone_view:42") + "],[" +
                                 button("📱 All phones", "phones:all:0") + "," + button("⬅️ Back to menu", "menu") +
                                 "]]}");
  for (int i = 0; i < 9; ++i) add_phone("Apple", "Watch");
  EXPECT_TRUE(search_phones(db(), "Apple", false, Ar)
                  .text.starts_with("🔍 <b>نتائج البحث عن « Apple »</b> (تم العثور على 10)\n"));
}

TEST_F(ReportPhonesTest, CardInThreeLanguages) {
  const auto id = add_phone(
      "Apple", "iPhone 13",
      ", imei, serial_number, color, storage_total_gb, battery_health_percent, purchase_price_cents, "
      "selling_price, warranty_months, condition, notes, icloud_locked, carrier_locked, carrier_name, frp_locked, "
      "is_refurbished, device_status",
      ", '356789012345678', 'F2L', 'Blue', 256, 87, 1234567, 1500, 3, 'Excellent', 'Screen <scratch>', 0, 1, "
      "'Orange', 1, 1, 'FLAGGED_theft'");
  const auto en = build_phone_detail(db(), id, true, En);
  EXPECT_EQ(en.text,
            "📱 <b>Apple iPhone 13</b> · #PH-0001\n━━━━━━━━━━━━━━━━━━━━\n"
            "🛡️ <b>Status:</b> 🚨 FLAGGED / SUSPECT\n\n📋 <b>Specifications</b>\n"
            "• IMEI 1: <code>356789012345678</code>\n• Serial: <code>F2L</code>\n• Storage: 256 GB\n"
            "• Battery: 87%\n• Color: Blue\n• Condition: Like New\n\n"
            "🔒 <b>Security Audit</b>\n• iCloud: ✅ Clean\n• Carrier: 🔒 Locked (Orange)\n• Google FRP: 🔒 Locked\n"
            "• Refurbished: 🛠️ Yes\n\n"
            "💰 <b>Purchase & Economics</b>\n• Purchase Price: <b>12,345.67 DZD</b>\n• Resale Price: 1500.00 DZD\n"
            "• Warranty: 3 mo\n• Date: 2024-05-01\n\n"
            "👤 <b>Seller Details</b>\n• Name: <b>Omar</b>\n• CIN / ID: <code>AB12</code>\n• Phone: <code>0555</code>\n"
            "\n📝 <b>Notes:</b> <i>Screen &lt;scratch&gt;</i>\n");
  EXPECT_EQ(markup(en), R"({"inline_keyboard":[[)" + button("📄 Spec Sheet PDF", "phone_pdf:1") + "," +
                            button("📑 Purchase Contract PDF", "phone_contract_pdf:1") + "],[" +
                            button("🖼️ Spec Sheet Image", "phone_image:1") + "," +
                            button("🖼️ Purchase Contract Image", "phone_contract_image:1") + "],[" +
                            button("⬅️ Back to phones", "phones:all:0") + "," +
                            button("⬅️ Back to menu", "menu") + "]]}");

  // A bare registration: dashes, the clean status, a contract on file, no document buttons.
  const auto bare = add_phone("Nokia", "3310", ", imei2, battery_health_percent, notes, condition, device_status",
                              ", '999', 0, '   ', 'refurb', 'blocked'");
  exec(
      "INSERT INTO phone_shop_contracts (id, phone_register_id, language, contract_html, signed_at, created_at, "
      "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) VALUES ('k', " +
      std::to_string(bare) + ", 'fr', '<p/>', 'x', 'x', 'x', 'u', 'U', 'u', 'U')");
  const auto fr = build_phone_detail(db(), bare, false, Fr);
  EXPECT_EQ(fr.text,
            "📱 <b>Nokia 3310</b> · #PH-0002\n━━━━━━━━━━━━━━━━━━━━\n"
            "🛡️ <b>Statut :</b> ✅ APPAREIL VÉRIFIÉ & CONFORME\n\n📋 <b>Caractéristiques techniques</b>\n"
            "• IMEI 1: <code>—</code>\n• IMEI 2: <code>999</code>\n• N° de Série: <code>—</code>\n• Stockage: —\n"
            "• Batterie: 0%\n• Couleur: —\n• État: D'occasion\n\n"
            "🔒 <b>Audit de sécurité</b>\n• iCloud: ✅ Déverrouillé\n• Opérateur: ✅ Désimlocké officiel\n"
            "• Google FRP: ✅ Déverrouillé\n• Reconditionné: D'origine\n\n"
            "💰 <b>Achat & Tarification</b>\n• Prix d'achat: <b>0.00 DZD</b>\n• Prix de vente: — DZD\n"
            "• Garantie: 0 mois\n• Date: 2024-05-01\n\n"
            "👤 <b>Informations du vendeur</b>\n• Nom: <b>Omar</b>\n• CIN / ID: <code>AB12</code>\n"
            "• Téléphone: <code>0555</code>\n\n📑 <b>Contrat :</b> Signé & archivé dans la base.\n");
  EXPECT_EQ(markup(fr), R"({"inline_keyboard":[[)" + button("⬅️ Retour aux téléphones", "phones:all:0") + "," +
                            button("⬅️ Retour au menu", "menu") + "]]}");

  const auto ar = build_phone_detail(db(), id, false, Ar);
  EXPECT_TRUE(ar.text.starts_with("📱 <b>\u2068Apple\u2069 \u2068iPhone 13\u2069</b> · #PH-0001\n")) << ar.text;
  EXPECT_NE(ar.text.find("• قفل المشغل / الشبكة: \u2068🔒 مقفل (Orange)\u2069\n"), std::string::npos);
  EXPECT_NE(ar.text.find("• الاسم الكامل: <b>\u2068Omar\u2069</b>\n"), std::string::npos);

  const auto missing = build_phone_detail(db(), 7, true, En);
  EXPECT_EQ(missing.text, "⚠️ Phone #PH-0007 not found.");
  EXPECT_EQ(markup(missing), R"({"inline_keyboard":[[)" + button("⬅️ Back to menu", "menu") + "]]}");

  EXPECT_EQ(phone_spec_caption_fields(db(), id), (PhoneCaptionFields{"Apple", "iPhone 13", "356789012345678"}));
  EXPECT_EQ(phone_contract_caption_fields(db(), id), (PhoneCaptionFields{"Apple", "iPhone 13", "Omar"}));
  EXPECT_EQ(phone_spec_caption_fields(db(), 999), (PhoneCaptionFields{"Device", "", ""}));
}

TEST(ReportPhoneHits, ShortImeiAndSearchRows) {
  EXPECT_EQ(short_imei(""), "");
  EXPECT_EQ(short_imei("12345678"), "12345678");
  EXPECT_EQ(short_imei("356789012345678"), "…345678");
  EXPECT_EQ(short_imei("xxxxé12345"), "…12345");  // a cut inside a character moves forward

  test::TempDir dir;
  auto opened = db::open_database(dir.path() / "store.db");
  ASSERT_TRUE(opened) << opened.error().message;
  auto guard = opened->conn();
  ASSERT_TRUE(guard);
  auto hits = db::query_rows(**guard,
                             "SELECT 7, 'Apple', 'iPhone 13', '3569', '', 'F2L' UNION ALL "
                             "SELECT 3, 'Samsung', 'A54', '', '', ''",
                             {}, read_bot_phone_hit);
  ASSERT_TRUE(hits) << hits.error().message;
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ((*hits)[0], (BotPhoneHit{7, "Apple", "iPhone 13", "3569", "", "F2L"}));
  auto broken = db::query_rows(**guard, "SELECT 8, NULL, 'Y', '', '', ''", {}, read_bot_phone_hit);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("index: 1"), std::string::npos) << broken.error().message;
}

}  // namespace
}  // namespace pos::notifications
