#include "phone/tools/tool_maps.hpp"

#include <charconv>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

template <class T, class Read, class Keep>
std::optional<T> first_from_maps(std::initializer_list<const TextMap*> maps,
                                 std::initializer_list<std::string_view> keys, Read read, Keep keep) {
  for (const auto* map : maps) {
    if (map == nullptr || map->empty()) continue;
    for (auto key : keys) {
      auto it = map->find(std::string(key));
      if (it == map->end()) continue;
      const auto value = db::trim_unicode(it->second);
      if (auto whole = read(value)) return whole;
      std::string kept;
      for (char c : value)
        if (keep(c)) kept += c;
      if (!kept.empty())
        if (auto part = read(kept)) return part;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string first_meaningful_value(const TextMap& map, std::initializer_list<std::string_view> keys) {
  for (auto key : keys) {
    auto it = map.find(std::string(key));
    if (it == map.end()) continue;
    const auto value = db::trim_unicode(it->second);
    const auto lower = db::ascii_lower(value);
    if (value.empty() || value == "0" || lower == "unknown" || lower == "null") continue;
    return std::string(value);
  }
  return {};
}

std::optional<double> first_number_from_maps(std::initializer_list<const TextMap*> maps,
                                             std::initializer_list<std::string_view> keys) {
  return first_from_maps<double>(maps, keys, read_decimal, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::optional<std::int32_t> first_integer_from_maps(std::initializer_list<const TextMap*> maps,
                                                    std::initializer_list<std::string_view> keys) {
  return first_from_maps<std::int32_t>(maps, keys, read_signed_decimal<std::int32_t>, [](char c) { return c >= '0' && c <= '9'; });
}

TriState parse_tri_state(const std::optional<std::string>& text) {
  if (!text) return TriState::Unknown;
  const auto value = db::ascii_lower(db::trim_unicode(*text));
  if (value == "1" || value == "true" || value == "yes") return TriState::True;
  if (value == "0" || value == "false" || value == "no") return TriState::False;
  return TriState::Unknown;
}

std::optional<std::string> map_value(const TextMap& map, std::string_view key) {
  auto it = map.find(std::string(key));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

json::Value text_map_value(const TextMap& map) {
  json::Object object;
  for (const auto& [key, value] : map) object.set(key, json::Value(value));
  return json::Value(std::move(object));
}

std::string capitalize_name(std::string_view text) {
  if (text.empty()) return {};
  const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  const auto first_end = unicode.moveIndex32(0, 1);
  icu::UnicodeString head(unicode, 0, first_end), tail(unicode, first_end);
  std::string result;
  head.toUpper(icu::Locale::getRoot()).toUTF8String(result);
  tail.toLower(icu::Locale::getRoot()).toUTF8String(result);
  return result;
}

}  // namespace pos::phone
