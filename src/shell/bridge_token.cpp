#include "shell/bridge_token.hpp"

#include "base/crypto_text.hpp"

namespace pos::shell {

std::string random_hex_token() { return pos::random_hex_token(); }

// An empty token never opens the bridge.
bool tokens_equal(std::string_view a, std::string_view b) { return !a.empty() && pos::constant_time_equal(a, b); }

}  // namespace pos::shell
