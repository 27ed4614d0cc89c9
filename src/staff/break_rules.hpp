// The rules a shift's breaks must pass before they are stored: readable
// entries, each inside the shift and of positive length, and no two
// overlapping by a second or more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "staff/break_entry.hpp"
#include "staff/rfc3339.hpp"

namespace pos::staff {

// The first rule a breaks text breaks; text() is the message the audit keeps.
struct BreakValidationError {
  enum class Kind { MalformedJson, InvalidTimestamp, EndNotAfterStart, StartBeforeClockIn, EndAfterWindowEnd, Overlap };
  Kind kind = Kind::MalformedJson;
  std::string detail;        // the JSON reader's message, or the field name "start"/"end"
  std::size_t index = 0;     // the break, from 0 in array order
  std::size_t other = 0;     // the later break of an overlap
  std::int64_t seconds = 0;  // whole seconds of an overlap

  std::string text() const;
  friend bool operator==(const BreakValidationError&, const BreakValidationError&) = default;
};

using BreakCheck = std::expected<std::vector<BreakEntry>, BreakValidationError>;

// The rules over the window [clock_in, window_end]; the accepted entries.
BreakCheck check_shift_breaks(std::string_view breaks_json, Instant clock_in, Instant window_end);

// Summed length of accepted breaks, in hours.
double break_hours_of(const std::vector<BreakEntry>& breaks);

}  // namespace pos::staff
