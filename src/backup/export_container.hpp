// The enciphered container that every export and enciphered backup is written
// as: "BRTXENC1", a version byte, a 16-byte salt, a 12-byte nonce, then the
// AES-256-GCM ciphertext with its 16-byte tag. The key comes from the
// passphrase and the salt through Argon2id (19,456 KiB, 2 passes, 1 lane), so
// the header carries everything needed to decipher it except the passphrase.
//
// The operations hold no state and touch no file: whole buffers in, whole
// buffers out. Each key derivation costs about 19 MiB and noticeable processor
// time, so callers run them on the blocking pool.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace pos::backup {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view kContainerMagic = "BRTXENC1";
inline constexpr std::uint8_t kContainerVersion = 1;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kHeaderSize = 8 + 1 + kSaltSize + kNonceSize;  // 37

inline constexpr std::string_view kPassphraseRequired = "An export passphrase is required";
inline constexpr std::string_view kKeyDerivationFailedPrefix = "Failed to derive export key: ";
inline constexpr std::string_view kEncryptFailed = "Failed to encrypt export";
inline constexpr std::string_view kInvalidContainer = "Invalid encrypted export file";
inline constexpr std::string_view kWrongPassphraseOrCorrupt = "Invalid export passphrase or corrupted file";

using ExportKey = std::array<std::uint8_t, kKeySize>;

// The 32-byte key of `passphrase` (its bytes exactly as given: not trimmed,
// not normalised) and `salt`. A passphrase that is empty once Unicode white
// space is trimmed from both ends is refused.
Result<ExportKey> derive_export_key(std::string_view passphrase, std::span<const std::uint8_t, kSaltSize> salt);

// A new container of `plaintext`, with a fresh random salt and nonce, so two
// containers of the same plaintext and passphrase differ from offset 9 on.
Result<Bytes> encrypt_export(std::span<const std::uint8_t> plaintext, std::string_view passphrase);

// The plaintext of a container. The magic is checked before anything else;
// the version byte is not looked at. Nothing is returned unless the tag
// checks out.
Result<Bytes> decrypt_export(std::span<const std::uint8_t> container, std::string_view passphrase);

}  // namespace pos::backup
