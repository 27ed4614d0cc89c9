// The running AirPods scans, by the id the page chose: one scan per id at a
// time, and a cancel from another call reaches the scan through its flag.
// The flag is shared, so taking an id out of the map never pulls a flag from
// under the scan that still reads it.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace pos::phone {

using ScanCancelFlag = std::shared_ptr<std::atomic<bool>>;

// The new scan's flag, or "invalid_scan_id" (blank id) or
// "scan_already_running". Ids are kept exactly as given, blanks included.
Result<ScanCancelFlag> register_airpods_scan(std::string_view scan_id);
// True when a scan with exactly this id runs; its flag is then set.
bool cancel_airpods_scan(std::string_view scan_id);
// Frees the id; an id that is not registered changes nothing.
void unregister_airpods_scan(std::string_view scan_id);

// Frees its scan id when it goes out of scope, however the scan ended.
class ScanRegistration {
 public:
  ScanRegistration(std::string scan_id, ScanCancelFlag flag) : scan_id_(std::move(scan_id)), flag_(std::move(flag)) {}
  ~ScanRegistration() {
    if (!scan_id_.empty()) unregister_airpods_scan(scan_id_);
  }
  ScanRegistration(ScanRegistration&& other) noexcept
      : scan_id_(std::exchange(other.scan_id_, {})), flag_(std::move(other.flag_)) {}
  ScanRegistration(const ScanRegistration&) = delete;
  ScanRegistration& operator=(const ScanRegistration&) = delete;
  ScanRegistration& operator=(ScanRegistration&&) = delete;

  const std::atomic<bool>& flag() const { return *flag_; }

 private:
  std::string scan_id_;
  ScanCancelFlag flag_;
};

}  // namespace pos::phone
