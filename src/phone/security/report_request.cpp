#include "phone/security/report_request.hpp"

#include <cstdint>
#include <limits>
#include <vector>

#include "db/value_helpers.hpp"
#include "db/utf8.hpp"

namespace pos::phone {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

const char* reason_of(int status) {
  switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    default: return "Error";
  }
}

}  // namespace

std::size_t parse_content_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  if (n > std::numeric_limits<std::size_t>::max()) return 0;
  return static_cast<std::size_t>(n);
}

Result<ReportRequest> read_report_request(const ReportChunkReader& read, std::size_t body_limit) {
  const std::size_t buffer_cap = body_limit + kReportHeadAllowance;
  std::string buffer;
  buffer.reserve(kReportReadChunk);
  char chunk[kReportReadChunk];

  std::size_t head_end = std::string::npos;
  for (;;) {
    const std::size_t got = TRY(read(std::span<char>(chunk, sizeof chunk)));
    if (got == 0) return fail("connection closed before headers");
    // The blank line may straddle two reads: search again from a little
    // before the new bytes.
    const std::size_t from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
    buffer.append(chunk, got);
    if (buffer.size() >= 4) head_end = buffer.find("\r\n\r\n", from);
    if (head_end != std::string::npos) break;
    if (buffer.size() > buffer_cap) return fail("oversized");
  }

  const std::string head = db::utf8_lossy(std::string_view(buffer).substr(0, head_end));
  ReportRequest request;
  std::size_t content_length = 0;
  std::size_t line_start = 0;
  bool first_line = true;
  while (line_start <= head.size()) {
    std::size_t line_end = head.find("\r\n", line_start);
    if (line_end == std::string::npos) line_end = head.size();
    const std::string_view line = std::string_view(head).substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first_line) {
      first_line = false;
      const auto words = words_of(line);
      if (words.size() < 2) return fail("bad request line");
      request.method.reserve(words[0].size());
      for (char c : words[0]) request.method.push_back(ascii_upper(c));
      request.path = std::string(words[1]);
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = db::trim_unicode(line.substr(0, colon));
    const std::string_view value = db::trim_unicode(line.substr(colon + 1));
    if (equals_ignoring_ascii_case(name, "x-brantel-token")) {
      request.token = std::string(value);
    } else if (equals_ignoring_ascii_case(name, "content-length")) {
      content_length = parse_content_length(value);
    }
  }
  if (content_length > body_limit) return fail("oversized");

  const std::size_t body_start = head_end + 4;
  while (buffer.size() - body_start < content_length) {
    if (buffer.size() > buffer_cap) return fail("oversized");
    const std::size_t got = TRY(read(std::span<char>(chunk, sizeof chunk)));
    if (got == 0) break;
    buffer.append(chunk, got);
  }
  request.body = buffer.substr(body_start, content_length);
  return request;
}

std::string report_answer_text(int status, std::string_view body) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nConnection: close\r\n\r\n";
  out.append(body);
  return out;
}

}  // namespace pos::phone
