#include "history/rewind_common.hpp"

#include "base/time_text.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace pos::history {

namespace {

std::string lower_hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

}  // namespace

Error invalid_parameter(std::string_view code) {
  return Error("Invalid parameter name: " + std::string(code), ErrorKind::InvalidInput);
}

bool is_record_failure(const Error& error) {
  return error.kind == ErrorKind::InvalidInput || error.kind == ErrorKind::Conflict;
}

std::string sha256_bytes(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // EVP_Digest only fails when the library cannot allocate; nothing sensible
  // can continue then.
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 digest failed");
  return lower_hex(digest.data(), length);
}

std::string new_rewind_id(std::string_view prefix) {
  std::array<unsigned char, 8> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
    // The system generator is unavailable; identifiers need only be unique.
    std::random_device device;
    for (auto& byte : random) byte = static_cast<unsigned char>(device());
  }
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  std::string id(prefix);
  id += '-';
  id += std::to_string(millis);
  id += '-';
  id += lower_hex(random.data(), random.size());
  return id;
}

std::string rfc3339_utc(std::chrono::system_clock::time_point time) { return pos::rfc3339_utc(time); }

std::string rfc3339_utc_now() { return rfc3339_utc(std::chrono::system_clock::now()); }

}  // namespace pos::history
