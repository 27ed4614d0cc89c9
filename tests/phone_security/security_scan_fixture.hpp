// Shared helpers of the Android security scan tests: fake device tools with
// nothing else on the search path (so a real adb is never reached), a raw
// loopback client, and a command fixture with the scan commands registered.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "commands/commands_test_support.hpp"
#include "phone/security/phone_security_commands.hpp"
#include "phone_tools/fake_tools.hpp"

namespace pos::test {

// Fake tools as the only programs on the search path, beside the few plain
// utilities the fakes' scripts use.
class OnlyFakeTools : public FakeTools {
 public:
  OnlyFakeTools() {
    for (const char* tool : {"cat", "sed", "head"}) {
      for (const char* dir : {"/usr/bin/", "/bin/"}) {
        std::error_code ec;
        if (std::filesystem::exists(std::string(dir) + tool, ec)) {
          std::filesystem::create_symlink(std::string(dir) + tool, root() / "bin" / tool, ec);
          break;
        }
      }
    }
    ::setenv("PATH", (root() / "bin").c_str(), 1);
  }
};

// A port that was free a moment ago, different on each call.
inline std::uint16_t free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A plain TCP client on 127.0.0.1: connects (retrying while the listener is
// still starting), sends bytes, reads the whole answer.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port, std::chrono::milliseconds patience = std::chrono::milliseconds(3000)) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
      fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(port);
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return;
      ::close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  void send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  void shut_write() { ::shutdown(fd_, SHUT_WR); }
  std::string read_all() {
    std::string out;
    char buf[4096];
    for (;;) {
      auto n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_ = -1;
};

// A POST of the report with the token header.
inline std::string report_post(const std::string& body, const std::optional<std::string>& token,
                               const std::string& path = "/v1/report") {
  std::string text = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (token) text += "x-brantel-token: " + *token + "\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return text;
}

inline const std::string kSessionToken = "0123456789abcdef0123456789abcdef";  // 32 bytes

// A report the listener accepts for `serial`, with the members out of order.
inline std::string valid_report(const std::string& serial, const std::string& token = kSessionToken) {
  return R"({"token":")" + token + R"(","schema_version":1,"device_serial":")" + serial +
         R"(","report":{"summary":{"risk":"low","apps":3},"report_id":"r-1","generated_at":"2026-03-01T10:00:00Z",)"
         R"("app_version":"1.4.0","rules_version":"7","device":{},"consent":{"ok":true},"findings":[],)"
         R"("limitations":[],"online_checks":{}},"extra":[1, 2]})";
}

class SecurityCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    phone::register_android_security_commands(table);
    start(std::move(table));
  }
};

}  // namespace pos::test
