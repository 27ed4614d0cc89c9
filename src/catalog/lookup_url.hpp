// Building and checking the addresses of the barcode lookup's requests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos::catalog {

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX, so the text stays one path
// segment or one query value whatever it holds.
std::string percent_encode(std::string_view text);

// A configured base address of an outside service, without a trailing "/":
// https to any host, or http to this machine only (localhost, 127.0.0.0/8,
// [::1]). None for anything else.
std::optional<std::string> accepted_base_url(std::string_view text);

// True when the address names this machine (http or https).
bool is_loopback_url(std::string_view url);

}  // namespace pos::catalog
