#include "phone/security/session_registry.hpp"

#include <utility>

namespace pos::phone {

std::string session_key(std::string_view serial, std::uint16_t port) {
  return std::string(serial) + ":" + std::to_string(port);
}

void CancelState::fire() {
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    if (fired_) return;
    fired_ = true;
    waker = std::exchange(waker_, {});
  }
  if (waker) waker();
}

bool CancelState::fired() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

void CancelState::on_fire(std::function<void()> waker) {
  {
    std::lock_guard lock(mutex_);
    if (!fired_) {
      waker_ = std::move(waker);
      return;
    }
  }
  waker();
}

void CancelState::clear_waker() {
  std::lock_guard lock(mutex_);
  waker_ = {};
}

CancelSender& CancelSender::operator=(CancelSender&& other) noexcept {
  if (this != &other) {
    if (state_) state_->fire();
    state_ = std::move(other.state_);
  }
  return *this;
}

CancelSender::~CancelSender() {
  if (state_) state_->fire();
}

void CancelSender::fire() {
  if (state_) std::exchange(state_, nullptr)->fire();
}

ListenerRegistration ReportSessions::register_listener(const std::string& key) {
  std::optional<CancelSender> dropped;
  ListenerRegistration registration;
  {
    std::lock_guard lock(mutex_);
    ReportSession& entry = sessions_[key];
    entry.token_used->store(false);
    registration.generation = next_generation_++;
    entry.owner = registration.generation;
    registration.token_used = entry.token_used;
    registration.cancel = std::make_shared<CancelState>();
    std::lock_guard slot(*entry.slot_mutex);
    dropped = std::exchange(*entry.cancel_sender, CancelSender(registration.cancel));
  }
  // The earlier listener's signal fires here, outside the registry lock.
  dropped.reset();
  return registration;
}

bool ReportSessions::release_listener(const std::string& key, std::uint64_t generation) {
  std::optional<CancelSender> dropped;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(key);
    if (it == sessions_.end() || it->second.owner != generation) return false;
    std::lock_guard slot(*it->second.slot_mutex);
    dropped = std::exchange(*it->second.cancel_sender, std::nullopt);
    sessions_.erase(it);
  }
  return true;
}

bool ReportSessions::owns(const std::string& key, std::uint64_t generation) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  return it != sessions_.end() && it->second.owner == generation;
}

void ReportSessions::prepare_launch(const std::string& key) {
  std::lock_guard lock(mutex_);
  sessions_[key].token_used->store(false);
}

bool ReportSessions::cancel(const std::string& key) {
  std::optional<CancelSender> taken;
  bool existed = false;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(key);
    if (it != sessions_.end()) {
      existed = true;
      std::lock_guard slot(*it->second.slot_mutex);
      taken = std::exchange(*it->second.cancel_sender, std::nullopt);
      sessions_.erase(it);
    }
  }
  if (taken) taken->fire();
  return existed;
}

bool ReportSessions::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return sessions_.contains(key);
}

std::optional<bool> ReportSessions::token_used(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return std::nullopt;
  return it->second.token_used->load();
}

ReportSessions& report_sessions() {
  static ReportSessions sessions;
  return sessions;
}

}  // namespace pos::phone
