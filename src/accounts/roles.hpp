// Roles and their built-in permission baselines. Everything here is constant data
// compiled into the program: looking up a role or a key allocates nothing and
// never fails. A user's own override rows live in the database; the rule that
// combines them with the baseline is the pure function at the end, so the
// database-backed operation only has to load the rows and call it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pos::accounts {

// The one role that holds every key by rule rather than through a list.
inline constexpr std::string_view kAdminRole = "admin";

struct RoleDefinition {
  std::string_view key;                  // stored with the account and in the session
  std::string_view label;                // shown to people
  std::string_view contribution_kind;    // what a unit of good work means, for performance attribution
  std::span<const std::string_view> baseline;  // in fixed order; empty for admin
  std::int64_t sort_order = 0;
};

// The ten roles in catalogue order ("admin" first, "pharmacist" last; the
// pharmacist's sort_order places it between cashier and waiter).
std::span<const RoleDefinition> role_catalogue();

// True for exactly the ten role keys, compared byte for byte.
bool is_known_role(std::string_view role);

// The baseline list of one of the nine listed roles, in its fixed order. None for
// "admin" (which holds every key by rule) and for any text that is not a role key.
std::optional<std::span<const std::string_view>> role_baseline_permissions(std::string_view role);

// Every key the role system knows (the baseline keys plus those only admin or an
// override grants): 200 keys, each once, in ascending byte order.
std::span<const std::string_view> baseline_permission_set();

// The ten role keys in catalogue order.
std::span<const std::string_view> baseline_role_ids();

// Whether the defaults of older versions gave the role the key. Only for
// converting permission settings those versions stored; never for a decision now.
bool legacy_role_default(std::string_view role, std::string_view key);

// One override row of a user: `effective` true grants the key, false takes it away.
struct PermissionOverride {
  std::string key;
  bool effective = false;
};

// The keys a user holds, given the role and that user's override rows: for
// "admin" the whole permission set whatever the overrides say; otherwise the
// role's baseline (empty for a role without one) with each override applied in
// turn. Answered in ascending byte order, each key once. A caller with a database
// should not load overrides for "admin" at all: they cannot change the answer.
std::vector<std::string> effective_permissions_with_overrides(std::string_view role,
                                                              std::span<const PermissionOverride> overrides);

}  // namespace pos::accounts
