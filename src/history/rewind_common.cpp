#include "history/rewind_common.hpp"

#include "base/crypto_text.hpp"
#include "db/db_error.hpp"

#include <array>
#include <cstdint>

namespace pos::history {

Error invalid_parameter(std::string_view code) { return db::invalid_parameter_error(code); }

bool is_record_failure(const Error& error) { return db::is_record_failure(error); }

std::string new_rewind_id(std::string_view prefix) {
  std::array<std::uint8_t, 8> random{};
  random_bytes(random);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  std::string id(prefix);
  id += '-';
  id += std::to_string(millis);
  id += '-';
  id += lower_hex(random);
  return id;
}

}  // namespace pos::history
