#include "history/rewind_common.hpp"

#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"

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
  return pos::lower_hex(std::span<const std::uint8_t>(bytes, size));
}

}  // namespace

Error invalid_parameter(std::string_view code) { return db::invalid_parameter_error(code); }

bool is_record_failure(const Error& error) { return db::is_record_failure(error); }

std::string sha256_bytes(std::string_view text) { return pos::sha256_hex(text); }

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
