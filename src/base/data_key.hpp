// The shop's data key: 32 random bytes kept in a file of the data folder,
// readable by the owner only, made the first time something needs it. Keys
// for single purposes are derived from it, so no purpose sees another's key.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace pos {

using DataKey = std::array<std::uint8_t, 32>;

inline constexpr const char* kDataKeyFileName = "data.key";

// Reads `data_dir`/data.key, or makes it (mode 0600) when it is missing. Two
// callers racing to make it end up with the same key. An empty folder path, a
// file of another size or an unreadable file fail.
Result<DataKey> load_or_create_data_key(const std::filesystem::path& data_dir);

// HKDF-SHA256 of the key without salt, expanded with `info` to 32 bytes.
DataKey derive_data_subkey(const DataKey& key, std::string_view info);

// HMAC-SHA256 of `message` under `key`, as 64 lower-case hexadecimal digits.
std::string hmac_sha256_hex(std::span<const std::uint8_t> key, std::string_view message);

}  // namespace pos
