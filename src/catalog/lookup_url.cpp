#include "catalog/lookup_url.hpp"

#include <memory>

#include <curl/curl.h>

#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // A dotted IPv4 address in 127.0.0.0/8; curl has normalised it already.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

struct ParsedUrl {
  std::string scheme;
  std::string host;
};

std::optional<ParsedUrl> parse_url(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url) return std::nullopt;
  const std::string owned(text);
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  return ParsedUrl{std::move(*scheme), std::move(*host)};
}

}  // namespace

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

bool is_loopback_url(std::string_view text) {
  const auto parsed = parse_url(text);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && is_loopback_host(parsed->host);
}

std::optional<std::string> accepted_base_url(std::string_view text) {
  std::string base(db::trim_unicode(text));
  while (base.ends_with('/')) base.pop_back();
  const bool https = base.starts_with("https://");
  if (!https && !base.starts_with("http://")) return std::nullopt;
  const auto parsed = parse_url(base);
  if (!parsed) return std::nullopt;
  if (!https && !is_loopback_host(parsed->host)) return std::nullopt;
  // The base is a prefix for paths: a query or fragment would swallow them.
  if (base.find_first_of("?#") != std::string::npos) return std::nullopt;
  return base;
}

}  // namespace pos::catalog
