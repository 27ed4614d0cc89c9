// The small part of HTTP/1.1 that the report listener speaks on its one
// connection: one request read under size limits (method, path, the token
// header, the body), one answer written, then the connection is closed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::phone {

struct ReportRequest {
  std::string method;  // ASCII letters upper-cased
  std::string path;    // as sent
  std::optional<std::string> token;  // trimmed "x-brantel-token", the last one
  std::string body;
};

// More is read only while the buffer holds at most the body limit plus this.
inline constexpr std::size_t kReportHeadAllowance = 65'536;
inline constexpr std::size_t kReportReadChunk = 8'192;

// Fills the span with the next bytes of the connection: how many arrived,
// 0 once the peer has closed, or the failure text ("read error: …", or the
// listener's own time-out and cancel texts).
using ReportChunkReader = std::function<Result<std::size_t>(std::span<char>)>;

// Failures: "connection closed before headers", "oversized", "bad request
// line", or the reader's own text.
Result<ReportRequest> read_report_request(const ReportChunkReader& read, std::size_t body_limit);

// "HTTP/1.1 <status> <reason>" with the JSON content type, the body length
// and "Connection: close", then the body.
std::string report_answer_text(int status, std::string_view body);

// The value of a Content-Length header: digits with one optional "+"; any
// other text, or a number beyond 64 bits, counts as 0.
std::size_t parse_content_length(std::string_view value);

}  // namespace pos::phone
