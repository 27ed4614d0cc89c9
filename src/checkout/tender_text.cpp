#include "checkout/tender_text.hpp"

#include <fmt/format.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/value_helpers.hpp"

namespace pos::checkout {

std::string normalize_payment_method(std::string_view method) {
  const auto trimmed = db::trim_unicode(method);
  auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())));
  std::string out;
  text.toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::string cents_text(std::int64_t cents) {
  // Integer arithmetic: a double would round the largest amounts.
  const bool negative = cents < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  return fmt::format("{}{}.{:02}", negative ? "-" : "", magnitude / 100, magnitude % 100);
}

}  // namespace pos::checkout
