#include "notifications/bot_update_numbers.hpp"

#include <charconv>
#include <limits>

namespace pos::notifications {
namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

template <class T>
std::optional<T> parse_digits(std::string_view digits, bool negative) {
  if (!all_digits(digits)) return std::nullopt;
  // Read the magnitude unsigned so the most negative value stays in range.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) {
    if constexpr (std::numeric_limits<T>::is_signed) {
      const auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
      if (magnitude > limit) return std::nullopt;
      if (magnitude == limit) return std::numeric_limits<T>::min();
      return static_cast<T>(-static_cast<std::int64_t>(magnitude));
    } else {
      return std::nullopt;
    }
  }
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(magnitude);
}

template <class T>
std::optional<T> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  return parse_digits<T>(text, negative);
}

}  // namespace

std::optional<std::int64_t> read_signed64(std::string_view text) { return parse_signed<std::int64_t>(text); }
std::optional<std::int32_t> read_signed32(std::string_view text) { return parse_signed<std::int32_t>(text); }

std::optional<std::uint64_t> read_unsigned64(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return parse_digits<std::uint64_t>(text, false);
}

}  // namespace pos::notifications
