// What every deal command shares between reading its arguments and calling
// its body: the guard, the acting user handed to the body, and the clock.
// Most commands take "phone_deals" or "phone_register" ("Permission
// denied"); reading one deal, the consignment lookup and the quarantine take
// "phone_register" itself ("Permission denied: phone_register").
#pragma once

#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

inline constexpr std::string_view kPhoneDealsKey = "phone_deals";

inline Result<commands::SessionUser> require_deal_access(commands::CommandContext& ctx) {
  return ctx.require_permission_or_phone_register(kPhoneDealsKey);
}

inline Result<commands::SessionUser> require_phone_register_access(commands::CommandContext& ctx) {
  return ctx.require_permission(commands::kPhoneRegisterKey);
}

// The command's clock, as the deal operations take it.
inline DealClock deal_clock(commands::CommandContext& ctx) {
  commands::AppServices* services = &ctx.services();
  return [services] { return services->now(); };
}

}  // namespace pos::phone
