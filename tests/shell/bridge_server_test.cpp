// The page server and command bridge, in process, with a fake command handler.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <atomic>
#include <boost/asio/read_until.hpp>
#include <thread>

#include "json/json.hpp"
#include "json/writer.hpp"
#include "shell/bridge_server.hpp"
#include "shell/embedded_files.hpp"
#include "shell/shell_config.hpp"
#include "shell/http_client.hpp"

namespace pos::shell {
namespace {

using test::bearer;
using test::http_call;

const std::string kToken(64, 'a');

class BridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BridgeOptions options;
    options.port = 0;
    options.token = kToken;
    options.ipc = [this](std::string command, std::optional<json::Value> body, IpcResponder respond) {
      ++calls_;
      if (command == "echo") {
        // Answer from another thread, as the command runtime does.
        std::thread([body = std::move(body), respond = std::move(respond)] {
          respond(json::json_value_to_text(body ? *body : json::Value("raw bytes")));
        }).detach();
        return true;
      }
      if (command == "broken") {
        respond(fail("Permission denied: settings.general"));
        return true;
      }
      return false;
    };
    auto started = BridgeServer::start(std::move(options));
    ASSERT_TRUE(started) << started.error().message;
    server_ = std::move(*started);
  }

  std::uint16_t port() const { return server_->port(); }

  std::atomic<int> calls_{0};
  std::unique_ptr<BridgeServer> server_;
};

TEST_F(BridgeServerTest, RefusesRequestsWithoutOwnHostAndTokenAndRunsNothing) {
  const std::string own = "127.0.0.1:" + std::to_string(port());
  struct Case {
    std::string name;
    std::string host;
    std::vector<std::pair<std::string, std::string>> headers;
  };
  const std::vector<Case> cases = {
      {"no token", own, {}},
      {"wrong token", own, {bearer(std::string(64, 'b'))}},
      {"token prefix", own, {bearer(kToken.substr(0, 10))}},
      {"foreign host", "evil.example:" + std::to_string(port()), {bearer(kToken)}},
      {"own host, other port", "127.0.0.1:1", {bearer(kToken)}},
      {"cookie with wrong token", own, {{"Cookie", "brantel_session_" + std::to_string(port()) + "=x"}}},
  };
  for (const auto& c : cases) {
    auto reply = http_call(port(), "POST", "/ipc/echo", c.headers, "{}", c.host);
    EXPECT_EQ(reply.status, 403) << c.name;
    auto page = http_call(port(), "GET", "/index.html", c.headers, "", c.host);
    EXPECT_EQ(page.status, 403) << c.name;
  }
  EXPECT_EQ(calls_, 0);
}

TEST_F(BridgeServerTest, AnswersCommandsAsJsonWithTheirStatus) {
  auto ok = http_call(port(), "POST", "/ipc/echo", {bearer(kToken)}, R"({"b":1,"a":"x"})");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"a":"x","b":1})");
  EXPECT_EQ(ok.headers["content-type"], "application/json");

  auto empty = http_call(port(), "POST", "/ipc/echo", {bearer(kToken)}, "");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "{}");

  auto raw = http_call(port(), "POST", "/ipc/echo", {bearer(kToken)}, "\x01\x02 not json");
  EXPECT_EQ(raw.body, "\"raw bytes\"");

  auto failed = http_call(port(), "POST", "/ipc/broken", {bearer(kToken)});
  EXPECT_EQ(failed.status, 400);
  EXPECT_EQ(failed.body, "\"Permission denied: settings.general\"");

  auto unknown = http_call(port(), "POST", "/ipc/no_such_command", {bearer(kToken)});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, "\"Command no_such_command not found\"");

  auto localhost = http_call(port(), "POST", "/ipc/echo", {bearer(kToken)}, "[1]",
                             "localhost:" + std::to_string(port()));
  EXPECT_EQ(localhost.status, 200);
  EXPECT_EQ(localhost.body, "[1]");
}

