#include "catalog/barcode_lookup_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

#include <curl/curl.h>

namespace pos::catalog {
namespace {

bool is_public_ipv4(std::uint32_t a) {
  struct Range {
    std::uint32_t base;
    int bits;
  };
  // Not reachable on, or not meant for, the public internet.
  static constexpr std::array<Range, 14> kRefused = {{
      {0x00000000, 8},   // "this" network
      {0x0A000000, 8},   // private
      {0x64400000, 10},  // shared address space (carrier NAT)
      {0x7F000000, 8},   // loopback
      {0xA9FE0000, 16},  // link-local
      {0xAC100000, 12},  // private
      {0xC0000000, 24},  // protocol assignments
      {0xC0000200, 24},  // documentation
      {0xC0A80000, 16},  // private
      {0xC6120000, 15},  // benchmarking
      {0xC6336400, 24},  // documentation
      {0xCB007100, 24},  // documentation
      {0xE0000000, 4},   // multicast
      {0xF0000000, 4},   // reserved, broadcast
  }};
  return std::none_of(kRefused.begin(), kRefused.end(), [a](const Range& r) {
    const std::uint32_t mask = r.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - r.bits);
    return (a & mask) == r.base;
  });
}

std::uint32_t ipv4_at(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

bool is_public_ipv6(const std::uint8_t* b) {
  static constexpr std::array<std::uint8_t, 12> kMapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr std::array<std::uint8_t, 12> kNat64 = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
  if (std::equal(kMapped.begin(), kMapped.end(), b) || std::equal(kNat64.begin(), kNat64.end(), b))
    return is_public_ipv4(ipv4_at(b + 12));
  if (std::all_of(b, b + 12, [](std::uint8_t x) { return x == 0; })) return false;  // ::, ::1, ::/96
  if ((b[0] & 0xFE) == 0xFC) return false;                                   // unique local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;                   // link-local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return false;                   // site-local
  if (b[0] == 0xFF) return false;                                            // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return false;  // documentation
  return true;
}

bool is_loopback_address(const sockaddr& peer) {
  if (peer.sa_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(peer);
    return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.sa_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
    if (IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr) && in6.sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// One request in flight and what has come back of it so far.
struct Transfer {
  HttpRequest request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool in_multi = false;
  bool active = false;
  LookupClock::time_point started;
  std::optional<LookupClock::time_point> head_at;
  // Of the response being read (a redirect's head is read and dropped).
  std::optional<std::uint64_t> content_length;
  std::optional<std::string> content_type;
  bool has_location = false;
  long status = 0;
  std::string body;
  bool refused = false;
  std::optional<CURLcode> result;

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }

  LookupClock::time_point expires_at() const {
    auto at = head_at ? *head_at + request.body_limit : started + request.head_limit;
    if (request.give_up_at) at = std::min(at, *request.give_up_at);
    return at;
  }
};

bool is_followed_redirect(long code, bool has_location) {
  return has_location && code >= 300 && code < 400 && code != 304;
}

std::size_t on_header(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto& t = *static_cast<Transfer*>(data);
  const std::size_t length = size * count;
  const std::string_view line(buffer, length);
  if (line.starts_with("HTTP/")) {
    t.content_length.reset();
    t.content_type.reset();
    t.has_location = false;
    return length;
  }
  if (trim_blanks(line).empty()) {  // the end of one response head
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || is_followed_redirect(code, t.has_location)) return length;
    t.head_at = LookupClock::now();
    t.status = code;
    if (code > 299 || (t.content_length && *t.content_length > t.request.max_body_bytes)) {
      t.refused = true;
      return 0;
    }
    return length;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  const auto name = trim_blanks(line.substr(0, colon));
  const auto value = trim_blanks(line.substr(colon + 1));
  if (equals_ignoring_case(name, "Content-Length")) {
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) t.content_length = parsed;
  } else if (equals_ignoring_case(name, "Content-Type")) {
    t.content_type = std::string(value);
  } else if (equals_ignoring_case(name, "Location")) {
    t.has_location = true;
  }
  return length;
}

std::size_t on_body(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto& t = *static_cast<Transfer*>(data);
  const std::size_t length = size * count;
  if (t.body.size() + length > t.request.max_body_bytes) {
    t.refused = true;
    return 0;
  }
  t.body.append(buffer, length);
  return length;
}

// Every connection, the first and each redirect's, is checked against the
// address actually dialled, so a host name that resolves to a private
// address is refused as surely as a literal one.
curl_socket_t on_open_socket(void* data, curlsocktype purpose, curl_sockaddr* address) {
  auto& t = *static_cast<Transfer*>(data);
  if (purpose == CURLSOCKTYPE_IPCXN && t.request.address_policy &&
      !t.request.address_policy(reinterpret_cast<const sockaddr&>(address->addr)))
    return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

bool prepare(Transfer& t, const BarcodeLookupClient::Settings& settings) {
  t.easy = curl_easy_init();
  if (t.easy == nullptr) return false;
  CURL* e = t.easy;
  if (curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str()) != CURLE_OK) return false;
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (settings.user_agent) curl_easy_setopt(e, CURLOPT_USERAGENT, settings.user_agent->c_str());
  if (settings.connect_timeout)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout->count()));
  if (settings.request_timeout)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.request_timeout->count()));
  for (const auto& header : t.request.headers) {
    auto* appended = curl_slist_append(t.headers, header.c_str());
    if (appended == nullptr) return false;
    t.headers = appended;
  }
  if (t.headers != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  return true;
}

