// Small security helpers the start routine and several services share: access
// tokens, the personal-data key bound to this machine, the personal-data
// folder guard and the per-terminal permission entry.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::accounts {

// 64 lower-case hex digits encoding 32 random bytes.
std::string random_hex_token();

inline constexpr std::string_view kPiiKeyContextDefault = "zorvel_ckd_r8___";

// SHA-256 of the fingerprint text followed by the 16-byte context.
std::array<std::uint8_t, 32> derive_pii_key(std::string_view fingerprint,
                                            std::string_view context = kPiiKeyContextDefault);

// None when `path` does not exist; its canonical form when it lies inside
// `pii_dir` (compared by whole path components); otherwise one of
// "pii dir check failed: ", "path check failed: " + the system's text, or
// "path outside phoneshop_pii dir".
Result<std::optional<std::filesystem::path>> ensure_inside_pii_dir(const std::filesystem::path& pii_dir,
                                                                    const std::filesystem::path& path);

// The member `terminal_key` of the setting "terminal_permissions", or null
// (a missing or damaged setting reads as an empty object).
json::Value read_terminal_permissions(db::Database& db, std::string_view terminal_key);

}  // namespace pos::accounts
