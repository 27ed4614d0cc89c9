#include "phone/shop/phone_shop_blob_cipher.hpp"

#include <algorithm>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "accounts/fingerprint.hpp"
#include "accounts/security_helpers.hpp"
#include "base/crypto_text.hpp"
#include "db/settings.hpp"

namespace pos::phone {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string openssl_reason() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "authentication tag mismatch";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// The cipher takes at most INT_MAX bytes per call: larger contents go through
// in chunks rather than being cut short by a narrowing length.
bool cipher_in_chunks(EVP_CIPHER_CTX* ctx, const unsigned char* in, std::size_t length, unsigned char* out,
                      std::size_t& written, bool encrypt) {
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  written = 0;
  for (std::size_t done = 0; done < length;) {
    const int chunk = static_cast<int>(std::min(kChunk, length - done));
    int produced = 0;
    const int ok = encrypt ? EVP_EncryptUpdate(ctx, out + written, &produced, in + done, chunk)
                           : EVP_DecryptUpdate(ctx, out + written, &produced, in + done, chunk);
    if (ok != 1) return false;
    done += static_cast<std::size_t>(chunk);
    written += static_cast<std::size_t>(produced);
  }
  return true;
}

}  // namespace

Result<std::string> seal_pii_blob(const BlobKey& key, std::string_view content) {
  auto failed = [] { return fail("encryption failed: " + openssl_reason()); };
  std::string out(kBlobNonceBytes + content.size() + kBlobTagBytes, '\0');
  random_bytes(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), kBlobNonceBytes));
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kBlobNonceBytes), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), bytes_of(out)) != 1) {
    return failed();
  }
  std::size_t written = 0;
  if (!cipher_in_chunks(ctx.get(), bytes_of(content), content.size(), bytes_of(out) + kBlobNonceBytes, written, true)) {
    return failed();
  }
  int tail = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), bytes_of(out) + kBlobNonceBytes + written, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kBlobTagBytes),
                          bytes_of(out) + kBlobNonceBytes + content.size()) != 1) {
    return failed();
  }
  return out;
}

Result<std::string> open_pii_blob(const BlobKey& key, std::string_view sealed) {
  if (sealed.size() <= 11) return fail("encrypted data too short");
  auto failed = [] { return fail("decryption failed: " + openssl_reason()); };
  if (sealed.size() < kBlobNonceBytes + kBlobTagBytes) {
    return fail("decryption failed: sealed data is shorter than nonce and tag");
  }
  const std::size_t length = sealed.size() - kBlobNonceBytes - kBlobTagBytes;
  std::string content(length, '\0');
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kBlobNonceBytes), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), bytes_of(sealed)) != 1) {
    return failed();
  }
  std::size_t written = 0;
  if (!cipher_in_chunks(ctx.get(), bytes_of(sealed) + kBlobNonceBytes, length, bytes_of(content), written, false)) {
    return failed();
  }
  std::string tag(sealed.substr(kBlobNonceBytes + length));
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kBlobTagBytes), bytes_of(tag)) != 1) {
    return failed();
  }
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), bytes_of(content) + written, &tail) != 1) return failed();
  return content;
}

Result<std::string> open_pii_blob_with_fallback(const BlobKey& primary, std::string_view sealed,
                                                const std::function<Result<BlobKey>()>& fallback) {
  auto first = open_pii_blob(primary, sealed);
  if (first || sealed.size() <= 11) return first;
  auto older = fallback();
  if (!older) return first;
  auto second = open_pii_blob(*older, sealed);
  if (second) return second;
  return first;
}

BlobKey machine_bound_pii_key(db::Connection& connection) {
  auto context = db::read_setting_on(connection, kPiiKeyContextSetting);
  std::string context_text(accounts::kPiiKeyContextDefault);
  if (context && *context && !(*context)->empty()) context_text = **context;
  return accounts::derive_pii_key(accounts::machine_fingerprint(accounts::fingerprint_salt(connection)), context_text);
}

Result<BlobKey> load_blob_seal_key(const std::filesystem::path& data_dir) {
  const DataKey data_key = TRY(load_or_create_data_key(data_dir));
  return derive_data_subkey(data_key, "phoneshop_pii");
}

}  // namespace pos::phone
