// Which registered handset a product barcode stands for, and the possession
// events that move a handset between the shelf, a customer and the bin. Three
// records describe one fact and are kept in step here: the handset's latest
// acquisition cycle, the registration's sold flag and time, and its product's
// on-hand count (0 or 1). Everything runs on the caller's connection inside
// the caller's transaction; nothing here takes the lock or begins one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

enum class PossessionEvent {
  Created,
  Listed,
  Sold,
  Returned,
  Reacquired,
  ReaddedAfterDrift,
  WrittenOff,
  Dismantled,
  TeardownReversed,
  Flagged,
  FlagCleared,
};

// "created", "listed", ... "flag_cleared".
std::string_view possession_event_name(PossessionEvent event);
// Exact, case-sensitive; none for any other text.
std::optional<PossessionEvent> possession_event_from_name(std::string_view name);

// One live registration as the possession rules see it.
struct HandsetPossessionSnapshot {
  std::int64_t registration_id = 0;
  std::optional<std::string> product_barcode;
  std::optional<std::string> latest_cycle_status;  // of the highest cycle number
  std::int64_t is_sold = 0;                        // NULL reads as 0
  std::optional<std::int32_t> product_stock;       // none: no such product
};

enum class HandsetPossessionState { Held, Sold, WrittenOff };
HandsetPossessionState possession_state(const HandsetPossessionSnapshot& snapshot);

// None when no live registration has that id.
Result<std::optional<HandsetPossessionSnapshot>> read_handset_possession(db::Connection& connection,
                                                                          std::int64_t registration_id);
// The live registration (highest id) whose product barcode is the trimmed
// barcode; none for a blank barcode or when the product is no handset.
Result<std::optional<HandsetPossessionSnapshot>> find_handset_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode);
// The same, as the registration id only.
Result<std::optional<std::int64_t>> find_handset_registration_by_barcode(db::Connection& connection,
                                                                         std::string_view barcode);

Result<std::int64_t> count_acquisition_cycles(db::Connection& connection, std::int64_t registration_id);
// The highest cycle number plus 1; 1 for a registration without cycles.
Result<std::int64_t> next_acquisition_cycle_number(db::Connection& connection, std::int64_t registration_id);

// Applies one event: opens, reopens or closes cycles, sets the sold flag and
// time, and puts the product at 1 or 0. `reason` (trimmed; the event's name
// when absent or blank) is kept on a cycle this opens; a write-off or a
// dismantling keeps it in one audit row, under `actor` ("system" when blank).
// "listed", "flagged" and "flag_cleared" change nothing.
Result<void> apply_phone_possession_event(db::Connection& connection, std::int64_t registration_id,
                                          PossessionEvent event, std::optional<std::string_view> reason,
                                          std::string_view actor = {});

// Puts the sold flag and the product count back in line with the cycles of
// one live registration; true when it wrote.
Result<bool> reconcile_registration_possession(db::Connection& connection, std::int64_t registration_id);

}  // namespace pos::phone
