// One break of a worked shift. A shift's `breaks_json` holds a JSON array of
// these as text; the core reads it only to check it and to measure it.
#pragma once

#include <optional>
#include <string>

#include "json/record.hpp"

namespace pos::staff {

struct BreakEntry {
  std::string start;
  std::string end;
  // The user interface's own reckoning; never read, checked or recomputed.
  std::optional<double> duration_minutes;
};

POS_RECORD(BreakEntry, "BreakEntry",
           field("start", &BreakEntry::start, required),
           field("end", &BreakEntry::end, required),
           field("duration_minutes", &BreakEntry::duration_minutes, default_value));

}  // namespace pos::staff
