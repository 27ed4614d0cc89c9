// The per-run token of the command bridge: 32 random bytes in lower-case
// hexadecimal, compared in constant time so that the time of a refusal says
// nothing about how much of a guess was right.
#pragma once

#include <string>
#include <string_view>

namespace pos::shell {

std::string random_hex_token();
bool tokens_equal(std::string_view a, std::string_view b);

}  // namespace pos::shell
