#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "phone/security/listener.hpp"
#include "phone/security/session_launch.hpp"
#include "phone/security/session_registry.hpp"
#include "phone_security/security_scan_fixture.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;
using test::kSessionToken;
using test::RawClient;

class ReportListener : public ::testing::Test {
 protected:
  std::future<Result<std::string>> listen(std::uint64_t timeout_ms = 5000, ListenerLimits limits = {},
                                          std::string serial = "SER1") {
    return std::async(std::launch::async, [=, port = port_] {
      return run_report_listener(serial, kSessionToken, port, timeout_ms, limits);
    });
  }
  static std::string outcome(std::future<Result<std::string>>& running) {
    auto result = running.get();
    return result ? *result : "ERR: " + result.error().message;
  }
  std::string key() const { return session_key("SER1", port_); }

  test::OnlyFakeTools tools_;  // no adb: the listener binds and waits all the same
  std::uint16_t port_ = test::free_loopback_port();
};

TEST_F(ReportListener, AcceptsOneValidReportAndAnswersItSorted) {
  auto running = listen();
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send(test::report_post(test::valid_report("SER1"), "  " + kSessionToken));
  const std::string answer = client.read_all();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"ok\":true}")) << answer;
  const std::string report = outcome(running);
  EXPECT_TRUE(report.starts_with(R"({"device_serial":"SER1","extra":[1,2],"report":{"app_version":"1.4.0",)")) << report;
  EXPECT_FALSE(report_sessions().contains(key()));
}

TEST_F(ReportListener, RefusalsAreAnsweredAndReturned) {
  struct Case {
    const char* what;
    std::string request;
    std::string status_line;
    std::string body;
    std::string error;
  };
  const std::string oversized_head = "POST /v1/report HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n";
  const Case cases[] = {
      {"wrong token", test::report_post(test::valid_report("SER1"), std::string(32, 'z')), "HTTP/1.1 401 Unauthorized",
       R"({"ok":false,"error":"invalid_token"})", "invalid_token"},
      {"other phone", test::report_post(test::valid_report("SER2"), kSessionToken), "HTTP/1.1 401 Unauthorized",
       R"({"ok":false,"error":"serial_mismatch"})", "serial_mismatch"},
      {"too large", oversized_head, "HTTP/1.1 413 Payload Too Large", R"({"ok":false,"error":"oversized"})",
       "oversized"},
      {"GET", "GET /v1/report HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found",
       R"({"ok":false,"error":"not_found"})", "expected POST /v1/report"},
      {"query in the path", test::report_post(test::valid_report("SER1"), kSessionToken, "/v1/report?x=1"),
       "HTTP/1.1 404 Not Found", R"({"ok":false,"error":"not_found"})", "expected POST /v1/report"},
  };
  for (const auto& c : cases) {
    auto running = listen();
    RawClient client(port_);
    ASSERT_TRUE(client.connected()) << c.what;
    client.send(c.request);
    const std::string answer = client.read_all();
    EXPECT_TRUE(answer.starts_with(c.status_line + "\r\n")) << c.what << ": " << answer;
    EXPECT_TRUE(answer.ends_with("Connection: close\r\n\r\n" + c.body)) << c.what << ": " << answer;
    EXPECT_EQ(outcome(running), "ERR: " + c.error) << c.what;
  }
}

TEST_F(ReportListener, SilentOrVanishingPeersEndWithoutAnAnswer) {
  {
    auto running = listen(5000, ListenerLimits{300ms});
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(outcome(running), "ERR: request read timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(client.read_all(), "");
  }
  {
    auto running = listen();
    RawClient client(port_);
    client.send("POST /v1/rep");
    client.shut_write();
    EXPECT_EQ(outcome(running), "ERR: connection closed before headers");
    EXPECT_EQ(client.read_all(), "");
  }
}

TEST_F(ReportListener, WaitsAtLeastOneSecondThenTimesOut) {
  for (auto [timeout_ms, least] : {std::pair{0ull, 1000ms}, std::pair{1500ull, 1500ms}}) {
    const auto started = std::chrono::steady_clock::now();
    auto running = listen(timeout_ms);
    EXPECT_EQ(outcome(running), "ERR: timeout waiting for report");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, least);
    EXPECT_LT(waited, least + 1s);
    EXPECT_FALSE(report_sessions().contains(key()));
  }
}

TEST_F(ReportListener, ArgumentsAreCheckedInOrderBeforeAnythingRuns) {
  EXPECT_EQ(run_report_listener("   ", "short", 0, 0).error().message, "serial is required");
  EXPECT_EQ(run_report_listener("S", " " + std::string(31, 'a') + " ", 0, 0).error().message,
            "token must be at least 32 characters");
  EXPECT_EQ(run_report_listener("S", kSessionToken, 0, 0).error().message, "port must be non-zero");
  EXPECT_FALSE(report_sessions().contains(session_key("S", 0)));
}

TEST_F(ReportListener, ABusyPortFailsToBindAndLeavesNoSession) {
  auto first = listen(3000);
  RawClient probe(port_);  // the first listener is bound once this connects
  ASSERT_TRUE(probe.connected());
  // A second process-level bind of the same port: another listener on
  // another serial.
  auto second = std::async(std::launch::async, [port = port_] {
    return run_report_listener("OTHER", kSessionToken, port, 1000);
  });
  const auto result = second.get();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("Failed to bind 127.0.0.1:" + std::to_string(port_) + ": "))
      << result.error().message;
  EXPECT_FALSE(report_sessions().contains(session_key("OTHER", port_)));
  probe.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(outcome(first), "ERR: expected POST /v1/report");
}

TEST_F(ReportListener, CancelAndReplacementEndTheWaitingListener) {
  // The cancel command's registry step ends the wait at once.
  auto cancelled = listen(10'000);
  RawClient probe(port_);  // bound
  ASSERT_TRUE(probe.connected());
  // The probe's connection was taken; the cancel is still watched while the
  // request is awaited.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(cancel_security_session(" SER1 ", port_).cancelled);
  EXPECT_EQ(outcome(cancelled), "ERR: cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

  // A second listener on the same key ends the first; it keeps the session
  // and answers the phone itself.
  auto first = std::async(std::launch::async, [port = port_] {
    return run_report_listener("SER1", kSessionToken, port, 10'000);
  });
  std::this_thread::sleep_for(200ms);
  auto second = listen(10'000, {}, "SER1");
  EXPECT_EQ(outcome(first), "ERR: cancelled");
  EXPECT_TRUE(report_sessions().contains(key()));
  RawClient client(port_);
  ASSERT_TRUE(client.connected());
  client.send(test::report_post(test::valid_report("SER1"), kSessionToken));
  EXPECT_TRUE(client.read_all().ends_with("{\"ok\":true}"));
  EXPECT_TRUE(outcome(second).starts_with("{"));
  EXPECT_FALSE(report_sessions().contains(key()));
}

}  // namespace
}  // namespace pos::phone
