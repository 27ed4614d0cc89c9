// The catalogue of the eleven behaviour signal kinds (the fired signal is
// `BehaviorSignal` of the performance records).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "staff/performance_records.hpp"

namespace pos::staff {

struct SignalKind {
  std::string_view name;
  std::int64_t polarity;
  std::int64_t weight;
};

// In catalogue order: the order detectors run and the catalogue lists.
inline constexpr std::array<SignalKind, 11> kSignalCatalog{{
    {"void_rate_high", -1, 3},
    {"refund_rate_high", -1, 3},
    {"large_discount_applied", -1, 2},
    {"late_streak_3", -1, 2},
    {"no_show", -1, 4},
    {"overtime_streak", 0, 1},
    {"attendance_perfect", 1, 2},
    {"target_met", 1, 2},
    {"top_seller", 1, 3},
    {"role_standout", 1, 3},
    {"improving", 1, 2},
}};

// The kind of that exact name (case counts), or none.
std::optional<SignalKind> find_signal_kind(std::string_view name);

// "Unknown signal_type '{name}'" unless `name` is one of the eleven kinds.
std::string unknown_signal_type_text(std::string_view name);

}  // namespace pos::staff
