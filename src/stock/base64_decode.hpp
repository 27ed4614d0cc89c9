// Strict Base64 decoding, shared with the rest of the program.
#pragma once

#include "base/base64.hpp"

namespace pos::stock {

using pos::base64_decode_strict;

}  // namespace pos::stock
