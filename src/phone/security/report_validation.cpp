#include "phone/security/report_validation.hpp"

#include <array>
#include <cstdint>
#include <limits>

#include "base/crypto_text.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::phone {
namespace {

using Kind = ReportRejection::Kind;

ReportRejection rejection(Kind kind, std::string message = {}) { return ReportRejection{kind, std::move(message)}; }

// A whole number of at least 1 that fits a signed 64-bit integer; a number
// written with a fraction or an exponent is held as a real and fails.
bool is_schema_version(const json::Value* value) {
  if (value == nullptr || value->kind() != json::Value::Kind::UInt) return false;
  const std::uint64_t n = value->as_uint();
  return n >= 1 && n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

bool string_equals(const json::Value* value, std::string_view expected) {
  return value != nullptr && value->is_string() && value->as_string() == expected;
}

}  // namespace

std::string report_rejection_code(const ReportRejection& r) {
  switch (r.kind) {
    case Kind::MissingToken: return "missing_token";
    case Kind::InvalidToken: return "invalid_token";
    case Kind::SerialMismatch: return "serial_mismatch";
    case Kind::Oversized: return "oversized";
    case Kind::SchemaFailure: return "schema_failure:" + r.message;
    case Kind::TokenAlreadyUsed: return "token_already_used";
    case Kind::NonLoopback: return "non_loopback";
  }
  return "invalid_token";
}

int report_rejection_status(const ReportRejection& r) {
  if (r.kind == Kind::Oversized) return 413;
  if (r.kind == Kind::NonLoopback) return 403;
  return 401;
}

std::optional<std::string> check_report_schema(const json::Value& document) {
  static constexpr std::array<std::string_view, 10> kReportMembers = {
      "report_id", "generated_at", "app_version", "rules_version", "device",
      "consent",   "summary",      "findings",    "limitations",   "online_checks"};
  if (!is_schema_version(document.get("schema_version"))) return "schema_version missing or < 1";
  const json::Value* report = document.get("report");
  if (report == nullptr) return "missing report";
  for (std::string_view member : kReportMembers) {
    if (report->get(member) == nullptr) return "report." + std::string(member) + " missing";
  }
  if (!report->get("findings")->is_array()) return "report.findings must be array";
  return std::nullopt;
}

std::variant<json::Value, ReportRejection> validate_report_request(const ReportCheckInput& in) {
  if (!in.peer_is_loopback) return rejection(Kind::NonLoopback);
  if (in.body.size() > kReportBodyLimit) return rejection(Kind::Oversized);
  if (in.token_used) return rejection(Kind::TokenAlreadyUsed);
  const std::string_view header = in.header_token ? db::trim_unicode(*in.header_token) : std::string_view();
  if (header.empty()) return rejection(Kind::MissingToken);
  if (!constant_time_equal(header, in.session_token)) return rejection(Kind::InvalidToken);
  auto document = json::parse_json_value_bytes(in.body);
  if (!document) return rejection(Kind::SchemaFailure, document.error().message);
  if (!string_equals(document->get("token"), in.session_token)) return rejection(Kind::InvalidToken);
  if (!string_equals(document->get("device_serial"), in.session_serial)) return rejection(Kind::SerialMismatch);
  if (auto message = check_report_schema(*document)) return rejection(Kind::SchemaFailure, std::move(*message));
  return std::move(*document);
}

}  // namespace pos::phone
