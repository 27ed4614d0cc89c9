// The fingerprint of a write request: SHA-256 of the compact JSON text of the
// whole input as received, keys sorted at every depth. Two requests share a
// fingerprint exactly when every field is equal character for character
// (the idempotency key included, untrimmed).
#pragma once

#include <string>

#include "json/json.hpp"
#include "json/value.hpp"

namespace pos::education {

// 64 lower-case hex digits.
std::string hash_request_json(const json::Value& value);

// The fingerprint of a declared input record: its value tree has every field
// (none as null, nested records as objects, lists as arrays).
template <class T>
std::string request_hash(const T& input) {
  return hash_request_json(json::to_value(input));
}

}  // namespace pos::education
