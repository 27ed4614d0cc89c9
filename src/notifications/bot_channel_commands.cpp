// The channel commands of the settings screen: list and change channels,
// pair chats, test, snooze, and the bot-wide settings. Every one needs
// "settings.general"; arguments are read before the guard.
#include <algorithm>
#include <cctype>

#include "base/log.hpp"
#include "db/settings.hpp"
#include "db/value_helpers.hpp"
#include "notifications/bot_profile.hpp"
#include "notifications/channel_links.hpp"
#include "notifications/channel_settings.hpp"
#include "notifications/channel_store.hpp"
#include "notifications/notifications_commands.hpp"
#include "notifications/service_slot.hpp"

namespace pos::notifications {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kKey = "settings.general";
constexpr std::string_view kChannelUpdated = "notifications:channel_updated";

std::string pending_payload(std::int64_t id) {
  return "{\"channel_id\":" + std::to_string(id) + ",\"status\":\"pending_verification\"}";
}

void emit(CommandContext& ctx, std::string_view payload) {
  if (ctx.services().emit_event) ctx.services().emit_event(kChannelUpdated, payload);
}

Result<std::shared_ptr<NotificationService>> service() { return notification_service_handle(); }

// ---------------------------------------------------------------- settings

Result<CommandAnswer> list_channels_command(CommandContext& ctx) {
  TRY(ctx.require_permission(kKey));
  return CommandAnswer::record(TRY(list_channels(ctx.db())));
}

Result<CommandAnswer> rename_channel_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto label = TRY(ctx.arg<std::string>("label"));
  TRY(ctx.require_permission(kKey));
  TRY(rename_channel(ctx.db(), id, label));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_channel_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  TRY(delete_channel(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_permissions_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  auto channel = TRY(get_channel(ctx.db(), id));
  if (!channel) return fail(std::string(kChannelNotFound), ErrorKind::NotFound);
  return CommandAnswer::record(channel_effective_permissions(*channel));
}

Result<CommandAnswer> set_role_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto role = TRY(ctx.arg<BotRole>("role"));
  TRY(ctx.require_permission(kKey));
  return CommandAnswer::record(TRY(set_channel_role(ctx.db(), id, role)));
}

Result<CommandAnswer> set_permissions_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto permissions = TRY(ctx.arg<std::optional<BotPermissions>>("permissions"));
  TRY(ctx.require_permission(kKey));
  TRY(set_channel_permissions(ctx.db(), id, permissions));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_language_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto language = TRY(ctx.arg<std::optional<std::string>>("language"));
  TRY(ctx.require_permission(kKey));
  TRY(set_channel_language(ctx.db(), id, language));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_enabled_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto enabled = TRY(ctx.arg<bool>("enabled"));
  TRY(ctx.require_permission(kKey));
  TRY(set_channel_enabled(ctx.db(), id, enabled));
  return CommandAnswer(json::Value());
}

// ---------------------------------------------------------------- pairing

Result<CommandAnswer> create_telegram_channel_command(CommandContext& ctx) {
  const auto raw_token = TRY(ctx.arg<std::string>("botToken"));
  const auto label = TRY(ctx.arg<std::string>("label"));
  TRY(ctx.require_permission(kKey));
  auto svc = TRY(service());
  const std::string token(db::trim_unicode(raw_token));
  if (!is_valid_bot_token(token)) return fail("Invalid token format. It should look like 1234567890:ABC...");
  return ctx.answer_from_pool(
      [svc, token, label]() -> Result<CommandAnswer> {
        auto me = svc->telegram.get_me(token);
        if (!me) return fail(telegram_error_text(me.error()));
        if (!me->username) return fail("Bot has no username — open BotFather and set one before continuing");
        const auto created = TRY(create_channel(*svc->db, svc->token_key, label, me->username, token));
        log::target("app_lib::notifications::store")
            ->info("notifications: created Telegram channel #{} ({}) — pending verification", created.id,
                   *me->username);
        start_bot_profile_setup(svc->telegram, token);
        return CommandAnswer::record(ChannelLink{created.id, *me->username,
                                                 channel_deep_link(*me->username, created.pin), created.pin});
      },
      "Telegram channel ");
}

