// The strict decimal readers of the bot's cursor, command arguments and
// button data: an optional sign, then digits only, nothing else (no blanks).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pos::notifications {

// "+" or "-" allowed; none when empty, not digits or out of range.
std::optional<std::int64_t> read_signed64(std::string_view text);
std::optional<std::int32_t> read_signed32(std::string_view text);
// "+" allowed, never "-".
std::optional<std::uint64_t> read_unsigned64(std::string_view text);

}  // namespace pos::notifications
