#include "catalogs/install_stamps.hpp"

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <openssl/sha.h>

namespace pos::catalogs {

std::string sha256_hex(std::string_view text) { return pos::sha256_hex(text); }

std::string format_installed_at(std::chrono::system_clock::time_point at) { return rfc3339_utc(at); }

}  // namespace pos::catalogs