Result<CommandAnswer> add_device_command(CommandContext& ctx) {
  const auto source_id = TRY(ctx.arg<std::int64_t>("sourceChannelId"));
  const auto label = TRY(ctx.arg<std::string>("label"));
  TRY(ctx.require_permission(kKey));
  auto svc = TRY(service());
  auto source = TRY(get_channel_with_token(*svc->db, svc->token_key, source_id));
  if (!source) return fail("Source channel not found", ErrorKind::NotFound);
  if (!source->channel.bot_username) return fail("Source channel has no bot username");
  const std::string bot = *source->channel.bot_username;
  const std::uint32_t limit = TRY(get_max_devices_per_bot(*svc->db));
  if (limit != 0) {
    const std::int64_t count = TRY(count_bot_channels(*svc->db, bot));
    if (count >= static_cast<std::int64_t>(limit))
      return fail("Device limit reached (" + std::to_string(limit) +
                  "). Raise the limit in Settings or remove an existing device.");
  }
  const auto created = TRY(create_channel(*svc->db, svc->token_key, label, bot, source->token, BotRole::Cashier));
  emit(ctx, pending_payload(created.id));
  log::target("app_lib::notifications::store")
      ->info("notifications: added device channel#{} reusing bot @{}", created.id, bot);
  return CommandAnswer::record(ChannelLink{created.id, bot, channel_deep_link(bot, created.pin), created.pin});
}

Result<CommandAnswer> reshare_invite_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  auto svc = TRY(service());
  auto found = TRY(get_channel_with_token(*svc->db, svc->token_key, id));
  if (!found) return fail(std::string(kChannelNotFound), ErrorKind::NotFound);
  const NotificationChannel& channel = found->channel;
  if (!channel.bot_username) return fail("Channel has no bot username");
  std::string pin;
  if (channel.status != ChannelStatus::PendingVerification) {
    pin = TRY(reset_channel_verification(*svc->db, id));
  } else if (channel.verification_pin) {
    pin = *channel.verification_pin;
    // The invitation is shared again: its day of validity starts now.
    TRY(note_invite_shared(*svc->db, id));
  } else {
    auto fresh = reset_channel_verification(*svc->db, id);
    if (fresh) pin = *fresh;
  }
  if (pin.empty()) return fail("Failed to generate verification PIN");
  emit(ctx, pending_payload(id));
  return CommandAnswer::record(
      ChannelLink{id, *channel.bot_username, channel_deep_link(*channel.bot_username, pin), pin});
}

Result<CommandAnswer> poll_verification_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  auto svc = TRY(service());
  auto found = TRY(get_channel_with_token(*svc->db, svc->token_key, id));
  if (!found) return fail(std::string(kChannelNotFound), ErrorKind::NotFound);
  const NotificationChannel& channel = found->channel;
  if (channel.status == ChannelStatus::Active && channel.chat_id)
    return CommandAnswer::record(ChannelChatLink{"verified", channel.chat_id, std::nullopt});
  if (channel.verification_pin) return CommandAnswer::record(ChannelChatLink{"pending", std::nullopt, std::nullopt});
  return fail("Channel has no pending verification PIN");
}

// ---------------------------------------------------------------- test, snooze, bot-wide

constexpr std::array<std::string_view, 3> kTestTexts = {
    "🧪 <b>Test alert from Brantel</b>\n━━━━━━━━━━━━━━━━━━━━\nThe connection works. This phone is ready to receive "
    "real shop alerts.\n\n<i>You can manage or disable it from Settings → Telegram.</i>",
    "🧪 <b>Alerte test de Brantel</b>\n━━━━━━━━━━━━━━━━━━━━\nLa connexion fonctionne. Ce téléphone est prêt à "
    "recevoir les alertes du magasin.\n\n<i>Vous pouvez le gérer ou le désactiver dans Paramètres → Telegram.</i>",
    "🧪 <b>تنبيه تجريبي من برانتل</b>\n━━━━━━━━━━━━━━━━━━━━\nالاتصال يعمل. هذا الهاتف جاهز لاستقبال تنبيهات "
    "المحل.\n\n<i>يمكنك إدارته أو تعطيله من الإعدادات ← تيليجرام.</i>",
};

