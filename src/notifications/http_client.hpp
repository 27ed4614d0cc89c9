// The outbound HTTP client of the notifications: libcurl easy handles kept in
// a pool, so calls to the same host reuse their connections. A client is
// cheap to copy; copies share the pool. Failures of the exchange are reported
// by kind only: no address, header or library text ever leaves this file,
// because the Bot API carries the bot token in the request path.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace pos::notifications {

struct HttpSettings {
  std::string user_agent;
  std::chrono::milliseconds connect_timeout{0};  // 0: the library's default
  std::chrono::milliseconds total_timeout{0};    // 0: no limit
  std::chrono::seconds idle_time{90};            // pooled connections older than this are closed
};

// Why an exchange produced no answer.
enum class HttpFailure { TimedOut, CouldNotConnect, NotSent, Other };

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;
};

struct FormPart {
  std::string name;
  std::string data;
  std::string file_name;     // empty for a text part
  std::string content_type;  // empty for a text part
};

class HttpClient {
 public:
  explicit HttpClient(HttpSettings settings);
  const HttpSettings& settings() const;

  std::expected<HttpReply, HttpFailure> post_json(const std::string& url, std::string_view body) const;
  std::expected<HttpReply, HttpFailure> post_form(const std::string& url, const std::vector<FormPart>& parts) const;
  std::expected<HttpReply, HttpFailure> get(const std::string& url) const;

  struct Pool;

 private:
  std::shared_ptr<Pool> pool_;
};

// "Brantel-POS/2.0 Notifications", the identity of every Bot API call.
inline constexpr std::string_view kNotificationsUserAgent = "Brantel-POS/2.0 Notifications";

// The client of the ordinary Bot API calls: 8 s to connect, 15 s a request,
// idle connections closed after 60 s.
HttpClient make_service_http_client();

// The shared client of photo and document uploads: built on first use, then
// the same for every caller (30 s to connect, 120 s a request, 60 s idle).
HttpClient notifications_http_client();

}  // namespace pos::notifications
