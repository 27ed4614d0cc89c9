// Identifiers, digests, timestamps and refusal codes of the business event
// log, shared with the loyalty ledger and the purchase-order store.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "base/result.hpp"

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

// SHA-256 of the text's bytes as 64 lowercase hexadecimal digits.
std::string sha256_bytes(std::string_view text);

// prefix-<Unix milliseconds>-<16 lowercase hex digits of 8 random bytes>,
// e.g. "rewind-event-1718000000000-0a1b2c3d4e5f6071".
std::string new_rewind_id(std::string_view prefix);

// RFC 3339 in UTC with the offset "+00:00" and the fraction of a second only
// as far as it holds digits: none, 3, 6 or 9 (2025-03-01T09:15:42.123456700+00:00).
std::string rfc3339_utc(std::chrono::system_clock::time_point time);
std::string rfc3339_utc_now();

}  // namespace pos::history
