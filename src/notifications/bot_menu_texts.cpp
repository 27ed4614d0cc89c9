// The shared texts of the bot's menus and answers, in English, French and
// Arabic.
#include "notifications/bot_menu.hpp"

namespace pos::notifications {

const BotTexts kMainMenuTitle = {
    "🛍️ <b>Brantel POS · Menu</b>\n━━━━━━━━━━━━━━━━━━━━\nPick a report below or type a command (/today, /sales 5, /lowstock, …).",
    "🛍️ <b>Brantel POS · Menu</b>\n━━━━━━━━━━━━━━━━━━━━\nChoisissez un rapport ci-dessous ou tapez une commande (/today, /sales 5, /lowstock, …).",
    "🛍️ <b>برانتل · القائمة</b>\n━━━━━━━━━━━━━━━━━━━━\nاختر تقريراً من الأسفل، أو اكتب أمراً مثل <code>/today</code> أو <code>/sales 5</code> أو <code>/lowstock</code>.",
};

const BotTexts kReportsMenuText = {
    "📄 <b>Reports & PDF</b>\nChoose a report, adjust its filters, then tap PDF.",
    "📄 <b>Rapports et PDF</b>\nChoisissez un rapport, ajustez les filtres, puis appuyez sur PDF.",
    "📄 <b>التقارير وملفات PDF</b>\nاختر التقرير، واضبط عوامل التصفية، ثم اضغط على PDF.",
};

const BotTexts kLanguageConfirmationText = {
    "✅ Language updated. Tap /menu to continue.",
    "✅ Langue modifiée. Tapez /menu pour continuer.",
    "✅ تم تغيير اللغة. اضغط على <code>/menu</code> للمتابعة.",
};

const BotTexts kNotAllowedText = {
    "🔒 <b>Not allowed</b>\n━━━━━━━━━━━━━━━━━━━━\nThis device is not permitted to view that data. Ask the shop owner to update its access in <i>Brantel → Settings → Telegram</i>.",
    "🔒 <b>Accès refusé</b>\n━━━━━━━━━━━━━━━━━━━━\nCet appareil n'est pas autorisé à consulter ces données. Demandez au gérant de modifier ses accès dans <i>Brantel → Paramètres → Telegram</i>.",
    "🔒 <b>غير مسموح</b>\n━━━━━━━━━━━━━━━━━━━━\nهذا الجهاز غير مخوّل لعرض هذه البيانات. اطلب من صاحب المحل تعديل صلاحياته من <i>برانتل ← الإعدادات ← تيليجرام</i>.",
};

const BotTexts kLanguagePromptText = {
    "🌐 <b>Choose your language</b>\n━━━━━━━━━━━━━━━━━━━━\nThe bot menu and replies will switch immediately.",
    "🌐 <b>Choisissez votre langue</b>\n━━━━━━━━━━━━━━━━━━━━\nLe menu et les réponses changeront immédiatement.",
    "🌐 <b>اختر لغتك</b>\n━━━━━━━━━━━━━━━━━━━━\nستتغير القائمة والردود فورًا.",
};

const BotTexts kHelpText = {
    "❓ <b>Brantel bot — help</b>\n━━━━━━━━━━━━━━━━━━━━\nThis bot streams alerts <i>and</i> answers questions about your shop.\n\n<b>Quick commands</b>\n• /menu — open the menu\n• /today — today's sales\n• /yesterday — yesterday\n• /week — last 7 days\n• /month — last 30 days\n• /sales [N] — list last N sales (max 20)\n• /inventory — inventory snapshot\n• /lowstock — products at or below min stock\n• /top [days] — best sellers by revenue\n• /credit — customer credit balances + history\n• /repairs — follow workshop repairs\n• /phone [query] — lookup device by IMEI, serial or model\n• /reports — reports and PDF downloads\n• /lang [en|fr|ar] — change language\n\nReplies are restricted to chats paired with this POS. Manage devices in Brantel → Settings → Telegram.",
    "❓ <b>Bot Brantel — aide</b>\n━━━━━━━━━━━━━━━━━━━━\nCe bot envoie les alertes <i>et</i> répond à vos questions sur la boutique.\n\n<b>Commandes rapides</b>\n• /menu — ouvrir le menu\n• /today — ventes du jour\n• /yesterday — hier\n• /week — 7 derniers jours\n• /month — 30 derniers jours\n• /sales [N] — N dernières ventes (max 20)\n• /inventory — état du stock\n• /lowstock — articles en seuil critique\n• /top [jours] — meilleures ventes par chiffre\n• /credit — soldes clients à crédit + historique\n• /repairs — suivre les réparations en atelier\n• /phone [recherche] — chercher un appareil par IMEI, série ou modèle\n• /reports — rapports et téléchargements PDF\n• /lang [en|fr|ar] — changer la langue\n\nLes réponses sont limitées aux conversations appairées avec cette caisse. Gérez les appareils dans Brantel → Paramètres → Telegram.",
    "❓ <b>بوت برانتل — المساعدة</b>\n━━━━━━━━━━━━━━━━━━━━\nهذا البوت يرسل التنبيهات <i>ويجيب</i> على أسئلتك حول المحل.\n\n<b>الأوامر السريعة</b>\n• <code>/menu</code> — فتح القائمة\n• <code>/today</code> — مبيعات اليوم\n• <code>/yesterday</code> — مبيعات الأمس\n• <code>/week</code> — مبيعات آخر 7 أيام\n• <code>/month</code> — مبيعات آخر 30 يوماً\n• <code>/sales [N]</code> — عرض آخر المبيعات (20 كحد أقصى)\n• <code>/inventory</code> — ملخص المخزون\n• <code>/lowstock</code> — المنتجات التي بلغت الحد الأدنى\n• <code>/top [أيام]</code> — المنتجات الأكثر مبيعاً\n• <code>/credit</code> — ديون العملاء وسجل المعاملات\n• <code>/repairs</code> — متابعة تصليحات الورشة\n• <code>/phone [IMEI]</code> — البحث عن جهاز برقم IMEI أو التسلسلي أو الموديل\n• <code>/reports</code> — التقارير وملفات PDF\n• <code>/lang</code> — تغيير اللغة\n\nلا يستجيب البوت إلا للمحادثات المرتبطة بنقطة البيع. يمكنك إدارة الأجهزة من برانتل ← الإعدادات ← تيليجرام.",
};

const BotTexts kInventoryItemsPromptText = {
    "📦 <b>Inventory items</b>\n━━━━━━━━━━━━━━━━━━━━\nWhich list do you want to see?",
    "📦 <b>Articles en stock</b>\n━━━━━━━━━━━━━━━━━━━━\nQuelle liste voulez-vous voir ?",
    "📦 <b>المنتجات في المخزون</b>\n━━━━━━━━━━━━━━━━━━━━\nأي قائمة تريد عرضها؟",
};

}  // namespace pos::notifications
