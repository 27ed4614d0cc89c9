#include "staff/behavior_signal.hpp"

#include <fmt/format.h>

namespace pos::staff {

std::optional<SignalKind> find_signal_kind(std::string_view name) {
  for (const auto& kind : kSignalCatalog)
    if (kind.name == name) return kind;
  return std::nullopt;
}

std::string unknown_signal_type_text(std::string_view name) { return fmt::format("Unknown signal_type '{}'", name); }

}  // namespace pos::staff
