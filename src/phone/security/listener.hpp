// The PC side of the report exchange: a listener on 127.0.0.1 that the phone
// reaches through adb's reversed port, serving exactly one request. The
// session's token and serial decide whether the posted report is taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>

#include "base/result.hpp"

namespace pos::phone {

inline constexpr std::size_t kMinSessionTokenBytes = 32;
// The least time a listener waits for the phone to connect.
inline constexpr std::chrono::milliseconds kMinListenerWait{1000};
// How long an accepted connection may take to deliver its request.
inline constexpr std::chrono::milliseconds kRequestReadLimit{10'000};

struct ListenerLimits {
  std::chrono::milliseconds request_read = kRequestReadLimit;
};

// The accepted report as compact JSON text (members in key order), or why
// none was: "serial is required", "token must be at least 32 characters",
// "port must be non-zero", "Failed to bind 127.0.0.1:<port>: …", "cancelled",
// "timeout waiting for report", "accept failed: …", "request read timed out",
// the reader's texts, "expected POST /v1/report", or a rejection code.
Result<std::string> run_report_listener(std::string_view serial, std::string_view token, std::uint16_t port,
                                        std::uint64_t timeout_ms, const ListenerLimits& limits = {});

// Writes one answer (head and body) and gives the failure text of a failed write.
Result<void> write_report_answer(boost::asio::ip::tcp::socket& connection, int status, std::string_view body);

}  // namespace pos::phone
