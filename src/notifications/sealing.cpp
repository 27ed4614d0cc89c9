#include "notifications/sealing.hpp"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <map>
#include <memory>
#include <mutex>

#include "accounts/fingerprint.hpp"
#include "base/base64.hpp"
#include "base/crypto_text.hpp"
#include "base/data_key.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/utf8.hpp"

namespace pos::notifications {
namespace {

constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

struct CipherCtx {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

Result<std::string> decode_salt(std::string_view salt_b64) {
  auto salt = base64_decode_strict(salt_b64);
  if (!salt) return fail("invalid notif salt: " + salt.error().message);
  return salt;
}

std::mutex& cache_mutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, SealingKey>& cache() {
  static std::map<std::string, SealingKey> c;
  return c;
}

}  // namespace

Result<CipherKey> derive_token_cipher_key(std::string_view salt_b64, std::string_view fingerprint) {
  const std::string salt = TRY(decode_salt(salt_b64));
  CipherKey key{};
  const int rc = argon2id_hash_raw(2, 19456, 1, fingerprint.data(), fingerprint.size(), salt.data(), salt.size(),
                                   key.data(), key.size());
  if (rc != ARGON2_OK) return fail(std::string("argon2 derive: ") + argon2_error_message(rc));
  return key;
}

Result<CipherKey> derive_data_sealing_key(const std::array<std::uint8_t, 32>& data_key, std::string_view salt_b64) {
  const std::string salt = TRY(decode_salt(salt_b64));
  static constexpr std::string_view kInfo = "notification channel secrets";
  CipherKey key{};
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  std::size_t length = key.size();
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), data_key.data(), int(data_key.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(kInfo.data()), int(kInfo.size())) <= 0 ||
      EVP_PKEY_derive(ctx.get(), key.data(), &length) <= 0 || length != key.size())
    return fail("hkdf derive: key derivation failed");
  return key;
}

Result<SealingKey> token_cipher(const db::Database& db, const std::filesystem::path& data_dir) {
  std::optional<std::string> salt = TRY(db::read_setting(db, kTokenSaltSetting));
  if (!salt || salt->empty()) {
    std::array<std::uint8_t, 16> bytes{};
    random_bytes(bytes);
    const std::string fresh = base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Two first uses at once: only the first write sticks, and both read it back.
    {
      auto guard = TRY(db.conn());
      TRY(db::conn_execute(*guard,
                           "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value WHERE settings.value = ''",
                           {kTokenSaltSetting, fresh}));
    }
    salt = TRY(db::read_setting(db, kTokenSaltSetting));
    if (!salt || salt->empty()) return fail("invalid notif salt: the salt could not be stored");
  }
  {
    std::lock_guard lock(cache_mutex());
    if (auto it = cache().find(*salt); it != cache().end()) return it->second;
  }
  const DataKey data_key = TRY(load_or_create_data_key(data_dir));
  SealingKey key;
  key.key = TRY(derive_data_sealing_key(data_key, *salt));
  std::string fingerprint_salt;
  {
    auto guard = TRY(db.conn());
    fingerprint_salt = accounts::fingerprint_salt(*guard);
  }
  auto legacy = derive_token_cipher_key(*salt, accounts::machine_fingerprint(fingerprint_salt));
  if (legacy) key.legacy = *legacy;
  std::lock_guard lock(cache_mutex());
  return cache().try_emplace(*salt, key).first->second;
}

Result<std::string> seal_secret(const CipherKey& key, std::string_view secret) {
  std::string out(1 + kNonceBytes + secret.size() + kTagBytes, '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  bytes[0] = kVersion;
  random_bytes(std::span<std::uint8_t>(bytes + 1, kNonceBytes));
  CipherCtx c;
  int len = 0;
  if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) != 1 ||
      EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), bytes + 1) != 1 ||
      EVP_EncryptUpdate(c.ctx, bytes + 1 + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(secret.data()),
                        int(secret.size())) != 1 ||
      EVP_EncryptFinal_ex(c.ctx, bytes + 1 + kNonceBytes + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTagBytes), bytes + 1 + kNonceBytes + secret.size()) != 1)
    return fail("aes encrypt: aead::Error");
  return base64_encode(out);
}

Result<std::string> unseal_secret(const CipherKey& key, std::string_view sealed) {
  auto decoded = base64_decode_strict(sealed);
  if (!decoded) return fail("base64 decode: " + decoded.error().message);
  const std::string& raw = *decoded;
  if (raw.size() <= 28) return fail("ciphertext too short");
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  if (bytes[0] != kVersion) return fail("unsupported cipher version " + std::to_string(bytes[0]));
  const std::size_t cipher_len = raw.size() - 1 - kNonceBytes - kTagBytes;
  std::string plain(cipher_len, '\0');
  std::array<unsigned char, kTagBytes> tag{};
  std::copy(bytes + raw.size() - kTagBytes, bytes + raw.size(), tag.begin());
  CipherCtx c;
  int len = 0;
  if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) != 1 ||
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), bytes + 1) != 1 ||
      EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, bytes + 1 + kNonceBytes,
                        int(cipher_len)) != 1 ||
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) != 1)
    return fail("aes decrypt: aead::Error");
  if (auto bad = db::utf8_error(plain)) return fail("utf8: " + *bad);
  return plain;
}

Result<std::string> unseal_secret(const SealingKey& key, std::string_view sealed) {
  auto opened = unseal_secret(key.key, sealed);
  if (opened || !key.legacy || !opened.error().message.starts_with("aes decrypt")) return opened;
  auto legacy = unseal_secret(*key.legacy, sealed);
  return legacy ? legacy : opened;
}

}  // namespace pos::notifications