TEST_F(BridgeServerTest, FirstVisitThroughPrintedAddressSetsACookieThatStandsForTheToken) {
  auto first = http_call(port(), "GET", "/?token=" + kToken);
  ASSERT_EQ(first.status, 303);
  EXPECT_EQ(first.headers["location"], "/");
  const std::string cookie = first.headers["set-cookie"];
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  const std::string pair = cookie.substr(0, cookie.find(';'));

  auto page = http_call(port(), "GET", "/", {{"Cookie", "theme=dark; " + pair}});
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<title>Brantel — POS System</title>"), std::string::npos);
  auto call = http_call(port(), "POST", "/ipc/echo", {{"Cookie", pair}}, "{}");
  EXPECT_EQ(call.status, 200);

  EXPECT_EQ(http_call(port(), "GET", "/?token=" + std::string(64, 'c')).status, 403);
}

std::string sha256_source(const std::string& data) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
  unsigned char b64[64] = {};
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

TEST_F(BridgeServerTest, ServesEmbeddedFilesByExactKeyWithThePolicyOfTheirScripts) {
  auto page = http_call(port(), "GET", "/index.html", {bearer(kToken)});
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
  const std::string policy = page.headers["content-security-policy"];
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << policy;
  EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);

  // The served script and the page's inline script are both admitted by hash.
  auto script = http_call(port(), "GET", "/assets/start.js", {bearer(kToken)});
  ASSERT_EQ(script.status, 200);
  EXPECT_EQ(script.headers["content-type"], "text/javascript; charset=utf-8");
  EXPECT_FALSE(script.headers.contains("content-security-policy"));
  const std::size_t script_src = policy.find("script-src 'self' ");
  ASSERT_NE(script_src, std::string::npos);
  const std::string script_directive = policy.substr(script_src, policy.find(';', script_src) - script_src);
  EXPECT_NE(script_directive.find(sha256_source(script.body)), std::string::npos);
  const std::size_t open = page.body.find("<script>");
  const std::size_t close = page.body.find("</script>", open);
  ASSERT_NE(open, std::string::npos);
  EXPECT_NE(script_directive.find(sha256_source(page.body.substr(open + 8, close - open - 8))), std::string::npos);

  EXPECT_EQ(http_call(port(), "GET", "/assets/missing.js", {bearer(kToken)}).status, 404);
  EXPECT_EQ(http_call(port(), "GET", "/INDEX.HTML", {bearer(kToken)}).status, 404);
  // A client-side route of the page opens the start page.
  auto route = http_call(port(), "GET", "/checkout", {bearer(kToken)});
  EXPECT_EQ(route.status, 200);
  EXPECT_EQ(route.body, page.body);
}

TEST_F(BridgeServerTest, StreamsWindowEventsToEveryOpenPage) {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port()));
  const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
                              "\r\nAuthorization: Bearer " + kToken + "\r\n\r\n";
  net::write(socket, net::buffer(request));
  std::string received;
  net::read_until(socket, net::dynamic_buffer(received), ": connected\n\n");
  EXPECT_NE(received.find("Content-Type: text/event-stream"), std::string::npos);
  for (int i = 0; i < 100 && server_->events().subscriber_count() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  server_->events().emit("barcode-event", R"({"kind":"scan","barcode":"123"})");
  net::read_until(socket, net::dynamic_buffer(received), "}\n\n");
  EXPECT_NE(received.find("event: barcode-event\ndata: {\"kind\":\"scan\",\"barcode\":\"123\"}\n\n"),
            std::string::npos);
}

TEST(EventFrame, KeepsEveryPayloadLineInsideTheFrame) {
  EXPECT_EQ(EventHub::frame("e", "a\nb"), "event: e\ndata: a\ndata: b\n\n");
}

TEST(EmbeddedFiles, ExpandToTheirSourceAndRefuseCorruptStreams) {
  const auto& table = embedded_ui_table();
  auto stream = find_embedded(table, "/index.html");
  ASSERT_TRUE(stream.has_value());
  auto text = brotli_decompress(*stream);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_TRUE(text->starts_with("<!doctype html>"));
  EXPECT_FALSE(find_embedded(table, "/assets/").has_value());
  EXPECT_FALSE(find_embedded(table, "/index").has_value());
  std::vector<unsigned char> truncated(stream->begin(), stream->begin() + static_cast<long>(stream->size() / 2));
  EXPECT_FALSE(brotli_decompress(truncated));
  // One hash per script file.
  std::size_t scripts = 0;
  for (const auto& file : table.files) scripts += file.key.ends_with(".js") ? 1 : 0;
  EXPECT_EQ(table.script_hashes.size(), scripts);
}

}  // namespace
}  // namespace pos::shell
