#include "app/small_operations.hpp"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace pos::app {

namespace {

constexpr std::array<std::string_view, 12> kComponentSerialKeys = {
    "LCDSerialNumber",
    "ScreenSerialNumber",
    "DisplaySerialNumber",
    "RawPanelSerialNumber",
    "ArcModuleSerialNumber",
    "CoverglassSerialNumber",
    "RearCameraSerialNumber",
    "FrontCameraSerialNumber",
    "RearFacingCameraModuleSerialNumber",
    "FrontFacingCameraModuleSerialNumber",
    "RearFacingTelephotoCameraModuleSerialNumber",
    "RearFacingSuperWideCameraModuleSerialNumber",
};

// The code point that starts at `at`, and the offset after it. A malformed
// sequence reads as a negative value, which is never white space.
std::pair<UChar32, std::size_t> next_code_point(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto offset = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_NEXT(bytes, offset, length, c);
  return {c, static_cast<std::size_t>(offset)};
}

std::pair<UChar32, std::size_t> previous_code_point(std::string_view text, std::size_t end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto offset = static_cast<std::int32_t>(end);
  UChar32 c = 0;
  U8_PREV(bytes, 0, offset, c);
  return {c, static_cast<std::size_t>(offset)};
}

bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto [c, after] = next_code_point(text, begin);
    if (!is_white_space(c)) break;
    begin = after;
  }
  std::size_t end = text.size();
  while (end > begin) {
    auto [c, before] = previous_code_point(text, end);
    if (!is_white_space(c)) break;
    end = before;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

std::map<std::int64_t, std::string> user_names_by_id(std::span<const accounts::User> users) {
  std::map<std::int64_t, std::string> names;
  for (const auto& user : users) {
    if (user.id) names.insert_or_assign(*user.id, user.name);
  }
  return names;
}

std::span<const std::string_view> component_serial_keys() { return kComponentSerialKeys; }

std::map<std::string, std::string> keep_component_serials(const std::map<std::string, std::string>& answer) {
  std::map<std::string, std::string> kept;
  for (const auto& [key, value] : answer) {
    const bool serial_key = std::ranges::find(kComponentSerialKeys, std::string_view(key)) != kComponentSerialKeys.end();
    if (serial_key && !is_blank(value)) kept.emplace(key, value);
  }
  return kept;
}

std::map<std::string, std::string> keep_requested_keys(const std::map<std::string, std::string>& answer,
                                                       std::span<const std::string> requested) {
  std::map<std::string, std::string> kept;
  for (const auto& [key, value] : answer) {
    if (std::ranges::find(requested, key) != requested.end() && !is_blank(value)) kept.emplace(key, value);
  }
  return kept;
}

std::vector<std::string> nonblank_lines(std::string_view output, std::size_t skip) {
  std::vector<std::string> lines;
  std::size_t index = 0;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (index++ < skip) continue;
    line = trim_unicode_space(line);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t at = 0;
  for (std::size_t count = 0; count < max_chars && at < text.size(); ++count) at = next_code_point(text, at).second;
  return text.substr(0, at);
}

std::vector<std::string> clip_capture_labels(std::span<const std::string> labels) {
  std::vector<std::string> clipped;
  for (const auto& label : labels.first(std::min(labels.size(), kMaxCaptureLabels))) {
    clipped.emplace_back(first_chars(label, kMaxCaptureLabelChars));
  }
  return clipped;
}

}  // namespace pos::app
