#include "purchasing/po_ids.hpp"

#include <array>
#include <cstdint>

#include "base/crypto_text.hpp"

namespace pos::purchasing {

std::string new_po_prefixed_id(std::string_view prefix, std::chrono::system_clock::time_point now) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::array<std::uint8_t, 10> random{};
  pos::random_bytes(random);
  return std::string(prefix) + "-" + std::to_string(millis) + "-" + pos::lower_hex(random);
}

std::string new_po_prefixed_id(std::string_view prefix) {
  return new_po_prefixed_id(prefix, std::chrono::system_clock::now());
}

}  // namespace pos::purchasing
