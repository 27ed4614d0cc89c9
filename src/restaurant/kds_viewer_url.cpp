#include "restaurant/kds_viewer_url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

namespace pos::restaurant {
namespace {

constexpr std::string_view kKdsPort = "45458";

bool ascii_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool strip_suffix(std::string_view& text, std::string_view suffix) {
  if (!text.ends_with(suffix)) return false;
  text.remove_suffix(suffix.size());
  return true;
}

std::optional<std::string> system_host_name() {
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::nullopt;
  return std::string(buffer.data());
}

std::optional<std::string> system_first_ipv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(list, freeifaddrs);
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if ((ntohl(address->sin_addr.s_addr) >> 24) == 127) continue;
    std::array<char, INET_ADDRSTRLEN> text{};
    if (inet_ntop(AF_INET, &address->sin_addr, text.data(), text.size()) != nullptr) return std::string(text.data());
  }
  return std::nullopt;
}

std::mutex& lookup_mutex() {
  static std::mutex mutex;
  return mutex;
}
LanHostLookup& lookup_slot() {
  static LanHostLookup slot = system_lan_host_lookup();
  return slot;
}

}  // namespace

LanHostLookup system_lan_host_lookup() { return LanHostLookup{system_host_name, system_first_ipv4}; }

LanHostLookup lan_host_lookup() {
  std::lock_guard lock(lookup_mutex());
  return lookup_slot();
}

void set_lan_host_lookup(LanHostLookup lookup) {
  std::lock_guard lock(lookup_mutex());
  lookup_slot() = std::move(lookup);
}

std::optional<std::string> normalize_lan_host_name(std::string_view name) {
  const auto not_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; };
  const auto first = std::find_if(name.begin(), name.end(), not_space);
  const auto last = std::find_if(name.rbegin(), name.rend(), not_space).base();
  name = first < last ? std::string_view(first, last) : std::string_view();
  while (strip_suffix(name, ".local") || strip_suffix(name, ".LOCAL")) {
  }
  if (name.empty() || name.size() > 63) return std::nullopt;
  if (equals_ignoring_case(name, "localhost") || equals_ignoring_case(name, "unknown")) return std::nullopt;
  if (!ascii_alnum(name.front())) return std::nullopt;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return ascii_alnum(c) || c == '-'; })) return std::nullopt;
  if (std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  return std::string(name);
}

std::string lan_display_host(const LanHostLookup& lookup) {
  if (lookup.host_name)
    if (const auto name = lookup.host_name())
      if (auto host = normalize_lan_host_name(*name)) return *host;
  if (lookup.first_ipv4)
    if (auto address = lookup.first_ipv4()) return *address;
  return "127.0.0.1";
}

std::string kds_viewer_url(std::string_view host, std::string_view token) {
  std::string url = "http://";
  url += host;
  url += ':';
  url += kKdsPort;
  url += "/kds?token=";
  url += token;
  return url;
}

}  // namespace pos::restaurant
