// The ranked owner alert, as the morning brief receives it.
#pragma once

#include <cstdint>
#include <string>

#include "json/record.hpp"

namespace pos::staff {

struct RankedAlert {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string user_name;  // "Unknown" when the user row or its name is missing
  std::string signal_type;
  std::string severity;
  std::string created_at;  // as stored: "YYYY-MM-DD HH:MM:SS", UTC
  double priority = 0;
  std::string rationale;
};

POS_RECORD(RankedAlert, "RankedAlert",
           field("id", &RankedAlert::id, required),
           field("user_id", &RankedAlert::user_id, required),
           field("user_name", &RankedAlert::user_name, required),
           field("signal_type", &RankedAlert::signal_type, required),
           field("severity", &RankedAlert::severity, required),
           field("created_at", &RankedAlert::created_at, required),
           field("priority", &RankedAlert::priority, required),
           field("rationale", &RankedAlert::rationale, required));

}  // namespace pos::staff
