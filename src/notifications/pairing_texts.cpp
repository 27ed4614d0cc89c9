#include "notifications/pairing_texts.hpp"

namespace pos::notifications {

const BotTexts kPairingConfirmationText = {
    "✅ <b>Connected to Brantel</b>\n━━━━━━━━━━━━━━━━━━━━\nThis chat is now linked to your shop.\n\n🛍️ <b>Sales</b> — completed, refunded and voided sales\n📦 <b>Inventory</b> — low-stock and out-of-stock alerts\n🕒 <b>Shifts</b> — opening, closing and cash differences\n🛡️ <b>Security</b> — failed sign-ins and unusual discounts\n📊 <b>Daily summary</b> — your end-of-day report\n\n<i>Manage this device from Brantel → Settings → Telegram.</i>",
    "✅ <b>Connexion à Brantel réussie</b>\n━━━━━━━━━━━━━━━━━━━━\nCette conversation est maintenant reliée à votre magasin.\n\n🛍️ <b>Ventes</b> — ventes terminées, remboursées ou annulées\n📦 <b>Stock</b> — alertes de stock bas et de rupture\n🕒 <b>Services</b> — ouverture, fermeture et écarts de caisse\n🛡️ <b>Sécurité</b> — connexions échouées et remises inhabituelles\n📊 <b>Résumé quotidien</b> — le bilan de fin de journée\n\n<i>Gérez cet appareil dans Brantel → Paramètres → Telegram.</i>",
    "✅ <b>تم الربط مع برانتل</b>\n━━━━━━━━━━━━━━━━━━━━\nأصبحت هذه المحادثة مرتبطة بمحلك.\n\n🛍️ <b>المبيعات</b> — المبيعات المكتملة والمسترجعة والملغاة\n📦 <b>المخزون</b> — تنبيهات النقص ونفاد المخزون\n🕒 <b>المناوبات</b> — فتح الصندوق وإغلاقه وفروقات المبلغ\n🛡️ <b>الأمان</b> — محاولات الدخول الفاشلة والخصومات غير المعتادة\n📊 <b>الملخص اليومي</b> — تقرير نهاية اليوم\n\n<i>يمكنك إدارة هذا الجهاز من برانتل ← الإعدادات ← تيليجرام.</i>",
};

const BotTexts kAlreadyPairedText = {
    "ℹ️ <b>This phone is already connected</b>\n\nOpen this invite on the other phone you want to add. Each device needs its own Telegram chat.",
    "ℹ️ <b>Ce téléphone est déjà connecté</b>\n\nOuvrez cette invitation sur l’autre téléphone à ajouter. Chaque appareil doit utiliser sa propre conversation Telegram.",
    "ℹ️ <b>هذا الهاتف مرتبط بالفعل</b>\n\nافتح الدعوة على الهاتف الآخر الذي تريد إضافته. كل جهاز يحتاج إلى محادثة تيليجرام خاصة به.",
};

const BotTexts kUnsupportedLanguageText = {
    "⚠️ Unsupported language. Use /lang en, /lang fr or /lang ar.",
    "⚠️ Langue non prise en charge. Utilisez /lang en, /lang fr ou /lang ar.",
    "⚠️ هذه اللغة غير مدعومة. استخدم <code>/lang en</code> أو <code>/lang fr</code> أو <code>/lang ar</code>.",
};

}  // namespace pos::notifications
