// The address of the kitchen display page for the shop's kitchen screens:
// "http://" + the host this computer is reached under on the local network +
// ":45458/kds?token=" + the kitchen display token. Only the address is made;
// whether the kitchen display server runs is not checked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pos::restaurant {

// Where the host comes from: the computer's host name, else its first
// local IPv4 address as dotted text. Each answers none when it cannot tell.
struct LanHostLookup {
  std::function<std::optional<std::string>()> host_name;
  std::function<std::optional<std::string>()> first_ipv4;
};

// gethostname and getifaddrs (loopback addresses skipped).
LanHostLookup system_lan_host_lookup();

// The lookup the command uses: the system's unless replaced (tests stub it).
LanHostLookup lan_host_lookup();
void set_lan_host_lookup(LanHostLookup lookup);

// A host name fit for a page address: white space trimmed, trailing ".local"
// and ".LOCAL" removed; none when empty, longer than 63 characters,
// "localhost" or "unknown" in any case, not starting with a letter or digit,
// holding anything but letters, digits and '-', or made of digits only.
std::optional<std::string> normalize_lan_host_name(std::string_view name);

// The usable host name, else the first IPv4 address, else "127.0.0.1".
std::string lan_display_host(const LanHostLookup& lookup);

std::string kds_viewer_url(std::string_view host, std::string_view token);

}  // namespace pos::restaurant
