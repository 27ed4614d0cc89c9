// The scanner and terminal channel's counters: barcodes received from
// scanners, barcodes typed through the keyboard emulation, and the clients
// connected now. One set per program run, shared by the channel, which updates
// them, and the dashboard, which reads them; the lock is held only to copy or
// change the three numbers.
#pragma once

#include <cstdint>
#include <mutex>

#include "sales/stats_records.hpp"

namespace pos::sales {

class ScannerCounters {
 public:
  // The channel turns a client away once this many are connected.
  static constexpr std::uint64_t kMaxConnections = 50;

  ScannerSessionStats snapshot() const;
  void count_received();
  void count_typed();
  // Admits one more client while fewer than kMaxConnections are connected;
  // the test and the count happen under one hold of the lock.
  bool admit_connection();
  // A client left; the count never goes below 0.
  void release_connection();

 private:
  mutable std::mutex mutex_;
  ScannerSessionStats counters_;
};

// The one set of this program run, created at 0 on first use.
ScannerCounters& scanner_counters();

}  // namespace pos::sales
