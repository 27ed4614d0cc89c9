// Standard Base64 (RFC 4648, section 4). Encoding pads with "="; decoding is
// strict: the "+/" alphabet, canonical "=" padding to a multiple of four
// characters, no white space and no stray bits in the last character.
// Anything else is refused with a short description of the first fault, so
// that data which would decode differently elsewhere never reaches a file.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos {

std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode_strict(std::string_view text);

}  // namespace pos
