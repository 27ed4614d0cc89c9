// Clearing the audit log under its protection: an ordinary clear keeps the last
// 30 days; a forced clear removes everything and needs the actor's PIN, with
// an installation-wide lock-out after three wrong PINs. Every clear writes its
// "audit.cleared" row in the same transaction as the deletion, so a clear is
// never left unrecorded. Both the window and the terminal road use this.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::accounts {

inline constexpr std::string_view kAuditClearAttemptsKey = "audit_clear_failed_attempts";
inline constexpr std::string_view kAuditClearLockoutKey = "audit_clear_lockout_until";
inline constexpr std::int64_t kAuditRetentionSeconds = 2'592'000;
inline constexpr std::int64_t kAuditClearMaxAttempts = 3;
inline constexpr std::int64_t kAuditClearLockoutSeconds = 900;

struct AuditClearResult {
  std::int64_t deleted = 0;
  std::int64_t retained_recent = 0;
  bool force_required = false;
};

// The signed-in user who asks for the clear.
struct AuditActor {
  std::int64_t id = 0;
  std::string name;
};

Result<AuditClearResult> clear_audit_log(db::Database& db, const AuditActor& actor, bool force_recent,
                                         const std::optional<std::string>& pin,
                                         std::chrono::system_clock::time_point now);

// True when `pin` matches the stored hash (Argon2 PHC or the legacy digest
// under `context`); anything malformed never matches.
bool verify_audit_clear_pin(std::string_view pin, std::string_view stored, std::string_view context);

}  // namespace pos::accounts
