// Digests, random tokens and secret comparison as texts: one implementation
// for every module that hashes, mints an id or checks a token.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pos {

// Two lower-case hexadecimal digits a byte, high half first.
std::string lower_hex(std::span<const std::uint8_t> bytes);

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// SHA-256 as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// Fills the buffer from the system's strong random source. A system without
// one cannot keep tokens or salts unguessable, so the program stops.
void random_bytes(std::span<std::uint8_t> out);
// `byte_count` random bytes as lower-case hex (64 characters by default).
std::string random_hex_token(std::size_t byte_count = 32);

// Equality whose running time does not depend on where the texts differ
// (the length is not hidden). Two empty texts are equal.
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace pos
