#include "sales/sales_stats_counters.hpp"

namespace pos::sales {

ScannerSessionStats ScannerCounters::snapshot() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

void ScannerCounters::count_received() {
  std::lock_guard lock(mutex_);
  ++counters_.barcodes_received;
}

void ScannerCounters::count_typed() {
  std::lock_guard lock(mutex_);
  ++counters_.barcodes_typed;
}

bool ScannerCounters::admit_connection() {
  std::lock_guard lock(mutex_);
  if (counters_.connection_count >= kMaxConnections) return false;
  ++counters_.connection_count;
  return true;
}

void ScannerCounters::release_connection() {
  std::lock_guard lock(mutex_);
  if (counters_.connection_count > 0) --counters_.connection_count;
}

ScannerCounters& scanner_counters() {
  static ScannerCounters counters;
  return counters;
}

}  // namespace pos::sales
