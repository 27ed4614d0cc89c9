#include "commercial/commercial_ids.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "base/crypto_text.hpp"

namespace pos::commercial {
namespace {

std::string epoch_ms(TimePoint now) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

std::string local_format(TimePoint now, const char* pattern) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::array<char, 32> out{};
  const auto n = std::strftime(out.data(), out.size(), pattern, &local);
  return std::string(out.data(), n);
}

}  // namespace

std::string new_document_public_id(TimePoint now) {
  std::array<std::uint8_t, 8> bytes{};
  random_bytes(bytes);
  return "cdoc_" + epoch_ms(now) + "_" + lower_hex(bytes);
}

std::string new_setup_public_id(std::string_view prefix, TimePoint now) {
  std::array<std::uint8_t, 4> bytes{};
  random_bytes(bytes);
  const std::uint32_t value = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                              (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  return std::string(prefix) + epoch_ms(now) + "_" + std::to_string(value);
}

std::string local_year(TimePoint now) { return local_format(now, "%Y"); }
std::string local_date(TimePoint now) { return local_format(now, "%Y-%m-%d"); }

}  // namespace pos::commercial
