// When a contract's `due_at` text falls due. The window writes it in several
// forms: an instant with "Z" or an offset, a local date and time without
// one, or a bare date, which is due at the end of that local day.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace pos::rentals {

// The first instant at which the contract counts as overdue (a bare date:
// the next local midnight; otherwise the moment just after the due time);
// none when the text is not one of the forms above.
std::optional<std::chrono::system_clock::time_point> overdue_from(std::string_view due_at);

}  // namespace pos::rentals
