#include "notifications/bot_profile.hpp"

#include <array>
#include <thread>

namespace pos::notifications {
namespace {

struct ProfileTexts {
  std::string_view name;
  std::string_view short_description;
  std::string_view description;
};

constexpr std::array<ProfileTexts, 3> kProfiles = {{
    {"Brantel POS Notifier", "Real-time alerts from your Brantel POS — sales, stock, shifts.",
     "🛍️ Brantel POS Assistant\n\nReceive shop alerts and check sales, inventory, customer credit and repairs from "
     "Telegram.\n\n• Free, encrypted, no subscription.\n• Manage access in Settings → Telegram.\n• Tap /start to "
     "connect this phone."},
    {"Assistant Brantel", "Alertes en temps réel : ventes, stock, caisse et réparations.",
     "🛍️ Assistant Brantel\n\nRecevez les alertes du magasin et consultez les ventes, le stock, les dettes clients et "
     "les réparations depuis Telegram.\n\n• Gratuit, chiffré, sans abonnement.\n• Accès réglable dans Paramètres → "
     "Telegram.\n• Appuyez sur /start pour associer ce téléphone."},
    {"مساعد برانتل", "تنبيهات مباشرة للمبيعات والمخزون والصندوق والتصليحات.",
     "🛍️ مساعد برانتل\n\nاستقبل تنبيهات المحل، واطّلع على المبيعات والمخزون وديون العملاء والتصليحات من "
     "تيليجرام.\n\n• مجاني ومشفّر، بلا اشتراك.\n• الصلاحيات قابلة للضبط من الإعدادات ← تيليجرام.\n• اضغط /start "
     "لربط هذا الهاتف."},
}};

struct BotCommand {
  std::string_view command;
  std::array<std::string_view, 3> description;
};

constexpr std::array<BotCommand, 16> kCommands = {{
    {"start", {"Connect this chat to your Brantel POS", "Associer ce téléphone à Brantel", "ربط هذا الهاتف ببرانتل"}},
    {"menu", {"Open the Brantel data menu", "Ouvrir le menu Brantel", "فتح قائمة برانتل"}},
    {"today", {"Today's sales summary", "Résumé des ventes du jour", "ملخص مبيعات اليوم"}},
    {"yesterday", {"Yesterday's sales summary", "Résumé des ventes d’hier", "ملخص مبيعات الأمس"}},
    {"week", {"Last 7 days summary", "Résumé des 7 derniers jours", "ملخص آخر 7 أيام"}},
    {"month", {"Last 30 days summary", "Résumé des 30 derniers jours", "ملخص آخر 30 يوماً"}},
    {"sales", {"List recent sales", "Consulter les ventes récentes", "عرض المبيعات الأخيرة"}},
    {"inventory", {"Inventory overview", "Consulter l’état du stock", "عرض حالة المخزون"}},
    {"lowstock", {"Low / out-of-stock products", "Voir les ruptures et le stock bas", "عرض النقص ونفاد المخزون"}},
    {"top", {"Top-selling products", "Voir les produits les plus vendus", "عرض المنتجات الأكثر مبيعاً"}},
    {"credit", {"Customer credit balances", "Consulter les dettes des clients", "عرض ديون العملاء"}},
    {"repairs", {"Follow workshop repairs", "Suivre les réparations en atelier", "متابعة تصليحات الورشة"}},
    {"phone", {"Search registered phones / IMEI", "Rechercher un appareil enregistré ou IMEI", "البحث في سجل الأجهزة و IMEI"}},
    {"reports", {"Download PDF reports", "Télécharger des rapports PDF", "تنزيل التقارير بصيغة PDF"}},
    {"lang", {"Change bot language (en/fr/ar)", "Changer la langue du bot", "تغيير لغة البوت"}},
    {"help", {"What this bot can do", "Voir ce que le bot peut faire", "عرض ما يمكن للبوت فعله"}},
}};

json::Value command_list(std::size_t language) {
  json::Array list;
  for (const auto& c : kCommands)
    list.push_back(json::Value::object({{"command", json::Value(c.command)}, {"description", json::Value(c.description[language])}}));
  return json::Value(std::move(list));
}

json::Value with_language(std::string_view key, json::Value value, std::string_view language) {
  json::Object body;
  body.set(std::string(key), std::move(value));
  if (!language.empty()) body.set("language_code", json::Value(language));
  return json::Value(std::move(body));
}

}  // namespace

void configure_bot_profile(const TelegramClient& client, std::string_view token) {
  auto post = [&](std::string_view method, const json::Value& body) { (void)client.bot_api_post(token, method, body); };
  const auto& en = kProfiles[0];
  post("setMyName", with_language("name", json::Value(en.name), ""));
  post("setMyShortDescription", with_language("short_description", json::Value(en.short_description), ""));
  post("setMyDescription", with_language("description", json::Value(en.description), ""));
  post("setMyCommands", with_language("commands", command_list(0), ""));
  constexpr std::array<std::string_view, 3> kCodes = {"", "fr", "ar"};
  for (std::size_t lang = 1; lang < 3; ++lang) {
    const auto& p = kProfiles[lang];
    post("setMyName", with_language("name", json::Value(p.name), kCodes[lang]));
    post("setMyShortDescription", with_language("short_description", json::Value(p.short_description), kCodes[lang]));
    post("setMyDescription", with_language("description", json::Value(p.description), kCodes[lang]));
  }
  post("setMyCommands", with_language("commands", command_list(1), "fr"));
  post("setMyCommands", with_language("commands", command_list(2), "ar"));
  post("setChatMenuButton", json::Value::object({{"menu_button", json::Value::object({{"type", json::Value("commands")}})}}));
}

void start_bot_profile_setup(TelegramClient client, std::string token) {
  std::thread([client = std::move(client), token = std::move(token)] { configure_bot_profile(client, token); }).detach();
}

}  // namespace pos::notifications
