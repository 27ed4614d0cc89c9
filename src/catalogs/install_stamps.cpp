#include "catalogs/install_stamps.hpp"

#include "base/time_text.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <openssl/sha.h>

namespace pos::catalogs {

std::string sha256_hex(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * SHA256_DIGEST_LENGTH);
  for (unsigned char byte : digest) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

std::string format_installed_at(std::chrono::system_clock::time_point at) { return rfc3339_utc(at); }

}  // namespace pos::catalogs
