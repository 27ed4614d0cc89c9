#include "commercial/export_field.hpp"

#include <cstdio>

#include "db/value_helpers.hpp"

namespace pos::commercial {

std::string clean_export_field(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return std::string(db::trim_unicode(out));
}

std::string export_amount(std::int64_t cents) {
  // Through unsigned so the most negative figure has a magnitude too.
  const std::uint64_t magnitude = cents < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(cents)
                                            : static_cast<std::uint64_t>(cents);
  char out[48];
  std::snprintf(out, sizeof out, "%s%llu,%02llu", cents < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
  return out;
}

}  // namespace pos::commercial
