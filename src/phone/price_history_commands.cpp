// Appending and reading a handset's listed prices; both need "phone_register".
#include <optional>
#include <string>

#include "phone/price_history_store.hpp"
#include "phone/registration_lookup_commands.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> phone_price_history_insert(CommandContext& ctx) {
  NewPriceListing listing;
  listing.imei = TRY(ctx.arg<std::optional<std::string>>("imei"));
  listing.serial_number = TRY(ctx.arg<std::optional<std::string>>("serial"));
  listing.listed_price_cents = TRY(ctx.arg<std::int64_t>("listedPriceCents"));
  listing.listed_at = TRY(ctx.arg<std::string>("listedAt"));
  listing.source = TRY(ctx.arg<std::string>("source"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(json::Value(TRY(db_phone_price_history_insert(ctx.db(), listing))));
}

Result<CommandAnswer> phone_price_history_for(CommandContext& ctx) {
  const auto imei = TRY(ctx.arg<std::optional<std::string>>("imei"));
  const auto serial = TRY(ctx.arg<std::optional<std::string>>("serial"));
  TRY(ctx.require_permission("phone_register"));
  return CommandAnswer::record(TRY(db_phone_price_history_for(ctx.db(), imei, serial)));
}

}  // namespace

void register_price_history_commands(commands::CommandTable& table) {
  table.add("phone_price_history_insert", phone_price_history_insert);
  table.add("phone_price_history_for", phone_price_history_for);
}

}  // namespace pos::phone
