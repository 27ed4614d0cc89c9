#include "shell/bridge_token.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace pos::shell {

std::string random_hex_token() {
  unsigned char bytes[32];
  // A token we cannot make randomly would open the bridge to guessing.
  if (RAND_bytes(bytes, sizeof bytes) != 1) std::abort();
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

bool tokens_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace pos::shell
