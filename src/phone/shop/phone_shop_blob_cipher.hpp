// The sealed form of a personal-data file: a 12-byte nonce, the AES-256-GCM
// ciphertext and the 16-byte tag, no header and no associated data, so a
// sealed file is always 28 bytes longer than its content.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_key.hpp"
#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

using BlobKey = std::array<std::uint8_t, 32>;

inline constexpr std::size_t kBlobNonceBytes = 12;
inline constexpr std::size_t kBlobTagBytes = 16;

// "encryption failed: …" when the cipher fails.
Result<std::string> seal_pii_blob(const BlobKey& key, std::string_view content);
// 11 bytes or fewer: "encrypted data too short"; a tag that does not match
// (wrong key, damaged or cut file): "decryption failed: …".
Result<std::string> open_pii_blob(const BlobKey& key, std::string_view sealed);

// The setting holding the context of the older machine-bound key; the
// settings command cannot write it, since a change would lock the older
// files away.
inline constexpr std::string_view kPiiKeyContextSetting = "pii_key_context";

// The key files are sealed with: derived from the shop's data key ("data.key"
// of the data folder, made at first need).
Result<BlobKey> load_blob_seal_key(const std::filesystem::path& data_dir);
// The key older releases sealed with, bound to this machine: SHA-256 of its
// fingerprint followed by the context setting (default context when unset).
BlobKey machine_bound_pii_key(db::Connection& connection);

// Opens with `primary`; when that fails, with the key `fallback` answers (asked
// for only then). The first failure is answered when neither key fits.
Result<std::string> open_pii_blob_with_fallback(const BlobKey& primary, std::string_view sealed,
                                                const std::function<Result<BlobKey>()>& fallback);

}  // namespace pos::phone
