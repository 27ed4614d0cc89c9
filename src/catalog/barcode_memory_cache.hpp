// The lookup answers of this run, keyed by trimmed barcode, so a repeated
// scan is answered without the database. Entries age on a monotonic clock: a
// found answer stays fresh for 24 hours, a not-found one for 30 minutes (at
// the limit still fresh). An expired entry stays until a put finds the map
// above 512 entries and sweeps out every expired one.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "catalog/barcode_lookup_record.hpp"

namespace pos::catalog {

inline constexpr std::chrono::seconds kMemoryFoundLimit{86'400};
inline constexpr std::chrono::seconds kMemoryNotFoundLimit{1'800};
inline constexpr std::size_t kMemorySweepAbove = 512;

class BarcodeMemoryCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Empty means the steady clock.
  explicit BarcodeMemoryCache(Clock clock = {}) : clock_(std::move(clock)) {}

  // A copy of the entry while it is fresh.
  std::optional<BarcodeLookupResult> get(const std::string& barcode) const;
  // Stores a copy as of now, replacing the key's entry.
  void put(const std::string& barcode, BarcodeLookupResult result);
  std::size_t size() const;

 private:
  struct Entry {
    BarcodeLookupResult result;
    std::chrono::steady_clock::time_point stored_at;
  };
  std::chrono::steady_clock::time_point now() const { return clock_ ? clock_() : std::chrono::steady_clock::now(); }
  bool fresh(const Entry& entry, std::chrono::steady_clock::time_point now) const;

  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// The one map of the running program.
BarcodeMemoryCache& barcode_memory_cache();
std::optional<BarcodeLookupResult> barcode_memory_cache_get(const std::string& barcode);
void barcode_memory_cache_put(const std::string& barcode, BarcodeLookupResult result);

}  // namespace pos::catalog
