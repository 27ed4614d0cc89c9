// The audit trail of the electronics register: one row per change, with its
// actor, request, result and an optional snapshot as compact JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {

// Who made a change: a user's decimal id and trimmed name, or a fixed
// system actor for changes no user starts.
using ElectronicsActor = phone::TrustedActor;

// The author of a change a signed-in user starts; refused before any
// database work.
using phone::require_trusted_actor;

// Inserts one audit row on the caller's open transaction, stamped now
// (UTC, RFC 3339) with a new "era" id.
Result<void> write_electronics_audit(db::Connection& connection, std::optional<std::int64_t> electronics_id,
                                     std::string_view action, const ElectronicsActor& actor,
                                     std::optional<std::string_view> reason, const json::Value& request,
                                     const json::Value& result, const std::optional<json::Value>& snapshot);

}  // namespace pos::electronics
