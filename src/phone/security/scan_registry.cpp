#include "phone/security/scan_registry.hpp"

#include <map>
#include <mutex>

#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ScanCancelFlag, std::less<>> scans;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

Result<ScanCancelFlag> register_airpods_scan(std::string_view scan_id) {
  if (db::trim_unicode(scan_id).empty()) return fail("invalid_scan_id");
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.scans.contains(scan_id)) return fail("scan_already_running");
  auto flag = std::make_shared<std::atomic<bool>>(false);
  r.scans.emplace(std::string(scan_id), flag);
  return flag;
}

bool cancel_airpods_scan(std::string_view scan_id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.scans.find(scan_id);
  if (it == r.scans.end()) return false;
  it->second->store(true);
  return true;
}

void unregister_airpods_scan(std::string_view scan_id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (const auto it = r.scans.find(scan_id); it != r.scans.end()) r.scans.erase(it);
}

}  // namespace pos::phone
