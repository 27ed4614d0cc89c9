#include "catalog/barcode_memory_cache.hpp"

namespace pos::catalog {

bool BarcodeMemoryCache::fresh(const Entry& entry, std::chrono::steady_clock::time_point now) const {
  const auto limit = entry.result.found ? kMemoryFoundLimit : kMemoryNotFoundLimit;
  return now - entry.stored_at <= limit;
}

std::optional<BarcodeLookupResult> BarcodeMemoryCache::get(const std::string& barcode) const {
  const auto now_ = now();
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(barcode);
  if (it == entries_.end() || !fresh(it->second, now_)) return std::nullopt;
  return it->second.result;
}

void BarcodeMemoryCache::put(const std::string& barcode, BarcodeLookupResult result) {
  const auto now_ = now();
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(barcode, Entry{std::move(result), now_});
  if (entries_.size() <= kMemorySweepAbove) return;
  std::erase_if(entries_, [&](const auto& item) { return !fresh(item.second, now_); });
}

std::size_t BarcodeMemoryCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

BarcodeMemoryCache& barcode_memory_cache() {
  static BarcodeMemoryCache cache;
  return cache;
}

std::optional<BarcodeLookupResult> barcode_memory_cache_get(const std::string& barcode) {
  return barcode_memory_cache().get(barcode);
}

void barcode_memory_cache_put(const std::string& barcode, BarcodeLookupResult result) {
  barcode_memory_cache().put(barcode, std::move(result));
}

}  // namespace pos::catalog
