#include "notifications/bot_approval.hpp"

#include <array>
#include <utility>

#include "accounts/audit_log_store.hpp"
#include "history/remote_approval_decisions.hpp"
#include "notifications/bot_update_parsers.hpp"
#include "notifications/channel_store.hpp"

namespace pos::notifications {
namespace {

constexpr std::array<std::pair<std::string_view, bool BotPermissions::*>, 6> kTypeFlags = {{
    {"expense", &BotPermissions::approve_expenses},
    {"cash_out", &BotPermissions::approve_cash_out},
    {"sale_void", &BotPermissions::approve_sale_void},
    {"below_cost", &BotPermissions::approve_below_cost},
    {"stock_reduction", &BotPermissions::approve_stock_reductions},
    {"credit_adjustment", &BotPermissions::approve_credit_adjustments},
}};

const BotTexts kApproved = {"✅ Approved\n\nThe employee can now complete this action.",
                            "✅ Approuvé\n\nL’employé peut maintenant terminer l’action.",
                            "✅ تمت الموافقة\n\nيمكن للموظف الآن إتمام الإجراء."};
const BotTexts kRejected = {"❌ Rejected\n\nThe action will not continue.", "❌ Refusé\n\nL’action ne continuera pas.",
                            "❌ تم الرفض\n\nلن يستمر الإجراء."};
const BotTexts kExpired = {"⌛ This request expired.", "⌛ Cette demande a expiré.", "⌛ انتهت صلاحية هذا الطلب."};

struct ApprovalData {
  bool approve = false;
  std::string_view request_id;
};

// "ra:<a|r>:<32-byte id>[:anything]"; none for any other form.
std::optional<ApprovalData> parse_approval_data(std::string_view data) {
  if (!data.starts_with("ra:")) return std::nullopt;
  const auto fields = split_fields(data.substr(3));
  if (fields.size() < 2 || (fields[0] != "a" && fields[0] != "r") || fields[1].size() != 32) return std::nullopt;
  return ApprovalData{fields[0] == "a", fields[1]};
}

// The chat's channel as it stands now: the pass's bot set may be up to one
// pass old, and a channel disabled, re-paired or demoted since must not
// decide anything.
std::optional<NotificationChannel> current_deciding_channel(const BotContext& ctx, const BotEntry& bot,
                                                            std::string_view chat_id) {
  const auto* known = chat_channel(bot, chat_id);
  if (known == nullptr) return std::nullopt;
  auto fresh = get_channel(ctx.db, known->id);
  if (!fresh || !*fresh) return std::nullopt;
  const auto& channel = **fresh;
  if (channel.status != ChannelStatus::Active || channel.chat_id != std::string(chat_id) ||
      channel.bot_username != bot.bot_username || !is_senior(channel.role))
    return std::nullopt;
  return channel;
}

}  // namespace

bool BotPermissions::*approval_flag_for(std::string_view request_type) {
  for (const auto& [type, flag] : kTypeFlags)
    if (type == request_type) return flag;
  return &BotPermissions::approve_requests;
}

std::string_view approval_answer_text(std::string_view status, BotLanguage language) {
  if (status == "approved") return text_in(kApproved, language);
  if (status == "rejected") return text_in(kRejected, language);
  if (status == "expired") return text_in(kExpired, language);
  if (status == "consumed") return "✅ This approval was already used.";
  if (status == "cancelled") return "This request was cancelled from Brantel.";
  return "This request is no longer available.";
}

void decide_from_bot(const BotContext& ctx, const BotEntry& bot, const ApprovalPress& press) {
  if (!is_senior(press.role)) return send_not_allowed(ctx, bot, press.chat_id, press.language);
  const auto parsed = parse_approval_data(press.data);
  if (!parsed) return;
  const auto now = ctx.now();
  const auto request = history::get_remote_approval(ctx.db, parsed->request_id, now);
  if (!request || !*request) return;
  const auto flag = approval_flag_for((*request)->request_type);
  if (!(press.permissions.*flag)) return send_not_allowed(ctx, bot, press.chat_id, press.language);
  const auto channel = current_deciding_channel(ctx, bot, press.chat_id);
  if (!channel || !(channel_effective_permissions(*channel).*flag))
    return send_not_allowed(ctx, bot, press.chat_id, press.language);

  const auto decision = history::decide_remote_approval(ctx.db, parsed->request_id, parsed->approve, channel->id, now);
  const std::string status = decision ? decision->status : std::string("error");
  // Only the press that changed the request is the decision; later presses
  // only learn what was decided.
  if (decision && decision->changed) {
    accounts::AuditRow row;
    row.action = "remote_approval.decided";
    row.user = channel->label;
    row.details = status;
    row.entity_type = "remote_approval";
    row.entity_id = std::string(parsed->request_id);
    row.severity = "medium";
    (void)accounts::db_add_audit_entry(
        ctx.db, accounts::audit_entry_id("audit-approval-decision-", now, accounts::RandomPart::Decimal), row, now);
  }
  if (press.message_id != 0)
    (void)ctx.client.edit_message_text(bot.token, press.chat_id, press.message_id,
                                       approval_answer_text(status, press.language), std::nullopt, std::nullopt);
}

}  // namespace pos::notifications
