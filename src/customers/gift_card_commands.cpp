// Gift card commands. The typed code and PIN travel in the keys that once
// carried the caller's hashes ("codeHash", "pinHash"); the core hashes them.
#include "customers/customer_commands.hpp"
#include "customers/gift_card_store.hpp"
#include "json/json.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> create_gift_card_command(CommandContext& ctx) {
  NewGiftCard card;
  card.code = TRY(ctx.arg<std::string>("code"));
  TRY(ctx.arg<std::optional<std::string>>("codeHash"));  // the core makes its own
  card.pin = TRY(ctx.arg<std::string>("pinHash"));
  card.initial_value = TRY(ctx.arg<double>("initialValue"));
  card.currency = TRY(ctx.arg<std::string>("currency"));
  card.purchaser_name = TRY(ctx.arg<std::string>("purchaserName"));
  card.purchaser_contact = TRY(ctx.arg<std::string>("purchaserContact"));
  card.recipient_name = TRY(ctx.arg<std::string>("recipientName"));
  card.recipient_email = TRY(ctx.arg<std::string>("recipientEmail"));
  card.message = TRY(ctx.arg<std::string>("message"));
  card.expires_at = TRY(ctx.arg<std::string>("expiresAt"));
  TRY(ctx.require_permission("gift_cards.add"));
  return CommandAnswer(json::Value(TRY(create_gift_card(ctx.db(), ctx.services().data_dir, card, ctx.now()))));
}

Result<CommandAnswer> get_all_gift_cards(CommandContext& ctx) {
  TRY(ctx.require_permission("gift_cards"));
  return CommandAnswer::json_text(json::to_text(TRY(list_gift_cards(ctx.db()))));
}

Result<CommandAnswer> get_gift_card_by_hash(CommandContext& ctx) {
  const auto code = TRY(ctx.arg<std::string>("codeHash"));
  const auto pin = TRY(ctx.arg<std::optional<std::string>>("pin"));
  TRY(ctx.require_permission("checkout.gift_card_payment"));
  const auto card = TRY(find_gift_card_by_code(ctx.db(), ctx.services().data_dir, code, pin.value_or("")));
  if (!card) return CommandAnswer(json::Value());
  return CommandAnswer::record(*card);
}

Result<CommandAnswer> update_gift_card_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto balance = TRY(ctx.arg<double>("currentBalance"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  TRY(ctx.require_permission("gift_cards.edit"));
  TRY(update_gift_card(ctx.db(), id, balance, status, ctx.now()));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> delete_gift_card_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission("gift_cards.delete"));
  TRY(delete_gift_card(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> get_gift_card_transactions(CommandContext& ctx) {
  const auto card_id = TRY(ctx.arg<std::int64_t>("cardId"));
  TRY(ctx.require_permission("gift_cards"));
  return CommandAnswer::json_text(json::to_text(TRY(list_gift_card_transactions(ctx.db(), card_id))));
}

Result<CommandAnswer> add_gift_card_transaction_command(CommandContext& ctx) {
  const auto card_id = TRY(ctx.arg<std::int64_t>("cardId"));
  const auto type = TRY(ctx.arg<std::string>("txType"));
  const auto amount = TRY(ctx.arg<double>("amount"));
  const auto balance_after = TRY(ctx.arg<double>("balanceAfter"));
  const auto reference = TRY(ctx.arg<std::string>("reference"));
  const auto location = TRY(ctx.arg<std::string>("location"));
  const auto cashier = TRY(ctx.arg<std::string>("cashier"));
  TRY(ctx.require_permission("gift_cards.edit"));
  return CommandAnswer(json::Value(
      TRY(add_gift_card_transaction(ctx.db(), card_id, type, amount, balance_after, reference, location, cashier))));
}

Result<GiftCardMovement> movement_args(CommandContext& ctx) {
  GiftCardMovement movement;
  movement.card_id = TRY(ctx.arg<std::int64_t>("cardId"));
  movement.amount = TRY(ctx.arg<double>("amount"));
  movement.reference = TRY(ctx.arg<std::string>("reference"));
  movement.location = TRY(ctx.arg<std::string>("location"));
  movement.cashier = TRY(ctx.arg<std::string>("cashier"));
  return movement;
}

Result<CommandAnswer> redeem_gift_card_command(CommandContext& ctx) {
  const auto movement = TRY(movement_args(ctx));
  const auto code = TRY(ctx.arg<std::string>("code"));
  const auto pin = TRY(ctx.arg<std::optional<std::string>>("pin"));
  const auto user = TRY(ctx.require_permission("checkout.gift_card_payment"));
  return CommandAnswer(json::Value(TRY(redeem_gift_card_atomic(ctx.db(), ctx.services().data_dir, movement, code,
                                                               pin.value_or(""), {user.id, user.name}, ctx.now()))));
}

Result<CommandAnswer> reload_gift_card_command(CommandContext& ctx) {
  const auto movement = TRY(movement_args(ctx));
  const auto user = TRY(ctx.require_permission("gift_cards.edit"));
  return CommandAnswer(json::Value(TRY(reload_gift_card_atomic(ctx.db(), movement, {user.id, user.name}, ctx.now()))));
}

}  // namespace

void register_gift_card_commands(commands::CommandTable& table) {
  table.add("create_gift_card", create_gift_card_command);
  table.add("get_all_gift_cards", get_all_gift_cards);
  table.add("get_gift_card_by_hash", get_gift_card_by_hash);
  table.add("update_gift_card", update_gift_card_command);
  table.add("delete_gift_card", delete_gift_card_command);
  table.add("get_gift_card_transactions", get_gift_card_transactions);
  table.add("add_gift_card_transaction", add_gift_card_transaction_command);
  table.add("redeem_gift_card_atomic", redeem_gift_card_command);
  table.add("reload_gift_card_atomic", reload_gift_card_command);
}

}  // namespace pos::customers
