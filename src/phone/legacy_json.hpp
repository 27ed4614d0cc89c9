// Lenient readers of the JSON records that older releases kept in settings,
// and the small helpers every import of such records shares: Unicode
// trimming, compact text, SHA-256 ids, timestamps and the refusal kind that
// an import quarantines rather than stops on.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/db_error.hpp"
#include "base/crypto_text.hpp"
#include "json/value.hpp"

namespace pos::phone {

// A refusal raised by our own checks. Its display text is
// "Invalid parameter name: " + message, the kind imports quarantine.
db::DbError invalid_parameter(std::string_view message);
inline std::unexpected<db::DbError> refuse(std::string_view message) {
  return std::unexpected<db::DbError>(invalid_parameter(message));
}
// Failures that put a legacy record in quarantine instead of ending an
// import: our own refusals and SQLite constraint violations.
bool is_record_failure(const Error& error);

// Removes Unicode White_Space at both ends.
std::string_view trim_unicode(std::string_view text);

// The author of a change a signed-in user starts: the id as decimal text and
// the trimmed name.
struct TrustedActor {
  std::string id;
  std::string name;
};

// "a trusted actor user id and name are required" for an id below 1 or a
// blank name. Every write runs it first, before its own checks and the lock.
Result<TrustedActor> require_trusted_actor(std::int64_t user_id, std::string_view user_name);

// The member's text trimmed; "" for a missing member or one of another type.
std::string json_get_trimmed_str(const json::Value& record, std::string_view key);
// As above, but "" is the refusal "{key} is required".
Result<std::string> json_require_trimmed_str(const json::Value& record, std::string_view key);
// None for missing or null; a string trimmed (none when blank); any other
// value as its compact JSON text.
std::optional<std::string> json_get_optional_text(const json::Value& record, std::string_view key);
// The signed 64-bit reading of a member, saturating for numbers, strict for
// strings (optional sign and ASCII digits only).
std::optional<std::int64_t> json_get_i64_lenient(const json::Value& record, std::string_view key);
std::optional<std::int64_t> parse_strict_i64(std::string_view text);
// A number as a double, a string parsed as a decimal floating-point number
// (0 when it is not one), any other value 0.
double json_get_f64_or_zero(const json::Value& record, std::string_view key);
// A JSON number; a string parsed whole as a floating-point number; else none.
std::optional<double> json_get_f64_lenient(const json::Value& record, std::string_view key);

// Compact JSON text: no blanks, object members in ascending byte order.
std::string compact_json(const json::Value& value);
// The member's compact text, or `fallback` when it is missing or null.
std::string json_text_or(const json::Value& record, std::string_view key, std::string_view fallback);


// prefix + "_legacy_" + 24 hex digits of SHA-256 of {"index":i,"record":record}.
std::string legacy_record_id(std::string_view prefix, const json::Value& record, std::int64_t index);

// Current UTC time as RFC 3339 with "+00:00" and 0, 3, 6 or 9 fraction digits.
std::string utc_now_rfc3339();
// prefix + "_" + microseconds since the epoch in hex + "_" + 16 random hex
// digits; the first form reads the system clock, the second takes the time
// from the caller's clock.
std::string new_prefixed_hex_id(std::string_view prefix);
std::string new_prefixed_hex_id(std::string_view prefix, std::chrono::system_clock::time_point at);

}  // namespace pos::phone
