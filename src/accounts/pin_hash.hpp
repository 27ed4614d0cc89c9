// Hashing of short secrets (PINs, authorization codes) as Argon2id PHC strings.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos::accounts {

// An Argon2id PHC string ("$argon2id$v=19$m=...,t=...,p=...$salt$hash") of
// the secret, with a fresh random salt.
Result<std::string> hash_secret_argon2id(std::string_view secret);

// True when the secret matches the PHC string (compared in constant time by
// the Argon2 library); a malformed string never matches.
bool verify_secret_argon2(std::string_view secret, const std::string& phc);

}  // namespace pos::accounts