// Owns the multi handle; takes every transfer out of it before either goes.
struct MultiRun {
  CURLM* multi = curl_multi_init();
  std::vector<std::unique_ptr<Transfer>> transfers;

  ~MultiRun() {
    for (auto& t : transfers)
      if (t->in_multi) curl_multi_remove_handle(multi, t->easy);
    transfers.clear();
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  void stop(Transfer& t) {
    if (t.in_multi) curl_multi_remove_handle(multi, t.easy);
    t.in_multi = false;
    t.active = false;
  }
};

}  // namespace

bool is_public_address(const sockaddr& peer) {
  if (peer.sa_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(peer);
    return is_public_ipv4(ntohl(in.sin_addr.s_addr));
  }
  if (peer.sa_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
    return is_public_ipv6(in6.sin6_addr.s6_addr);
  }
  return false;
}

AddressPolicy public_addresses_only() {
  return [](const sockaddr& peer) { return is_public_address(peer); };
}

AddressPolicy public_or_loopback_addresses() {
  return [](const sockaddr& peer) { return is_public_address(peer) || is_loopback_address(peer); };
}

std::optional<HttpReply> BarcodeLookupClient::fetch(HttpRequest request) const {
  std::vector<HttpRequest> one;
  one.push_back(std::move(request));
  return std::move(fetch_all(std::move(one)).front());
}

std::vector<std::optional<HttpReply>> BarcodeLookupClient::fetch_all(std::vector<HttpRequest> requests) const {
  std::vector<std::optional<HttpReply>> replies(requests.size());
  MultiRun run;
  if (run.multi == nullptr) return replies;
  const auto started = LookupClock::now();
  for (auto& request : requests) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->started = started;
    if (prepare(*t, settings_) && curl_multi_add_handle(run.multi, t->easy) == CURLM_OK) {
      t->in_multi = true;
      t->active = true;
    }
    run.transfers.push_back(std::move(t));
  }

  const auto any_active = [&] {
    return std::any_of(run.transfers.begin(), run.transfers.end(), [](const auto& t) { return t->active; });
  };
  while (any_active()) {
    int running = 0;
    if (curl_multi_perform(run.multi, &running) != CURLM_OK) break;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(run.multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
      if (t == nullptr) continue;
      t->result = message->data.result;
      run.stop(*t);
    }
    const auto now = LookupClock::now();
    auto next = now + std::chrono::milliseconds(100);
    for (auto& t : run.transfers) {
      if (!t->active) continue;
      const auto expires = t->expires_at();
      if (now >= expires) run.stop(*t);
      else next = std::min(next, expires);
    }
    if (!any_active()) break;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    curl_multi_poll(run.multi, nullptr, 0, static_cast<int>(wait), nullptr);
  }

  for (std::size_t i = 0; i < run.transfers.size(); ++i) {
    auto& t = *run.transfers[i];
    if (t.result != CURLE_OK || t.refused || !t.head_at || t.status < 200 || t.status > 299) continue;
    replies[i] = HttpReply{t.status, t.content_length, std::move(t.content_type), std::move(t.body)};
  }
  return replies;
}

const BarcodeLookupClient& barcode_lookup_client() {
  static const BarcodeLookupClient client = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    BarcodeLookupClient::Settings wanted{kBarcodeLookupUserAgent, std::chrono::milliseconds(3000),
                                         std::chrono::milliseconds(5000)};
    // A libcurl that refuses these settings still gives a working client,
    // with its own defaults.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> probe(curl_easy_init(), curl_easy_cleanup);
    const bool usable = probe != nullptr &&
                        curl_easy_setopt(probe.get(), CURLOPT_USERAGENT, kBarcodeLookupUserAgent) == CURLE_OK &&
                        curl_easy_setopt(probe.get(), CURLOPT_CONNECTTIMEOUT_MS, 3000L) == CURLE_OK &&
                        curl_easy_setopt(probe.get(), CURLOPT_TIMEOUT_MS, 5000L) == CURLE_OK &&
                        curl_easy_setopt(probe.get(), CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    return BarcodeLookupClient(usable ? wanted : BarcodeLookupClient::Settings{});
  }();
  return client;
}

}  // namespace pos::catalog
