#include "phone/security/listener.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <thread>
#include <variant>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "db/value_helpers.hpp"
#include "json/writer.hpp"
#include "phone/security/report_request.hpp"
#include "phone/security/report_validation.hpp"
#include "phone/security/session_registry.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The cancel signal is looked at between slices of waiting at most this long.
constexpr std::chrono::milliseconds kCancelPoll{40};
constexpr std::chrono::seconds kReverseLimit{30};
constexpr std::chrono::milliseconds kBindPatience{500};

std::string tcp_port(std::uint16_t port) { return "tcp:" + std::to_string(port); }

bool is_loopback_peer(const tcp::endpoint& peer) {
  const auto address = peer.address();
  if (address.is_v4()) return address.to_v4().to_bytes()[0] == 127;
  return address.is_v6() && address.to_v6() == asio::ip::address_v6::loopback();
}

// Runs handlers of `io` for at most one poll slice, never past `deadline`.
void wait_slice(asio::io_context& io, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  io.run_one_for(std::clamp(left, std::chrono::milliseconds(1), kCancelPoll));
  if (io.stopped()) io.restart();
}

void remove_port_mapping(std::string_view serial, std::uint16_t port) {
  if (run_adb(adb_device_args(serial, {"reverse", "--remove", tcp_port(port)}))) return;
  (void)run_adb(adb_device_args(serial, {"reverse", "--remove-all"}));
}

class Listener {
 public:
  Listener(std::string serial, std::string token, std::uint16_t port, const ListenerRegistration& registration,
           const ListenerLimits& limits)
      : serial_(std::move(serial)), token_(std::move(token)), port_(port), registration_(registration),
        limits_(limits) {}

  Result<std::string> serve(std::chrono::milliseconds wait) {
    // A listener this one replaced on the same port lets go of it within one
    // poll slice; until then the port is briefly still taken.
    const auto bind_until = Clock::now() + kBindPatience;
    boost::system::error_code ec;
    for (;;) {
      ec = bind();
      if (!ec || ec != asio::error::address_in_use || Clock::now() >= bind_until) break;
      std::this_thread::sleep_for(kCancelPoll / 2);
    }
    if (ec) return fail("Failed to bind 127.0.0.1:" + std::to_string(port_) + ": " + ec.message());

    TRY(accept(Clock::now() + wait));
    const bool loopback = is_loopback_peer(peer_.remote_endpoint(ec));
    const auto read_deadline = Clock::now() + limits_.request_read;
    auto read = read_report_request([&](std::span<char> chunk) { return read_chunk(chunk, read_deadline); },
                                    kReportBodyLimit);
    if (!read) {
      // A phone that sends too much learns why; other read failures leave
      // nobody to answer.
      if (read.error().message == "oversized") {
        (void)write_report_answer(peer_, 413, R"({"ok":false,"error":"oversized"})");
      }
      return fail(read.error().message);
    }
    const ReportRequest& request = *read;

    if (request.method != "POST" || request.path != "/v1/report") {
      (void)write_report_answer(peer_, 404, R"({"ok":false,"error":"not_found"})");
      return fail("expected POST /v1/report");
    }
    const auto body = std::span(reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size());
    std::optional<std::string_view> header;
    if (request.token) header = *request.token;
    auto verdict = validate_report_request(
        {body, token_, serial_, header, registration_.token_used->load(), loopback});
    if (auto* rejected = std::get_if<ReportRejection>(&verdict)) {
      const std::string code = report_rejection_code(*rejected);
      std::string answer = R"({"ok":false,"error":)";
      json::write_string(answer, code);
      answer.push_back('}');
      (void)write_report_answer(peer_, report_rejection_status(*rejected), answer);
      return fail(code);
    }
    registration_.token_used->store(true);
    (void)write_report_answer(peer_, 200, R"({"ok":true})");
    return json::json_value_to_text(std::get<json::Value>(verdict));
  }

