#include "education/fingerprint.hpp"

#include "base/crypto_text.hpp"

namespace pos::education {

std::string hash_request_json(const json::Value& value) { return sha256_hex(json::to_text(value)); }

}  // namespace pos::education
