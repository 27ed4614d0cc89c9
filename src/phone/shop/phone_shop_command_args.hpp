// What the phone-shop record commands read from a call besides their own
// arguments: the page arguments, the command's clock and the acting user.
// Arguments are read before the guard runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_context.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

// "limit" (required integer), "beforeUpdatedAt" and "beforeId" (optional texts).
inline Result<PageRequest> read_page_request(const commands::CommandContext& ctx) {
  PageRequest page;
  page.limit = TRY(ctx.arg<std::int64_t>("limit"));
  page.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  page.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  return page;
}

inline ShopClock shop_clock(commands::CommandContext& ctx) {
  commands::AppServices* services = &ctx.services();
  return [services] { return services->now(); };
}

inline ShopUser shop_user(const commands::SessionUser& user) { return ShopUser{user.id, user.name}; }

}  // namespace pos::phone
