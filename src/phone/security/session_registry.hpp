// The report sessions shared by the listener and the launch and cancel
// commands: one entry per phone serial and port, holding the flag that marks
// the session's token as spent and the slot of the running listener's cancel
// signal. Each mutex is held only for single map or slot operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pos::phone {

// "<trimmed serial>:<port>".
std::string session_key(std::string_view serial, std::uint16_t port);

// A one-shot cancel signal. The sending half fires it, or drops it unfired;
// the receiving half sees both alike, and may register a waker that runs once
// when that happens.
class CancelState {
 public:
  void fire();
  bool fired() const;
  // Runs `waker` at once when already fired, else once when fired.
  void on_fire(std::function<void()> waker);
  // Forgets the waker (before the receiver's runtime goes away).
  void clear_waker();

 private:
  mutable std::mutex mutex_;
  bool fired_ = false;
  std::function<void()> waker_;
};

class CancelSender {
 public:
  explicit CancelSender(std::shared_ptr<CancelState> state) : state_(std::move(state)) {}
  CancelSender(CancelSender&&) noexcept = default;
  CancelSender& operator=(CancelSender&& other) noexcept;
  CancelSender(const CancelSender&) = delete;
  CancelSender& operator=(const CancelSender&) = delete;
  // Dropping the sender ends the waiting listener too.
  ~CancelSender();
  void fire();

 private:
  std::shared_ptr<CancelState> state_;
};

struct ReportSession {
  std::shared_ptr<std::atomic<bool>> token_used = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::mutex> slot_mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::optional<CancelSender>> cancel_sender = std::make_shared<std::optional<CancelSender>>();
  // The listener that owns the entry (0: none, as after a launch alone).
  std::uint64_t owner = 0;
};

// What a starting listener keeps of its entry.
struct ListenerRegistration {
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> token_used;
  std::shared_ptr<CancelState> cancel;
};

class ReportSessions {
 public:
  // The listener's start: takes the entry over (creating it when missing),
  // clears its flag and installs a new cancel signal, which drops (and so
  // ends) an earlier listener's.
  ListenerRegistration register_listener(const std::string& key);
  // The listener's end: removes the entry only while it is still its own.
  // True when it was.
  bool release_listener(const std::string& key, std::uint64_t generation);
  // Whether `generation` still owns the entry.
  bool owns(const std::string& key, std::uint64_t generation) const;
  // The launch: creates the entry when missing and clears its flag.
  void prepare_launch(const std::string& key);
  // The cancel: fires the entry's signal and removes the entry; true when an
  // entry existed.
  bool cancel(const std::string& key);

  bool contains(const std::string& key) const;
  std::optional<bool> token_used(const std::string& key) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ReportSession, std::less<>> sessions_;
  std::uint64_t next_generation_ = 1;
};

// The program's one registry.
ReportSessions& report_sessions();

}  // namespace pos::phone
