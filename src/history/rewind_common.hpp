// Identifiers, digests, timestamps and refusal codes of the business event
// log, shared with the loyalty ledger and the purchase-order store.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "base/crypto_text.hpp"
#include "base/result.hpp"
#include "base/time_text.hpp"

namespace pos::history {

// A refusal of our own checks, carried the way the database layer carries a
// named code: the text is "Invalid parameter name: " followed by the code.
Error invalid_parameter(std::string_view code);
inline std::unexpected<Error> refuse(std::string_view code) {
  return std::unexpected<Error>(invalid_parameter(code));
}

// Failures that set one legacy record aside instead of ending its import: our
// own refusals and constraint violations. Anything else (disk, I/O, a busy or
// corrupt file) is the file's fault and ends the import.
bool is_record_failure(const Error& error);

// prefix-<Unix milliseconds>-<16 lowercase hex digits of 8 random bytes>,
// e.g. "rewind-event-1718000000000-0a1b2c3d4e5f6071".
std::string new_rewind_id(std::string_view prefix);

}  // namespace pos::history
