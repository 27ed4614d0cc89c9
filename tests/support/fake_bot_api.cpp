#include "support/fake_bot_api.hpp"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "json/json.hpp"

namespace pos::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct FakeBotApi::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  net::io_context io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::vector<std::shared_ptr<tcp::socket>> sockets;
  std::vector<std::thread> connection_threads;

  struct Bot {
    std::int64_t id = 0;
    std::optional<std::string> username;
    std::string first_name;
  };
  std::map<std::string, Bot> bots;
  std::map<std::string, std::deque<json::Value>> updates;
  std::map<std::string, std::deque<Reply>> scripted;
  std::map<std::string, std::chrono::milliseconds> delays;
  std::vector<Request> requests;
};

namespace {

std::string header_param(std::string_view header, std::string_view name) {
  const std::string key = std::string(name) + "=";
  auto at = header.find(key);
  if (at == std::string_view::npos) return {};
  auto rest = header.substr(at + key.size());
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(rest.substr(0, rest.find_first_of("; ")));
}

std::vector<FakeBotApi::Part> parse_multipart(std::string_view content_type, std::string_view body) {
  std::vector<FakeBotApi::Part> parts;
  const std::string boundary = "--" + header_param(content_type, "boundary");
  if (boundary.size() <= 2) return parts;
  std::size_t at = body.find(boundary);
  while (at != std::string_view::npos) {
    std::size_t start = at + boundary.size();
    if (body.substr(start, 2) == "--") break;
    start += 2;  // CRLF
    const std::size_t head_end = body.find("\r\n\r\n", start);
    if (head_end == std::string_view::npos) break;
    const std::size_t next = body.find(boundary, head_end);
    if (next == std::string_view::npos) break;
    FakeBotApi::Part part;
    std::string_view head = body.substr(start, head_end - start);
    while (!head.empty()) {
      const std::size_t eol = head.find("\r\n");
      std::string_view line = head.substr(0, eol);
      std::string lower(line);
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (lower.starts_with("content-disposition:")) {
        part.name = header_param(line, "name");
        part.file_name = header_param(line, "filename");
      } else if (lower.starts_with("content-type:")) {
        auto value = line.substr(line.find(':') + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        part.content_type = std::string(value);
      }
      if (eol == std::string_view::npos) break;
      head.remove_prefix(eol + 2);
    }
    const std::size_t data_start = head_end + 4;
    part.data = std::string(body.substr(data_start, next - data_start - 2));  // CRLF before the boundary
    parts.push_back(std::move(part));
    at = next;
  }
  return parts;
}

std::string ok_result(const json::Value& result) { return "{\"ok\":true,\"result\":" + json::to_text(result) + "}"; }

std::optional<std::int64_t> number_member(const std::optional<json::Value>& body, std::string_view key) {
  if (!body) return std::nullopt;
  const json::Value* v = body->get(key);
  return v ? v->get_i64() : std::nullopt;
}

FakeBotApi::Reply answer(FakeBotApi::State& state, const FakeBotApi::Request& request) {
  std::unique_lock lock(state.mutex);
  if (auto it = state.scripted.find(request.method); it != state.scripted.end() && !it->second.empty()) {
    FakeBotApi::Reply reply = std::move(it->second.front());
    it->second.pop_front();
    return reply;
  }
  std::chrono::milliseconds delay{0};
  if (auto it = state.delays.find(request.method); it != state.delays.end()) delay = it->second;
  if (request.method == "getMe") {
    auto bot = state.bots.find(request.token);
    if (bot == state.bots.end())
      return {401, R"({"ok":false,"error_code":401,"description":"Unauthorized"})", delay};
    json::Object result;
    result.set("id", json::Value(bot->second.id));
    result.set("is_bot", json::Value(true));
    result.set("first_name", json::Value(bot->second.first_name));
    if (bot->second.username) result.set("username", json::Value(*bot->second.username));
    result.set("can_join_groups", json::Value(true));
    return {200, ok_result(json::Value(std::move(result))), delay};
  }
  if (request.method == "getUpdates") {
    const std::int64_t offset = number_member(request.json, "offset").value_or(0);
    const std::int64_t limit = std::clamp<std::int64_t>(number_member(request.json, "limit").value_or(100), 1, 100);
    const std::int64_t timeout = std::clamp<std::int64_t>(number_member(request.json, "timeout").value_or(0), 0, 30);
    auto& queue = state.updates[request.token];
    auto id_of = [](const json::Value& u) {
      const json::Value* id = u.get("update_id");
      return id ? id->get_i64().value_or(0) : 0;
    };
    if (offset != 0) {
      while (!queue.empty() && id_of(queue.front()) < offset) queue.pop_front();
    }
    if (queue.empty() && timeout > 0) {
      state.changed.wait_for(lock, std::chrono::seconds(timeout), [&] { return state.stopping || !queue.empty(); });
    }
    json::Array result;
    for (const auto& u : queue) {
      if (static_cast<std::int64_t>(result.size()) >= limit) break;
      result.push_back(u);
    }
    return {200, ok_result(json::Value(std::move(result))), delay};
  }
  return {200, R"({"ok":true,"result":true})", delay};
}

void serve_connection(std::shared_ptr<FakeBotApi::State> state, std::shared_ptr<tcp::socket> socket) {
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    beast::error_code ec;
    http::read(*socket, buffer, parser, ec);
    if (ec) return;
    auto& req = parser.get();
    FakeBotApi::Request request;
    request.http_method = std::string(req.method_string());
    request.content_type = std::string(req[http::field::content_type]);
    request.user_agent = std::string(req[http::field::user_agent]);
    request.body = req.body();
    std::string_view target = req.target();
    if (auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
    if (target.starts_with("/bot")) {
      target.remove_prefix(4);
      const auto slash = target.rfind('/');
      if (slash != std::string_view::npos) {
        request.token = std::string(target.substr(0, slash));
        request.method = std::string(target.substr(slash + 1));
      }
    }
    if (request.content_type.starts_with("application/json")) {
      auto parsed = json::parse_json_value_text(request.body);
      if (parsed) request.json = std::move(*parsed);
    } else if (request.content_type.starts_with("multipart/form-data")) {
      request.parts = parse_multipart(request.content_type, request.body);
    }
    {
      std::lock_guard lock(state->mutex);
      state->requests.push_back(request);
    }
    state->changed.notify_all();
    FakeBotApi::Reply reply = request.method.empty()
                                  ? FakeBotApi::Reply{404, R"({"ok":false,"error_code":404,"description":"Not Found"})"}
                                  : answer(*state, request);
    if (reply.delay.count() > 0) {
      std::unique_lock lock(state->mutex);
      if (state->changed.wait_for(lock, reply.delay, [&] { return state->stopping; })) return;
    }
    http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
    res.set(http::field::content_type, "application/json");
    res.keep_alive(req.keep_alive());
    res.body() = std::move(reply.body);
    res.prepare_payload();
    http::write(*socket, res, ec);
    if (ec || !res.keep_alive()) return;
  }
}

}  // namespace

FakeBotApi::FakeBotApi() : state_(std::make_shared<State>()) {
  state_->acceptor = std::make_unique<tcp::acceptor>(state_->io, tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), 0));
  port_ = state_->acceptor->local_endpoint().port();
  acceptor_thread_ = std::thread([state = state_] {
    for (;;) {
      auto socket = std::make_shared<tcp::socket>(state->io);
      beast::error_code ec;
      state->acceptor->accept(*socket, ec);
      std::lock_guard lock(state->mutex);
      if (state->stopping) return;
      if (ec) continue;
      state->sockets.push_back(socket);
      state->connection_threads.emplace_back(serve_connection, state, socket);
    }
  });
}

