#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "phone/security/report_request.hpp"

namespace pos::phone {
namespace {

// A peer that delivers the given parts, one per read (cut to the reader's
// chunk size), then closes.
ReportChunkReader peer(std::vector<std::string> parts) {
  auto state = std::make_shared<std::pair<std::vector<std::string>, std::size_t>>(std::move(parts), 0);
  return [state](std::span<char> chunk) -> Result<std::size_t> {
    auto& [list, at] = *state;
    while (at < list.size() && list[at].empty()) ++at;
    if (at >= list.size()) return std::size_t{0};
    const std::size_t n = std::min(chunk.size(), list[at].size());
    std::memcpy(chunk.data(), list[at].data(), n);
    list[at].erase(0, n);
    return n;
  };
}

constexpr std::size_t kLimit = 2'097'152;

TEST(ReportRequestReading, ContentLengthDecidesTheBody) {
  struct Case {
    std::string length_header;  // "" for none
    std::string after_head;
    std::string body;
  };
  const Case cases[] = {
      {"", "hello", ""},
      {"Content-Length: +5\r\n", "hello world", "hello"},
      {"Content-length: 5a\r\n", "hello", ""},
      {"CONTENT-LENGTH: -5\r\n", "hello", ""},
      {"Content-Length:\r\n", "hello", ""},
      {"Content-Length: 99999999999999999999999\r\n", "hello", ""},
      {"Content-Length: 10\r\n", "short", "short"},  // the peer closes early
  };
  for (const auto& c : cases) {
    auto request = read_report_request(
        peer({"POST /v1/report HTTP/1.1\r\n" + c.length_header + "\r\n" + c.after_head}), kLimit);
    ASSERT_TRUE(request) << c.length_header << request.error().message;
    EXPECT_EQ(request->body, c.body) << c.length_header;
  }
}

TEST(ReportRequestReading, PicksMethodPathAndTokenAcrossSplitReads) {
  // The blank line straddles two reads; names in any case; a line without
  // a colon is skipped; the last token header counts, trimmed.
  auto request = read_report_request(peer({"post /v1/report?x=1\r\nX-BRANTEL-TOKEN: first\r\nno colon here\r\n",
                                           "x-brantel-token:  second  \r\nContent-Length: 4\r",
                                           "\n\r", "\nbody"}),
                                     kLimit);
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->path, "/v1/report?x=1");
  EXPECT_EQ(request->token, "second");
  EXPECT_EQ(request->body, "body");

  auto no_version = read_report_request(peer({"POST /v1/report\r\n\r\n"}), kLimit);
  ASSERT_TRUE(no_version);
  EXPECT_FALSE(no_version->token.has_value());
}

TEST(ReportRequestReading, RefusalTexts) {
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::string error;
  };
  const Case cases[] = {
      {"bare line feeds never end the head", {"POST /v1/report HTTP/1.1\n\nbody"}, "connection closed before headers"},
      {"part of a head then close", {"POST /v1/rep"}, "connection closed before headers"},
      {"one word", {"POST\r\n\r\n"}, "bad request line"},
      {"announced body above the limit", {"POST / HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n"}, "oversized"},
      {"head without end past the cap", {std::string(2'162'689, 'a')}, "oversized"},
  };
  for (const auto& c : cases) {
    auto request = read_report_request(peer(c.parts), kLimit);
    ASSERT_FALSE(request) << c.what;
    EXPECT_EQ(request.error().message, c.error) << c.what;
  }
  // A head just under the cap still waits for more.
  auto under = read_report_request(peer({std::string(2'162'688, 'a'), "\r\n\r\n"}), kLimit);
  EXPECT_EQ(under.error().message, "bad request line");
  // The reader's own failure passes through.
  auto failing = read_report_request([](std::span<char>) -> Result<std::size_t> { return fail("read error: boom"); },
                                     kLimit);
  EXPECT_EQ(failing.error().message, "read error: boom");
}

TEST(ReportRequestReading, AnswersCarryStatusReasonLengthAndBody) {
  const std::string not_found = R"({"ok":false,"error":"not_found"})";
  EXPECT_EQ(not_found.size(), 32u);
  EXPECT_EQ(report_answer_text(404, not_found),
            "HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\nContent-Length: 32\r\nConnection: "
            "close\r\n\r\n" + not_found);
  const std::pair<int, std::string> reasons[] = {
      {200, "OK"}, {401, "Unauthorized"}, {403, "Forbidden"}, {413, "Payload Too Large"}, {500, "Error"}};
  for (const auto& [status, reason] : reasons) {
    EXPECT_TRUE(report_answer_text(status, "{}").starts_with("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n"));
  }
}

}  // namespace
}  // namespace pos::phone
