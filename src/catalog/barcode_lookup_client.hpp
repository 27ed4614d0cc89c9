// The one HTTP client of the barcode lookup: the product-data sources and the
// photo downloads share its settings (user agent, 3 s to connect, 5 s for a
// whole request, redirects followed). Every request also carries limits of
// its own: a wait for the reply head, a wait for the body counted from the
// head, a body size cap, an optional moment at which its caller gives up, and
// the peer addresses it may connect to, checked on every connection (so on
// every redirect hop) against the address actually dialled.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sockaddr;

namespace pos::catalog {

using LookupClock = std::chrono::steady_clock;

// Decides whether a connection to a peer address may be made.
using AddressPolicy = std::function<bool(const sockaddr& peer)>;

// True for addresses of the public internet: false for loopback, private,
// shared (carrier NAT), link-local, unspecified, multicast and reserved
// ranges of IPv4 and IPv6 (IPv4-mapped IPv6 judged as the IPv4 address).
bool is_public_address(const sockaddr& peer);
// Public addresses only: the rule for every address taken from a reply.
AddressPolicy public_addresses_only();
// Public addresses and loopback: for a service whose configured base address
// is on this machine.
AddressPolicy public_or_loopback_addresses();

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::chrono::milliseconds head_limit{5000};
  std::chrono::milliseconds body_limit{5000};
  // A stated Content-Length above this ends the request at the head; a body
  // that grows past it ends it while reading.
  std::size_t max_body_bytes = 4 * 1024 * 1024;
  std::optional<LookupClock::time_point> give_up_at;
  AddressPolicy address_policy = public_addresses_only();
};

// A final reply with a status from 200 to 299 and its whole body.
struct HttpReply {
  long status = 0;
  std::optional<std::uint64_t> content_length;
  // The raw Content-Type value, outer blanks removed.
  std::optional<std::string> content_type;
  std::string body;
};

class BarcodeLookupClient {
 public:
  struct Settings {
    std::optional<std::string> user_agent;
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::optional<std::chrono::milliseconds> request_timeout;
  };

  explicit BarcodeLookupClient(Settings settings) : settings_(std::move(settings)) {}

  // None for any failure: no connection, a refused address, TLS, a status
  // outside 200..299 (its body is not read), a limit run out, a body too big.
  std::optional<HttpReply> fetch(HttpRequest request) const;
  // The requests at the same time; one outcome per request, in order, once
  // all have finished.
  std::vector<std::optional<HttpReply>> fetch_all(std::vector<HttpRequest> requests) const;

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

inline constexpr const char* kBarcodeLookupUserAgent =
    "BrantelPOS/2.0 (barcode-catalog; https://brantel.invalid/barcode-catalog)";

// The process-wide client, built on first use (safe for concurrent first
// callers) and shared without further locking.
const BarcodeLookupClient& barcode_lookup_client();

}  // namespace pos::catalog
