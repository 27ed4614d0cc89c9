#include "shell/bridge_server.hpp"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "shell/bridge_token.hpp"
#include "shell/shell_config.hpp"

namespace pos::shell {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kBodyLimit = 64 * 1024 * 1024;
constexpr std::size_t kEventQueueLimit = 256;

class Closable {
 public:
  virtual ~Closable() = default;
  virtual void close() = 0;
};

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The value of `name` in a query string, percent-decoded.
std::optional<std::string> query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    std::size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      return percent_decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    std::size_t semi = header.find(';');
    std::string_view part = header.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    std::size_t eq = part.find('=');
    if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
    if (semi == std::string_view::npos) break;
    header.remove_prefix(semi + 1);
  }
  return std::nullopt;
}

std::string json_string(std::string_view text) {
  std::string out;
  json::write_string(out, text);
  return out;
}

}  // namespace

struct BridgeServer::State : std::enable_shared_from_this<BridgeServer::State> {
  BridgeOptions options;
  net::io_context io;
  tcp::acceptor acceptor{io};
  EventHub hub;
  std::vector<std::thread> threads;
  std::uint16_t port = 0;
  std::atomic<bool> stopped{false};
  std::mutex sessions_mutex;
  std::vector<std::weak_ptr<Closable>> sessions;

  std::string cookie_name() const { return std::string(kSessionCookie) + "_" + std::to_string(port); }

  void track(const std::shared_ptr<Closable>& session) {
    std::lock_guard lock(sessions_mutex);
    std::erase_if(sessions, [](const auto& weak) { return weak.expired(); });
    sessions.push_back(session);
  }

  void accept();
};

namespace {

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

class Session : public std::enable_shared_from_this<Session>, public Closable, public EventSubscriber {
 public:
  Session(tcp::socket socket, std::shared_ptr<BridgeServer::State> state)
      : stream_(std::move(socket)), state_(std::move(state)) {}

  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

  void close() override {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      self->stream_.socket().close(ignored);
    });
  }

  void deliver(std::shared_ptr<const std::string> frame) override {
    net::post(stream_.get_executor(), [self = shared_from_this(), frame = std::move(frame)] {
      if (self->events_.size() >= kEventQueueLimit) {
        // A page that stopped reading loses its oldest events; the sender and
        // the other pages go on.
        self->events_.pop_front();
        log::target("app_lib::shell")->warn("Event stream fell behind; oldest window event dropped");
      }
      self->events_.push_back(std::move(frame));
      if (!self->writing_) self->write_next_event();
    });
  }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    stream_.expires_after(std::chrono::minutes(2));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->shut();
      self->handle(self->parser_->release());
    });
  }

  void shut() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  Response make(const Request& request, http::status status, std::string body, std::string_view type) {
    Response response{status, request.version()};
    response.set(http::field::server, "brantel-pos");
    response.set(http::field::content_type, type);
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
  }

  Response json_answer(const Request& request, http::status status, std::string body) {
    return make(request, status, std::move(body), "application/json");
  }

  void send(Response response) {
    auto held = std::make_shared<Response>(std::move(response));
    http::async_write(stream_, *held, [self = shared_from_this(), held](beast::error_code ec, std::size_t) {
      if (ec || held->need_eof()) return self->shut();
      self->read();
    });
  }

  bool host_allowed(const Request& request) const {
    const std::string port = std::to_string(state_->port);
    std::string_view host = request[http::field::host];
    return host == "127.0.0.1:" + port || host == "localhost:" + port;
  }

  bool token_presented(const Request& request) const {
    const std::string& token = state_->options.token;
    std::string_view authorization = request[http::field::authorization];
    if (authorization.starts_with("Bearer ")) return tokens_equal(authorization.substr(7), token);
    if (auto cookie = cookie_value(request[http::field::cookie], state_->cookie_name())) {
      return tokens_equal(*cookie, token);
    }
    return false;
  }

  void handle(Request request) {
    std::string_view target = request.target();
    std::size_t question = target.find('?');
    const std::string path = percent_decode(target.substr(0, question));
    const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);

    if (!host_allowed(request)) {
      return send(json_answer(request, http::status::forbidden, json_string("Forbidden")));
    }
    if (!token_presented(request)) {
      // A browser's first visit through the printed address: the token in the
      // query becomes an HttpOnly cookie and leaves the address bar.
      auto offered = query_value(query, "token");
      if (request.method() == http::verb::get && offered && tokens_equal(*offered, state_->options.token)) {
        Response response = make(request, http::status::see_other, "", "text/plain");
        response.set(http::field::location, path.empty() ? "/" : path);
        response.set(http::field::set_cookie,
                     state_->cookie_name() + "=" + state_->options.token + "; Path=/; HttpOnly; SameSite=Strict");
        return send(std::move(response));
      }
      return send(json_answer(request, http::status::forbidden, json_string("Forbidden")));
    }

    if (path.starts_with("/ipc/")) return handle_ipc(std::move(request), path.substr(5));
    if (path == "/events" && request.method() == http::verb::get) return start_events();
    if (path == "/instance/second-start" && request.method() == http::verb::post) {
      if (state_->options.on_second_start) state_->options.on_second_start();
      return send(make(request, http::status::no_content, "", "text/plain"));
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      return send(json_answer(request, http::status::method_not_allowed, json_string("Method not allowed")));
    }
    serve_file(request, path);
  }

  void serve_file(const Request& request, const std::string& path) {
    const EmbeddedTable& table = *state_->options.files;
    std::string key = path == "/" || path.empty() ? "/index.html" : path;
    auto stream = find_embedded(table, key);
    if (!stream) {
      // A client-side route of the web application (a path whose last part
      // has no extension) opens the start page; a missing file stays missing.
      std::string_view last = std::string_view(key).substr(key.rfind('/') + 1);
      if (last.find('.') == std::string_view::npos && !key.starts_with("/assets/")) {
        key = "/index.html";
        stream = find_embedded(table, key);
      }
    }
    if (!stream) return send(make(request, http::status::not_found, "Not found", "text/plain; charset=utf-8"));
    auto bytes = brotli_decompress(*stream);
    if (!bytes) {
      return send(make(request, http::status::internal_server_error, bytes.error().message, "text/plain"));
    }
    Response response = make(request, http::status::ok, std::move(*bytes), content_type_for(key));
    if (key.ends_with(".html")) {
      response.set("Content-Security-Policy", content_policy_for_page(table, key));
    }
    if (request.method() == http::verb::head) {
      response.body().clear();
      response.prepare_payload();
    }
    send(std::move(response));
  }

  void handle_ipc(Request request, std::string command) {
    if (request.method() != http::verb::post) {
      return send(json_answer(request, http::status::method_not_allowed, json_string("Method not allowed")));
    }
    std::optional<json::Value> body;
    const std::string& text = request.body();
    if (text.empty()) {
      body = json::Value(json::Object{});
    } else {
      auto parsed = json::parse_json_value_bytes(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      if (parsed) body = std::move(*parsed);  // anything else travels as a raw bytes payload
    }
    auto held = std::make_shared<Request>(std::move(request));
    auto self = shared_from_this();
    IpcResponder respond = [self, held](Result<std::string> answer) {
      if (self->state_->stopped) return;
      net::post(self->stream_.get_executor(), [self, held, answer = std::move(answer)]() mutable {
        if (answer) {
          self->send(self->json_answer(*held, http::status::ok, std::move(*answer)));
        } else {
          self->send(self->json_answer(*held, http::status::bad_request, json_string(answer.error().message)));
        }
      });
    };
    bool started = state_->options.ipc && state_->options.ipc(command, std::move(body), std::move(respond));
    if (!started) {
      send(json_answer(*held, http::status::not_found, json_string("Command " + command + " not found")));
    }
  }

  void start_events() {
    stream_.expires_never();
    auto header = std::make_shared<std::string>(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
        "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n: connected\n\n");
    writing_ = true;
    net::async_write(stream_.socket(), net::buffer(*header),
                     [self = shared_from_this(), header](beast::error_code ec, std::size_t) {
                       self->writing_ = false;
                       if (ec) return;
                       self->state_->hub.subscribe(self);
                       self->watch_close();
                       if (!self->events_.empty()) self->write_next_event();
                     });
  }

  // The page sends nothing on an event stream; a completed read means it left.
  void watch_close() {
    stream_.socket().async_read_some(net::buffer(probe_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        beast::error_code ignored;
        self->stream_.socket().close(ignored);
        self->events_.clear();
        return;
      }
      self->watch_close();
    });
  }

  void write_next_event() {
    if (events_.empty() || !stream_.socket().is_open()) return;
    writing_ = true;
    auto frame = events_.front();
    events_.pop_front();
    net::async_write(stream_.socket(), net::buffer(*frame),
                     [self = shared_from_this(), frame](beast::error_code ec, std::size_t) {
                       self->writing_ = false;
                       if (ec) {
                         self->events_.clear();
                         return;
                       }
                       self->write_next_event();
                     });
  }

  beast::tcp_stream stream_;
  std::shared_ptr<BridgeServer::State> state_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::deque<std::shared_ptr<const std::string>> events_;
  bool writing_ = false;
  char probe_[64];
};

}  // namespace

