// The one frame of every education write: field checks before any lock, the
// request fingerprint, one time stamp, the held connection inside
// "BEGIN IMMEDIATE", the idempotency key honoured, version-guarded changes,
// the stored result and one audit row, the answer, COMMIT. A failure anywhere
// after BEGIN rolls back the change, the stored result and the audit row
// together.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/audit_log_store.hpp"
#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/db_error.hpp"
#include "db/transaction.hpp"
#include "json/value.hpp"

namespace pos::education {

// Who writes and when. The command fills it from the signed-in session and its
// clock; `now` is the one moment of the whole write.
struct WriteContext {
  std::optional<std::int64_t> user_id;
  std::string user_name;
  std::chrono::system_clock::time_point now;
};

// ---- refusals ----------------------------------------------------------------

// The module's own failures: "Invalid parameter name: " + message.
inline std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

// The replay of a write whose stored result is {"version": n}: that version,
// or 1 when the stored text cannot be read.
Result<std::int64_t> stored_version_result(db::Connection& connection, const std::string& stored);

inline constexpr std::string_view kStudentConflict = "EDUCATION_STUDENT_CONFLICT";
inline constexpr std::string_view kGroupConflict = "EDUCATION_GROUP_CONFLICT";
inline constexpr std::string_view kEnrollmentConflict = "EDUCATION_ENROLLMENT_CONFLICT";
inline constexpr std::string_view kSessionConflict = "EDUCATION_SESSION_CONFLICT";
inline constexpr std::string_view kAttendanceConflict = "EDUCATION_ATTENDANCE_CONFLICT";
inline constexpr std::string_view kChargeConflict = "EDUCATION_CHARGE_CONFLICT";
inline constexpr std::string_view kPaymentConflict = "EDUCATION_PAYMENT_CONFLICT";
inline constexpr std::string_view kWaitlistConflict = "EDUCATION_WAITLIST_CONFLICT";
inline constexpr std::string_view kKeyReused = "IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST";

// A version-guarded update must change exactly one row; anything else is the
// family's conflict code.
Result<void> require_one_row(std::int64_t changed, std::string_view conflict_code);

// ---- field checks (pure; limits count characters, not bytes) -----------------

std::size_t character_count(std::string_view text);
// Trimmed; empty fails "<label> is required", longer than `maximum`
// characters fails "<label> is too long".
Result<std::string> require_text_field(std::string_view text, std::string_view label, std::size_t maximum);
// Trimmed, may be empty; longer fails "<label> is too long".
Result<std::string> limit_text_field(std::string_view text, std::string_view label, std::size_t maximum);
// A date written exactly YYYY-MM-DD that exists; else "<label> must use YYYY-MM-DD".
Result<std::chrono::sys_days> parse_date_field(std::string_view text, std::string_view label);

// ---- idempotency store (on the open transaction) ------------------------------

// Checks the key ("Idempotency key", 1-160 after trimming) and looks it up:
// none; the stored result text when kind and hash both match; otherwise
// IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST.
Result<std::optional<std::string>> find_idempotent_result(db::Connection& connection, std::string_view key,
                                                          std::string_view kind, std::string_view request_hash);
Result<void> record_idempotent_result(db::Connection& connection, std::string_view key, std::string_view kind,
                                      std::string_view request_hash, std::string_view result_json,
                                      std::string_view timestamp);

// The text member `member` of a stored result text; none when the text is no
// JSON object or the member is missing or not a text.
std::optional<std::string> read_stored_text_member(std::string_view stored, std::string_view member);

// ---- the frame -----------------------------------------------------------------

// The request of a write that carries an idempotency key.
struct IdempotentRequest {
  std::string_view kind;  // such as "student.create"
  std::string_view key;   // as received; trimmed for the lookup and the store
  std::string hash;       // request_hash of the input as received
};

// What the change step hands to the frame: the text stored under the key
// (ignored for writes without a key) and the audit row (none only for a
// write that changed nothing but its stored answer, such as a dry run).
struct WriteEffects {
  std::string stored_result;
  std::optional<accounts::AuditRow> audit;
};

// The held connection and the write's one time stamp, for the change step.
struct WriteScope {
  db::Connection& connection;
  const WriteContext& context;
  std::string timestamp;  // education_timestamp(context.now)
};

// An audit row of an education write (severity "info").
accounts::AuditRow education_audit(std::string action, const WriteContext& context, std::string details,
                                   std::string entity_type, std::string entity_id,
                                   std::optional<std::string> new_value, std::optional<std::string> old_value = {});

namespace detail {
Result<db::ConnGuard> take_connection(db::Database& database);
std::string timestamp_of(const WriteContext& context);
}  // namespace detail

template <class T>
using ReplayStep = std::function<Result<T>(db::Connection&, const std::string& stored_result)>;
using ChangeStep = std::function<Result<WriteEffects>(WriteScope&)>;
template <class T>
using AnswerStep = std::function<Result<T>(db::Connection&)>;

// Runs one write. `request` absent: no key, no replay, nothing stored.
// Order: lock, BEGIN IMMEDIATE, key lookup (a replay answers through `replay`
// and commits having written nothing), `change` (business checks and writes),
// stored result, audit row, `answer` (the read-back or the built result),
// COMMIT. The caller has checked its fields and hashed its input already.
template <class T>
Result<T> run_education_write(db::Database& database, const WriteContext& context,
                              const std::optional<IdempotentRequest>& request, const ReplayStep<T>& replay,
                              const ChangeStep& change, const AnswerStep<T>& answer) {
  auto guard = TRY(detail::take_connection(database));
  db::Connection& connection = *guard;
  auto transaction = TRY(db::Transaction::immediate(connection));
  if (request) {
    auto stored = TRY(find_idempotent_result(connection, request->key, request->kind, request->hash));
    if (stored) {
      T replayed = TRY(replay(connection, *stored));
      TRY(transaction.commit());
      return replayed;
    }
  }
  WriteScope scope{connection, context, detail::timestamp_of(context)};
  WriteEffects effects = TRY(change(scope));
  if (request) {
    TRY(record_idempotent_result(connection, request->key, request->kind, request->hash, effects.stored_result,
                                 scope.timestamp));
  }
  if (effects.audit) TRY(accounts::insert_audit_log_entry(connection, *effects.audit, context.now));
  T out = TRY(answer(connection));
  TRY(transaction.commit());
  return out;
}

}  // namespace pos::education
