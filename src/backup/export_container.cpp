#include "backup/export_container.hpp"

#include <algorithm>
#include <climits>
#include <memory>

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "base/crypto_text.hpp"
#include "db/value_helpers.hpp"

namespace pos::backup {
namespace {

constexpr std::uint32_t kArgonMemoryKiB = 19456;
constexpr std::uint32_t kArgonPasses = 2;
constexpr std::uint32_t kArgonLanes = 1;

// GCM counts 32-bit blocks of 16 bytes under one nonce: at most 2^36 - 32
// bytes of plaintext.
constexpr std::uint64_t kGcmMaxPlaintext = (std::uint64_t{1} << 36) - 32;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The key lives only inside one call; it is wiped when the call ends.
struct ScopedKey {
  ExportKey key{};
  ~ScopedKey() { OPENSSL_cleanse(key.data(), key.size()); }
};

// EVP takes int lengths: feed long buffers in slices.
constexpr std::size_t kSlice = std::size_t{1} << 30;

bool gcm_encrypt(const ExportKey& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> plaintext,
                 std::uint8_t* out, std::uint8_t* tag) {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1)
    return false;
  if (EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) return false;
  std::size_t done = 0;
  while (done < plaintext.size()) {
    const std::size_t part = std::min(kSlice, plaintext.size() - done);
    int written = 0;
    if (EVP_EncryptUpdate(context.get(), out + done, &written, plaintext.data() + done, static_cast<int>(part)) != 1)
      return false;
    done += static_cast<std::size_t>(written);
  }
  int tail = 0;
  if (EVP_EncryptFinal_ex(context.get(), out + done, &tail) != 1 || tail != 0) return false;
  return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
}

bool gcm_decrypt(const ExportKey& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> ciphertext,
                 std::span<const std::uint8_t> tag, std::uint8_t* out) {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1)
    return false;
  if (EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) return false;
  std::size_t done = 0;
  while (done < ciphertext.size()) {
    const std::size_t part = std::min(kSlice, ciphertext.size() - done);
    int written = 0;
    if (EVP_DecryptUpdate(context.get(), out + done, &written, ciphertext.data() + done, static_cast<int>(part)) != 1)
      return false;
    done += static_cast<std::size_t>(written);
  }
  // OpenSSL only reads the expected tag, but its signature is not const.
  std::array<std::uint8_t, kTagSize> expected{};
  std::copy(tag.begin(), tag.end(), expected.begin());
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), expected.data()) != 1)
    return false;
  // Final writes nothing for GCM; an empty plaintext still gets a real buffer.
  std::array<std::uint8_t, 16> scratch{};
  int tail = 0;
  return EVP_DecryptFinal_ex(context.get(), out != nullptr ? out + done : scratch.data(), &tail) == 1;
}

}  // namespace

Result<ExportKey> derive_export_key(std::string_view passphrase, std::span<const std::uint8_t, kSaltSize> salt) {
  if (db::trim_unicode(passphrase).empty()) return fail(std::string(kPassphraseRequired));
  if (passphrase.size() > UINT32_MAX)
    return fail(std::string(kKeyDerivationFailedPrefix) + argon2_error_message(ARGON2_PWD_TOO_LONG));
  ExportKey key{};
  const int status = argon2id_hash_raw(kArgonPasses, kArgonMemoryKiB, kArgonLanes, passphrase.data(),
                                       passphrase.size(), salt.data(), salt.size(), key.data(), key.size());
  if (status != ARGON2_OK) {
    OPENSSL_cleanse(key.data(), key.size());
    return fail(std::string(kKeyDerivationFailedPrefix) + argon2_error_message(status));
  }
  return key;
}

Result<Bytes> encrypt_export(std::span<const std::uint8_t> plaintext, std::string_view passphrase) {
  std::array<std::uint8_t, kSaltSize> salt{};
  std::array<std::uint8_t, kNonceSize> nonce{};
  random_bytes(salt);
  random_bytes(nonce);

  ScopedKey scoped;
  scoped.key = TRY(derive_export_key(passphrase, salt));
  if (plaintext.size() > kGcmMaxPlaintext) return fail(std::string(kEncryptFailed));

  Bytes out(kHeaderSize + plaintext.size() + kTagSize);
  std::copy(kContainerMagic.begin(), kContainerMagic.end(), out.begin());
  out[8] = kContainerVersion;
  std::copy(salt.begin(), salt.end(), out.begin() + 9);
  std::copy(nonce.begin(), nonce.end(), out.begin() + 9 + kSaltSize);
  std::uint8_t* body = out.data() + kHeaderSize;
  if (!gcm_encrypt(scoped.key, nonce, plaintext, body, body + plaintext.size())) return fail(std::string(kEncryptFailed));
  return out;
}

Result<Bytes> decrypt_export(std::span<const std::uint8_t> container, std::string_view passphrase) {
  if (container.size() < kHeaderSize ||
      !std::equal(kContainerMagic.begin(), kContainerMagic.end(), container.begin(),
                  [](char expected, std::uint8_t actual) { return static_cast<std::uint8_t>(expected) == actual; }))
    return fail(std::string(kInvalidContainer));

  // Byte 8, the version, is skipped unchecked.
  const auto salt = container.subspan<9, kSaltSize>();
  const auto nonce = container.subspan(9 + kSaltSize, kNonceSize);
  ScopedKey scoped;
  scoped.key = TRY(derive_export_key(passphrase, salt));

  const auto sealed = container.subspan(kHeaderSize);
  if (sealed.size() < kTagSize) return fail(std::string(kWrongPassphraseOrCorrupt));
  const auto ciphertext = sealed.first(sealed.size() - kTagSize);
  const auto tag = sealed.last(kTagSize);
  Bytes plaintext(ciphertext.size());
  if (!gcm_decrypt(scoped.key, nonce, ciphertext, tag, plaintext.data())) {
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    return fail(std::string(kWrongPassphraseOrCorrupt));
  }
  return plaintext;
}

}  // namespace pos::backup