void BridgeServer::State::accept() {
  acceptor.async_accept(net::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
    } else {
      auto session = std::make_shared<Session>(std::move(socket), self);
      self->track(session);
      session->start();
    }
    self->accept();
  });
}

Result<std::unique_ptr<BridgeServer>> BridgeServer::start(BridgeOptions options) {
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  if (state->options.files == nullptr) state->options.files = &embedded_ui_table();
  beast::error_code ec;
  const tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), state->options.port);
  state->acceptor.open(endpoint.protocol(), ec);
  if (!ec) state->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) state->acceptor.bind(endpoint, ec);
  if (!ec) state->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    return fail("Cannot listen on 127.0.0.1:" + std::to_string(state->options.port) + ": " + ec.message(),
                ErrorKind::Io);
  }
  state->port = state->acceptor.local_endpoint().port();
  state->accept();
  const int threads = std::max(1, state->options.threads);
  for (int i = 0; i < threads; ++i) {
    state->threads.emplace_back([raw = state.get()] { raw->io.run(); });
  }
  return std::unique_ptr<BridgeServer>(new BridgeServer(std::move(state)));
}

BridgeServer::~BridgeServer() { stop(); }

std::uint16_t BridgeServer::port() const { return state_->port; }

EventHub& BridgeServer::events() { return state_->hub; }

void BridgeServer::stop() {
  if (!state_ || state_->stopped.exchange(true)) return;
  net::post(state_->io, [state = state_] {
    beast::error_code ignored;
    state->acceptor.close(ignored);
    std::lock_guard lock(state->sessions_mutex);
    for (auto& weak : state->sessions) {
      if (auto session = weak.lock()) session->close();
    }
  });
  for (auto& thread : state_->threads) {
    if (thread.joinable()) thread.join();
  }
  // Handlers queued after the threads left still hold sessions; run them out.
  state_->io.restart();
  state_->io.poll();
}

}  // namespace pos::shell
