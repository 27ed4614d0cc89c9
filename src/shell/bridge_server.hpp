// The page server and command bridge of the window-shell stand-in: a loopback
// HTTP server that serves the embedded files, carries named commands from the
// page to the command handler (POST /ipc/<command>) and streams window events
// back (GET /events, server-sent events).
//
// Every request must name the server's own loopback address as its Host
// (127.0.0.1:<port> or localhost:<port>, which defeats DNS rebinding) and
// carry the per-run token, as "Authorization: Bearer <token>" or as the
// HttpOnly SameSite=Strict cookie that a browser receives once it comes
// through the printed address "/?token=<token>". Anything else is answered
// 403 and runs nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "json/value.hpp"
#include "shell/embedded_files.hpp"
#include "shell/event_hub.hpp"

namespace pos::shell {

// Answers one command with its JSON text (or its failure text): called exactly
// once, from any thread.
using IpcResponder = std::function<void(Result<std::string>)>;
// Starts one command. `body` is the argument object, or none for a raw bytes
// payload (a body that is not JSON). False when the name is unknown; the
// responder is then never called.
using IpcHandler = std::function<bool(std::string command, std::optional<json::Value> body, IpcResponder respond)>;

struct BridgeOptions {
  std::uint16_t port = 45461;  // 0: any free port (tests)
  std::string token;
  const EmbeddedTable* files = nullptr;
  IpcHandler ipc;
  // A second start of the program reported itself (POST /instance/second-start).
  std::function<void()> on_second_start;
  int threads = 2;
};

inline constexpr const char* kSessionCookie = "brantel_session";

class BridgeServer {
 public:
  ~BridgeServer();
  BridgeServer(const BridgeServer&) = delete;
  BridgeServer& operator=(const BridgeServer&) = delete;

  // Binds 127.0.0.1:<port> and starts serving; fails with the bind error.
  static Result<std::unique_ptr<BridgeServer>> start(BridgeOptions options);

  std::uint16_t port() const;
  EventHub& events();
  // Stops accepting, closes every connection and joins the threads.
  void stop();

  struct State;

 private:
  explicit BridgeServer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace pos::shell
