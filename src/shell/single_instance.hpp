// One running copy per data folder: the first copy holds an exclusive lock on
// "brantel.lock" for its whole life (the system releases it when the process
// ends, however it ends); a later copy finds the lock taken, tells the first
// copy through its bridge and stops.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "base/result.hpp"

namespace pos::shell {

inline constexpr const char* kInstanceLockName = "brantel.lock";

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The lock, or none when another copy holds it. Fails only when the lock
  // file cannot be opened at all.
  static Result<std::unique_ptr<InstanceLock>> try_acquire(const std::filesystem::path& data_folder);

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_;
};

// Tells the running copy (found through "shell.json") that a second start was
// refused. Waits up to `wait` for the first copy to publish its address;
// false when it could not be told.
bool notify_first_instance(const std::filesystem::path& data_folder, std::chrono::milliseconds wait);

}  // namespace pos::shell
