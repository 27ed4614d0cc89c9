// What a command sees of the running program: its own name and arguments, the
// database, the signed-in session, the clock, and the guards that decide
// whether the session's user may run it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/broadcast_channel.hpp"
#include "commands/command_answer.hpp"
#include "db/database.hpp"
#include "commands/connected_devices.hpp"
#include "json/args.hpp"

namespace pos::commands {

class BlockingPool;

// Answers one call once: the answer's JSON text, or the failure text.
using Responder = std::function<void(Result<std::string>)>;

// The signed-in user, copied from the account's row when a sign-in writes it.
// Guards never re-read the users table: a later change to the row reaches the
// session only when a sign-in writes a new record.
struct SessionUser {
  std::int64_t id = 0;
  std::string name;
  std::string role;
  bool active = true;

  friend bool operator==(const SessionUser&, const SessionUser&) = default;
};

// The one signed-in session of the running program, shared by every window,
// command and task. The lock is held only to copy or swap the record, never
// across a database call or any other wait.
class SessionStore {
 public:
  std::optional<SessionUser> current() const;
  void set(SessionUser user);
  void clear();

 private:
  mutable std::shared_mutex mutex_;
  std::optional<SessionUser> user_;
};

// The program's shared services, handed to every command. Tests build one
// over a temp database and may pin the clock.
struct AppServices {
  db::Database* db = nullptr;
  SessionStore* session = nullptr;
  // Empty means the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
  // Window events to every open page: event name and JSON payload text.
  // Empty drops them (no window attached).
  std::function<void(std::string_view name, std::string_view payload_json)> emit_event;
  // Notification events by type ("sale.completed", ...). Empty drops them,
  // as before the notification service has started.
  std::function<void(std::string_view type, const json::Value& event)> dispatch_notification;
  // Texts for the connected scanner and terminal clients ("RETURNS_UPDATED",
  // ...). Null drops them.
  std::shared_ptr<BroadcastChannel> terminal_updates;
  // The shop's data folder (the database's folder), where the program keeps
  // its own files such as keys. Tests that need it point it at a temp folder.
  std::filesystem::path data_dir;
  // The kitchen display page's access token (lower-case hex), made once at
  // start and shared with the kitchen display server.
  std::string kds_token;
  // The devices connected to the scanner server.
  std::shared_ptr<ConnectedDevices> connected_devices = std::make_shared<ConnectedDevices>();

  std::chrono::system_clock::time_point now() const {
    return clock ? clock() : std::chrono::system_clock::now();
  }
};

// A user's sales-history scope: everything, or only the sales the user rang up.
struct SalesScope {
  SessionUser user;
  // Set when the user may see only sales whose cashier is this id.
  std::optional<std::int64_t> own_sales_only;
};

class CommandContext {
 public:
  CommandContext(AppServices& services, std::string_view command, json::CommandArgs args, Responder responder = {})
      : services_(&services), command_(command), args_(args), responder_(std::move(responder)) {}

  std::string_view command() const { return command_; }
  const json::CommandArgs& args() const { return args_; }

  // Reads argument `key` (camelCase) of this call; refusals carry the
  // command's name and the key.
  template <class T>
  Result<T> arg(std::string_view key) const {
    return json::read_arg<T>(command_, args_, key);
  }

  db::Database& db() { return *services_->db; }
  SessionStore& session() { return *services_->session; }
  AppServices& services() { return *services_; }
  std::chrono::system_clock::time_point now() const { return services_->now(); }

  // Guards: each answers the session copy or one failure text, which the
  // command answers unchanged. Refusals write a "permission.denied" audit row.
  Result<SessionUser> require_session();
  Result<SessionUser> require_permission(std::string_view key);
  Result<SessionUser> require_any_permission(std::initializer_list<std::string_view> keys);
  Result<SessionUser> require_permission_or_phone_register(std::string_view key);
  Result<SessionUser> require_admin();
  Result<SalesScope> can_view_all_sales();
  Result<SessionUser> require_sale_access(std::int64_t sale_id);

  // Work that blocks (network, child processes, file exports) answers from
  // the blocking pool, so the command worker is free again at once: the
  // handler returns what this returns, and `body` — which must carry
  // everything it needs and must not touch this context — answers the call
  // when it is done. A body that throws answers "<prefix>task panicked…", a
  // body the pool drops unstarted "<prefix>task was cancelled". Without a
  // responder (a context made outside the dispatcher) the body runs here and
  // its answer is returned directly.
  Result<CommandAnswer> answer_from_pool(std::function<Result<CommandAnswer>()> body,
                                         std::string_view failure_prefix);
  Result<CommandAnswer> answer_from_pool(BlockingPool& pool, std::function<Result<CommandAnswer>()> body,
                                         std::string_view failure_prefix);
  // True once a pool task owns this call's answer.
  bool answered_later() const { return answered_later_; }

 private:
  AppServices* services_;
  std::string_view command_;
  json::CommandArgs args_;
  Responder responder_;
  bool answered_later_ = false;
};

}  // namespace pos::commands