  boost::system::error_code bind() {
    boost::system::error_code ec;
    if (acceptor_.is_open()) acceptor_.close(ec);
    acceptor_.open(tcp::v4(), ec);
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port_), ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    return ec;
  }

  void close() {
    boost::system::error_code ec;
    if (peer_.is_open()) {
      peer_.shutdown(tcp::socket::shutdown_both, ec);
      peer_.close(ec);
    }
    acceptor_.close(ec);
  }

 private:
  // Waits for the first of: the cancel signal, the time limit, a connection,
  // looked at in that order each time the wait wakes.
  Result<void> accept(Clock::time_point deadline) {
    bool done = false;
    boost::system::error_code accept_error;
    acceptor_.async_accept(peer_, [&](boost::system::error_code ec) {
      done = true;
      accept_error = ec;
    });
    Result<void> outcome;
    for (;;) {
      if (registration_.cancel->fired()) {
        outcome = fail("cancelled");
        break;
      }
      if (Clock::now() >= deadline) {
        outcome = fail("timeout waiting for report");
        break;
      }
      if (done) {
        if (accept_error) outcome = fail("accept failed: " + accept_error.message());
        break;
      }
      wait_slice(io_, deadline);
    }
    if (!done) {
      boost::system::error_code ec;
      acceptor_.cancel(ec);
      while (!done) io_.run_one();
    }
    return outcome;
  }

  // One read of the request, bounded by the read limit and still watching the
  // cancel signal.
  Result<std::size_t> read_chunk(std::span<char> chunk, Clock::time_point deadline) {
    bool done = false;
    boost::system::error_code read_error;
    std::size_t got = 0;
    peer_.async_read_some(asio::buffer(chunk.data(), chunk.size()), [&](boost::system::error_code ec, std::size_t n) {
      done = true;
      read_error = ec;
      got = n;
    });
    std::optional<std::string> stopped;
    while (!done) {
      if (registration_.cancel->fired()) {
        stopped = "cancelled";
      } else if (Clock::now() >= deadline) {
        stopped = "request read timed out";
      }
      if (stopped) {
        boost::system::error_code ec;
        peer_.cancel(ec);
        while (!done) io_.run_one();
        return fail(*stopped);
      }
      wait_slice(io_, deadline);
    }
    if (read_error == asio::error::eof) return std::size_t{0};
    if (read_error) return fail("read error: " + read_error.message());
    return got;
  }

  std::string serial_;
  std::string token_;
  std::uint16_t port_;
  ListenerRegistration registration_;
  ListenerLimits limits_;
  asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  tcp::socket peer_{io_};
};

}  // namespace

Result<void> write_report_answer(tcp::socket& connection, int status, std::string_view body) {
  const std::string text = report_answer_text(status, body);
  boost::system::error_code ec;
  const std::size_t written = asio::write(connection, asio::buffer(text), ec);
  if (ec) return fail(ec.message());
  if (written != text.size()) return fail("write zero");
  return {};
}

Result<std::string> run_report_listener(std::string_view serial_in, std::string_view token_in, std::uint16_t port,
                                        std::uint64_t timeout_ms, const ListenerLimits& limits) {
  const std::string serial(db::trim_unicode(serial_in));
  const std::string token(db::trim_unicode(token_in));
  if (serial.empty()) return fail("serial is required");
  if (token.size() < kMinSessionTokenBytes) return fail("token must be at least 32 characters");
  if (port == 0) return fail("port must be non-zero");

  const std::string key = session_key(serial, port);
  const ListenerRegistration registration = report_sessions().register_listener(key);

  const bool adb = is_adb_available();
  if (adb) (void)run_adb_with_timeout(adb_device_args(serial, {"reverse", tcp_port(port), tcp_port(port)}), kReverseLimit);

  // No upper bound on the wait; a count of milliseconds beyond what the clock
  // holds waits as long as it can.
  const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max() / 2);
  const auto wait = std::clamp(std::chrono::milliseconds(static_cast<std::int64_t>(
                                   std::min<std::uint64_t>(timeout_ms, static_cast<std::uint64_t>(longest.count())))),
                               kMinListenerWait, longest);

  Listener listener(serial, token, port, registration, limits);
  Result<std::string> result = listener.serve(wait);

  // The end, on every path after registering (a failed bind too): the entry
  // and the mapping go only while they are still this listener's, so a
  // listener that replaced this one keeps both.
  listener.close();
  if (report_sessions().release_listener(key, registration.generation) && adb) remove_port_mapping(serial, port);
  return result;
}

}  // namespace pos::phone
