// The checks made on every report that the companion application posts: who
// sent it, how large it is, whether its session token is still unused and
// whether it names the session's token and phone, then the few members of
// the report that must be there. The report's inner structure is not read:
// an accepted report is kept exactly as sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "json/value.hpp"

namespace pos::phone {

// The largest report body accepted.
inline constexpr std::size_t kReportBodyLimit = 2'097'152;

struct ReportRejection {
  enum class Kind { MissingToken, InvalidToken, SerialMismatch, Oversized, SchemaFailure, TokenAlreadyUsed, NonLoopback };
  Kind kind;
  std::string message;  // SchemaFailure only

  friend bool operator==(const ReportRejection&, const ReportRejection&) = default;
};

// "missing_token", ..., "schema_failure:<message>", ..., "non_loopback".
std::string report_rejection_code(const ReportRejection& rejection);
// The HTTP status of the listener's answer: 413 oversized, 403 not from
// loopback, 401 otherwise.
int report_rejection_status(const ReportRejection& rejection);

// The members the report must hold, in the order they are checked: empty when
// they are all there, else the message.
std::optional<std::string> check_report_schema(const json::Value& document);

struct ReportCheckInput {
  std::span<const std::uint8_t> body;
  std::string_view session_token;   // trimmed by the listener
  std::string_view session_serial;  // trimmed by the listener
  std::optional<std::string_view> header_token;
  bool token_used = false;
  bool peer_is_loopback = false;
};

// The parsed report, or the first check of the fixed order that fails.
std::variant<json::Value, ReportRejection> validate_report_request(const ReportCheckInput& input);

}  // namespace pos::phone