Result<CommandAnswer> test_channel_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  auto svc = TRY(service());
  auto found = TRY(get_channel_with_token(*svc->db, svc->token_key, id));
  if (!found) return fail(std::string(kChannelNotFound), ErrorKind::NotFound);
  if (!found->channel.chat_id) return fail("Channel is not verified yet");
  std::optional<std::string> code = found->channel.language;
  if (!code) {
    auto stored = db::read_setting(*svc->db, kDefaultBotLanguageSetting);
    if (stored) code = *stored;
  }
  const std::string text(kTestTexts[static_cast<std::size_t>(parse_bot_language(code))]);
  return ctx.answer_from_pool(
      [svc, token = found->token, chat = *found->channel.chat_id, text]() -> Result<CommandAnswer> {
        auto sent = svc->telegram.send_text(token, chat, text, "HTML", true);
        if (!sent) return fail(telegram_error_text(sent.error()));
        return CommandAnswer(json::Value());
      },
      "Telegram test ");
}

Result<CommandAnswer> snooze_channel_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  const auto minutes = TRY(ctx.arg<std::int64_t>("minutes"));
  TRY(ctx.require_permission(kKey));
  if (minutes < 1) return fail("Snooze duration must be at least 1 minute", ErrorKind::InvalidInput);
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(ctx.now().time_since_epoch()).count();
  // A span past the end of time snoozes until the end of time.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t until = minutes > (kMax - now) / 60 ? kMax : now + minutes * 60;
  TRY(set_channel_snooze(ctx.db(), id, until));
  emit(ctx, "{}");
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> unsnooze_channel_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("channelId"));
  TRY(ctx.require_permission(kKey));
  TRY(set_channel_snooze(ctx.db(), id, std::nullopt));
  emit(ctx, "{}");
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_max_devices_command(CommandContext& ctx) {
  TRY(ctx.require_permission(kKey));
  return CommandAnswer(json::Value(static_cast<std::uint64_t>(TRY(get_max_devices_per_bot(ctx.db())))));
}

Result<CommandAnswer> set_max_devices_command(CommandContext& ctx) {
  const auto max = TRY(ctx.arg<std::uint32_t>("max"));
  TRY(ctx.require_permission(kKey));
  TRY(set_max_devices_per_bot(ctx.db(), max));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_default_language_command(CommandContext& ctx) {
  TRY(ctx.require_permission(kKey));
  auto stored = TRY(db::read_setting(ctx.db(), kDefaultBotLanguageSetting));
  return CommandAnswer(json::Value(stored.value_or("en")));
}

Result<CommandAnswer> set_default_language_command(CommandContext& ctx) {
  const auto language = TRY(ctx.arg<std::string>("language"));
  TRY(ctx.require_permission(kKey));
  std::string code(db::trim_unicode(language));
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
  if (code != "en" && code != "fr" && code != "ar" && code != "es")
    return fail("Unsupported language. Use en, fr, ar or es.", ErrorKind::InvalidInput);
  TRY(db::write_setting(ctx.db(), kDefaultBotLanguageSetting, code));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_bot_channel_commands(commands::CommandTable& table) {
  table.add("notifications_list_channels", list_channels_command);
  table.add("notifications_get_channel_permissions", get_permissions_command);
  table.add("notifications_rename_channel", rename_channel_command);
  table.add("notifications_set_channel_enabled", set_enabled_command);
  table.add("notifications_set_channel_language", set_language_command);
  table.add("notifications_set_channel_role", set_role_command);
  table.add("notifications_set_channel_permissions", set_permissions_command);
  table.add("notifications_delete_channel", delete_channel_command);
  table.add("notifications_create_telegram_channel", create_telegram_channel_command);
  table.add("notifications_add_device", add_device_command);
  table.add("notifications_reshare_invite", reshare_invite_command);
  table.add("notifications_poll_verification", poll_verification_command);
  table.add("notifications_test_channel", test_channel_command);
  table.add("notifications_snooze_channel", snooze_channel_command);
  table.add("notifications_unsnooze_channel", unsnooze_channel_command);
  table.add("notifications_get_max_devices", get_max_devices_command);
  table.add("notifications_set_max_devices", set_max_devices_command);
  table.add("notifications_get_default_bot_language", get_default_language_command);
  table.add("notifications_set_default_bot_language", set_default_language_command);
}

}  // namespace pos::notifications