FakeBotApi::~FakeBotApi() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  // A blocked accept() is not woken by closing the socket: connect once, so
  // the acceptor returns, sees the stop and ends.
  {
    beast::error_code ec;
    tcp::socket poke(state_->io);
    poke.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port_), ec);
    acceptor_thread_.join();
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(state_->mutex);
    beast::error_code ec;
    state_->acceptor->close(ec);
    // shutdown() wakes a connection thread blocked in its read.
    for (auto& socket : state_->sockets) socket->shutdown(tcp::socket::shutdown_both, ec);
    threads.swap(state_->connection_threads);
  }
  for (auto& t : threads) t.join();
  beast::error_code ec;
  for (auto& socket : state_->sockets) socket->close(ec);
}

std::string FakeBotApi::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeBotApi::add_bot(const std::string& token, std::int64_t id, std::optional<std::string> username,
                         std::string first_name) {
  std::lock_guard lock(state_->mutex);
  state_->bots[token] = State::Bot{id, std::move(username), std::move(first_name)};
}

void FakeBotApi::push_update(const std::string& token, json::Value update) {
  {
    std::lock_guard lock(state_->mutex);
    state_->updates[token].push_back(std::move(update));
  }
  state_->changed.notify_all();
}

std::size_t FakeBotApi::queued_updates(const std::string& token) {
  std::lock_guard lock(state_->mutex);
  return state_->updates[token].size();
}

void FakeBotApi::script(const std::string& method, Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->scripted[method].push_back(std::move(reply));
}

void FakeBotApi::script_error(const std::string& method, int http_status, int error_code,
                              std::optional<std::string> description, std::optional<int> retry_after) {
  json::Object body;
  body.set("ok", json::Value(false));
  body.set("error_code", json::Value(error_code));
  if (description) body.set("description", json::Value(*description));
  if (retry_after) body.set("parameters", json::Value::object({{"retry_after", json::Value(*retry_after)}}));
  script(method, Reply{http_status, json::to_text(json::Value(std::move(body)))});
}

void FakeBotApi::set_delay(const std::string& method, std::chrono::milliseconds delay) {
  std::lock_guard lock(state_->mutex);
  state_->delays[method] = delay;
}

std::vector<FakeBotApi::Request> FakeBotApi::requests() {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::vector<FakeBotApi::Request> FakeBotApi::requests(const std::string& method) {
  std::lock_guard lock(state_->mutex);
  std::vector<Request> out;
  for (const auto& r : state_->requests)
    if (r.method == method) out.push_back(r);
  return out;
}

void FakeBotApi::clear_requests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

bool FakeBotApi::wait_for_requests(const std::string& method, std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit, [&] {
    return static_cast<std::size_t>(std::count_if(state_->requests.begin(), state_->requests.end(),
                                                  [&](const Request& r) { return r.method == method; })) >= count;
  });
}

}  // namespace pos::test
