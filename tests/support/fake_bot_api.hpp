// A stand-in for the Telegram Bot API that speaks its HTTP on 127.0.0.1:
// POST (and GET) /bot<token>/<method>, JSON and multipart bodies, keep-alive.
// Known bots answer getMe; getUpdates serves queued updates by offset and
// limit and waits up to "timeout" seconds for new ones; every other method
// answers {"ok":true,"result":true}. Scripted replies (status, body, delay)
// take precedence, per method, in order. Every request is recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json/value.hpp"

namespace pos::test {

class FakeBotApi {
 public:
  struct Part {
    std::string name;
    std::string file_name;
    std::string content_type;
    std::string data;
  };
  struct Request {
    std::string http_method;  // "POST", "GET"
    std::string token;
    std::string method;       // "sendMessage", ...
    std::string content_type;
    std::string body;
    std::optional<json::Value> json;  // the body when it is JSON
    std::vector<Part> parts;          // the parts when it is a multipart form
    std::string user_agent;
  };
  struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
  };

  FakeBotApi();
  ~FakeBotApi();
  FakeBotApi(const FakeBotApi&) = delete;
  FakeBotApi& operator=(const FakeBotApi&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>", the base address for the client.
  std::string base_url() const;

  // A bot known by its token; getMe answers {"id", "first_name", "username"
  // (when given), "can_join_groups": true}.
  void add_bot(const std::string& token, std::int64_t id, std::optional<std::string> username,
               std::string first_name = "Shop bot");
  // Appends an update (raw JSON value, which may be malformed on purpose).
  void push_update(const std::string& token, json::Value update);
  // Updates for `token` whose update_id is at or above `offset` stay queued;
  // getUpdates with an offset drops the older ones, as Telegram does.
  std::size_t queued_updates(const std::string& token);

  // Next request of `method` (any token) gets this reply instead.
  void script(const std::string& method, Reply reply);
  // Shorthand: {"ok":false,"error_code":code,"description":description,
  // "parameters":{"retry_after":n}} with the given HTTP status.
  void script_error(const std::string& method, int http_status, int error_code,
                    std::optional<std::string> description, std::optional<int> retry_after = std::nullopt);
  // Every request of `method` waits this long before it is answered.
  void set_delay(const std::string& method, std::chrono::milliseconds delay);

  std::vector<Request> requests();
  std::vector<Request> requests(const std::string& method);
  void clear_requests();
  // Waits until `count` requests of `method` arrived or the time is up.
  bool wait_for_requests(const std::string& method, std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::uint16_t port_ = 0;
  std::thread acceptor_thread_;
};

}  // namespace pos::test
