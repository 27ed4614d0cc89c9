// The names of the devices (phone scanners, terminals) connected to the
// scanner server right now. The server adds a name when a device completes
// its connect step and removes it when the device leaves; readers copy the
// list under a shared lock.
#pragma once

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace pos::commands {

class ConnectedDevices {
 public:
  void add(std::string name) {
    std::unique_lock lock(mutex_);
    names_.push_back(std::move(name));
  }
  void remove(const std::string& name) {
    std::unique_lock lock(mutex_);
    if (auto it = std::find(names_.begin(), names_.end(), name); it != names_.end()) names_.erase(it);
  }
  std::vector<std::string> snapshot() const {
    std::shared_lock lock(mutex_);
    return names_;
  }

 private:
  mutable std::shared_mutex mutex_;
  std::vector<std::string> names_;
};

}  // namespace pos::commands
