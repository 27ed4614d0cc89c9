// Small list and map operations that features call in the middle of their
// work. None keeps state; each returns a new value built from what it is
// handed, so each can be checked on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "accounts/records.hpp"
#include "json/json.hpp"

namespace pos::app {

// Text with Unicode white space (the White_Space property, not only ASCII)
// removed at both ends.
std::string_view trim_unicode_space(std::string_view text);
bool is_blank(std::string_view text);

// User id -> user name, for every account that has an id.
std::map<std::int64_t, std::string> user_names_by_id(std::span<const accounts::User> users);

// The iPhone keys that name a component's serial number.
std::span<const std::string_view> component_serial_keys();

// The entries of an iPhone's answer whose key is a component serial key
// (exact, case included) and whose value is not blank; values unchanged.
std::map<std::string, std::string> keep_component_serials(const std::map<std::string, std::string>& answer);

// The entries whose key is one of `requested` and whose value is not blank.
std::map<std::string, std::string> keep_requested_keys(const std::map<std::string, std::string>& answer,
                                                       std::span<const std::string> requested);

// A tool's output as its lines (a line ends at a line feed; a carriage return
// before it is dropped), the first `skip` lines left out whatever they hold,
// the rest trimmed, empty ones dropped, order kept.
std::vector<std::string> nonblank_lines(std::string_view output, std::size_t skip = 0);

// The capture labels a signing session keeps: the first 6, each cut to its
// first 80 characters (characters, so no letter is cut in half).
inline constexpr std::size_t kMaxCaptureLabels = 6;
inline constexpr std::size_t kMaxCaptureLabelChars = 80;
std::vector<std::string> clip_capture_labels(std::span<const std::string> labels);

// The first `max_chars` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t max_chars);

// A terminal connected to the terminal API server, as its list answers it.
struct ConnectedTerminal {
  std::string name;
  std::string ip;
  std::string connected_at;
  std::string last_seen;

  friend bool operator==(const ConnectedTerminal&, const ConnectedTerminal&) = default;
};
POS_RECORD(ConnectedTerminal, "ConnectedTerminal",
           field("name", &ConnectedTerminal::name, required),
           field("ip", &ConnectedTerminal::ip, required),
           field("connected_at", &ConnectedTerminal::connected_at, required),
           field("last_seen", &ConnectedTerminal::last_seen, required));

// One copied entry per registered terminal, in the registry's own order. The
// registry holds terminals, or (key, terminal) pairs when it is keyed.
template <std::ranges::input_range Registry>
std::vector<ConnectedTerminal> connected_terminal_list(const Registry& registry) {
  std::vector<ConnectedTerminal> list;
  for (const auto& entry : registry) {
    if constexpr (requires { entry.second; }) {
      list.push_back(ConnectedTerminal(entry.second));
    } else {
      list.push_back(ConnectedTerminal(entry));
    }
  }
  return list;
}

}  // namespace pos::app
