// The report checks of a 2 MiB security report beside a bare parse of the
// same bytes, and one report round trip through the listener on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "phone/security/listener.hpp"
#include "phone/security/report_validation.hpp"

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

double millis_of(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// A report just under 2 MiB: many findings, each a small object.
std::string big_report() {
  std::string findings;
  for (int i = 0; findings.size() < 2'040'000; ++i) {
    if (i > 0) findings.push_back(',');
    findings += R"({"id":"f)" + std::to_string(i) +
                R"(","package":"com.example.app)" + std::to_string(i) +
                R"(","severity":"medium","score":0.75,"signals":["overlay","sideloaded"],"note":"seen \u00e9"})";
  }
  return R"({"schema_version":1,"token":")" + kToken + R"(","device_serial":"SER1","report":{"report_id":"r",)"
         R"("generated_at":"g","app_version":"1","rules_version":"1","device":{},"consent":{},"summary":{},)"
         R"("findings":[)" + findings + R"(],"limitations":[],"online_checks":{}}})";
}

std::uint16_t free_port() {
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

// Connects (once the listener is up), posts the report, reads the answer.
void post_report(std::uint16_t port, const std::string& body) {
  int fd = -1;
  for (int tries = 0; tries < 500 && fd < 0; ++tries) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  if (fd < 0) std::abort();
  const std::string request = "POST /v1/report HTTP/1.1\r\nx-brantel-token: " + kToken +
                              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buf[512];
  while (::recv(fd, buf, sizeof buf, 0) > 0) {
  }
  ::close(fd);
}

}  // namespace

int main() {
  // No adb: the listener's port mapping is skipped.
  ::setenv("PATH", "/nonexistent", 1);

  const std::string report = big_report();
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(report.data()), report.size());
  const auto validate = [&] {
    auto verdict = pos::phone::validate_report_request({bytes, kToken, "SER1", kToken, false, true});
    if (!std::holds_alternative<pos::json::Value>(verdict)) std::abort();
  };
  const auto bare = [&] {
    if (!pos::json::parse_json_value_bytes(bytes)) std::abort();
  };
  std::vector<double> checked;
  std::vector<double> parsed;
  for (int i = 0; i < 15; ++i) {
    parsed.push_back(millis_of(bare));
    checked.push_back(millis_of(validate));
  }
  const double c = median(checked);
  const double p = median(parsed);
  std::printf("validate_report_request, %zu-byte report: %.2f ms; bare parse: %.2f ms; ratio %.2f (target <= 1.3)\n",
              report.size(), c, p, c / p);

  const std::string small = R"({"schema_version":1,"token":")" + kToken +
                            R"(","device_serial":"SER1","report":{"report_id":"r","generated_at":"g","app_version":"1",)"
                            R"("rules_version":"1","device":{},"consent":{},"summary":{},"findings":[],)"
                            R"("limitations":[],"online_checks":{}}})";
  std::vector<double> trips;
  for (int i = 0; i < 15; ++i) {
    const std::uint16_t port = free_port();
    trips.push_back(millis_of([&] {
      auto listener = std::async(std::launch::async,
                                 [&] { return pos::phone::run_report_listener("SER1", kToken, port, 5000); });
      post_report(port, small);
      if (!listener.get()) std::abort();
    }));
  }
  std::printf("listener round trip on loopback (start, post, answer, end): median %.2f ms (target <= 20)\n",
              median(trips));
  return 0;
}
