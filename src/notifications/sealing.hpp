// Sealing of stored secrets (bot tokens and the like). Sealed text: base64 of
// version byte 1, a 12-byte nonce, and the AES-256-GCM ciphertext with its
// 16-byte tag. The key is HKDF-SHA256 of the shop's data key with the salt of
// the setting "notif_token_salt_b64"; texts sealed under the older key (Argon2id
// over the machine fingerprint and the same salt) still unseal.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::notifications {

using CipherKey = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kTokenSaltSetting = "notif_token_salt_b64";

// The keys of one salt: `key` seals and unseals; `legacy`, when known, is
// tried when `key` does not open a text.
struct SealingKey {
  CipherKey key{};
  std::optional<CipherKey> legacy;
};

// Argon2id (19456 KiB, 2 passes, 1 lane) over the fingerprint text with the
// decoded salt. Fails "invalid notif salt: ..." or "argon2 derive: ...".
Result<CipherKey> derive_token_cipher_key(std::string_view salt_b64, std::string_view fingerprint);
// HKDF-SHA256 of the data key with the decoded salt.
Result<CipherKey> derive_data_sealing_key(const std::array<std::uint8_t, 32>& data_key, std::string_view salt_b64);

// Reads (or creates) the salt, loads the data key of `data_dir`, and derives
// both keys, once per salt and process. A data key that cannot be read fails.
Result<SealingKey> token_cipher(const db::Database& db, const std::filesystem::path& data_dir);

Result<std::string> seal_secret(const CipherKey& key, std::string_view secret);
Result<std::string> unseal_secret(const CipherKey& key, std::string_view sealed);
// With the fallback to the legacy key on a decryption failure.
Result<std::string> unseal_secret(const SealingKey& key, std::string_view sealed);

}  // namespace pos::notifications
