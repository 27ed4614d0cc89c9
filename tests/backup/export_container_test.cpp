// The enciphered container: its layout, the round trip, and every way a
// container or a passphrase is refused.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "backup/export_container.hpp"

namespace pos::backup {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string error_of(const Result<Bytes>& result) { return result ? "<ok>" : result.error().message; }

TEST(ExportContainer, IsMagicVersionSaltNonceThenGcmCiphertextAndTagUnderTheArgon2Key) {
  const Bytes plain = bytes_of("sales of January");
  const auto first = encrypt_export(plain, "open sesame");
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(first->size(), plain.size() + 53);
  EXPECT_EQ(std::string(first->begin(), first->begin() + 8), "BRTXENC1");
  EXPECT_EQ((*first)[8], 1);

  // Deciphered by hand from the header alone: the salt at 9, the nonce at 25,
  // the ciphertext from 37 and the tag in the last 16 bytes, no associated data.
  std::array<std::uint8_t, kSaltSize> salt{};
  std::copy(first->begin() + 9, first->begin() + 25, salt.begin());
  const auto key = derive_export_key("open sesame", salt);
  ASSERT_TRUE(key) << key.error().message;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  ASSERT_EQ(EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key->data(), first->data() + 25), 1);
  Bytes out(plain.size());
  int written = 0;
  ASSERT_EQ(EVP_DecryptUpdate(context, out.data(), &written, first->data() + 37, static_cast<int>(plain.size())), 1);
  Bytes tag(first->end() - 16, first->end());
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()), 1);
  int tail = 0;
  EXPECT_EQ(EVP_DecryptFinal_ex(context, out.data() + written, &tail), 1);
  EVP_CIPHER_CTX_free(context);
  EXPECT_EQ(out, plain);

  // A second container of the same plaintext differs from offset 9 on, and
  // both open to the same bytes.
  const auto second = encrypt_export(plain, "open sesame");
  ASSERT_TRUE(second);
  EXPECT_TRUE(std::equal(first->begin(), first->begin() + 9, second->begin()));
  for (std::size_t at : {std::size_t{9}, std::size_t{25}, std::size_t{37}})
    EXPECT_NE(Bytes(first->begin() + at, first->begin() + at + 12), Bytes(second->begin() + at, second->begin() + at + 12))
        << at;
  EXPECT_EQ(decrypt_export(*first, "open sesame").value_or(Bytes{}), plain);
  EXPECT_EQ(decrypt_export(*second, "open sesame").value_or(Bytes{}), plain);

  // The empty plaintext makes a 53-byte container that opens to nothing.
  const auto empty = encrypt_export({}, "open sesame");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 53u);
  const auto opened = decrypt_export(*empty, "open sesame");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(opened->empty());
}

TEST(ExportContainer, PassphraseIsUsedExactlyAsTypedAndBlankOnesAreRefusedEverywhere) {
  const Bytes plain = bytes_of("x");
  const auto sealed = encrypt_export(plain, " secret ");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(decrypt_export(*sealed, " secret ").value_or(Bytes{}), plain);
  EXPECT_EQ(error_of(decrypt_export(*sealed, "secret")), "Invalid export passphrase or corrupted file");

  // Blank in the Unicode sense: a no-break space and an ideographic space too.
  for (const std::string blank : {"", "   ", "\t\n", "\u00A0\u3000"}) {
    EXPECT_EQ(error_of(encrypt_export(plain, blank)), "An export passphrase is required") << blank;
    EXPECT_EQ(error_of(decrypt_export(*sealed, blank)), "An export passphrase is required") << blank;
    std::array<std::uint8_t, kSaltSize> salt{};
    const auto key = derive_export_key(blank, salt);
    EXPECT_EQ(key ? "<ok>" : key.error().message, "An export passphrase is required") << blank;
  }
}

TEST(ExportContainer, RefusesForeignShortAndAlteredContainers) {
  const Bytes plain = bytes_of("the whole database");
  const auto sealed = encrypt_export(plain, "pw");
  ASSERT_TRUE(sealed);

  struct Case {
    const char* what;
    Bytes container;
    const char* passphrase;
    const char* expected;
  };
  Bytes sqlite_file = bytes_of(std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
  Bytes header_only(sealed->begin(), sealed->begin() + 37);
  Bytes bad_magic = *sealed;
  bad_magic[7] = '2';
  const std::vector<Case> cases = {
      {"36 bytes", Bytes(sealed->begin(), sealed->begin() + 36), "pw", "Invalid encrypted export file"},
      {"a database file", sqlite_file, "pw", "Invalid encrypted export file"},
      {"a database file, blank passphrase", sqlite_file, "", "Invalid encrypted export file"},
      {"another magic", bad_magic, "pw", "Invalid encrypted export file"},
      {"header without tag", header_only, "pw", "Invalid export passphrase or corrupted file"},
      {"wrong passphrase", *sealed, "pw2", "Invalid export passphrase or corrupted file"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(decrypt_export(c.container, c.passphrase)), c.expected) << c.what;

  // One flipped bit anywhere in salt, nonce, ciphertext or tag breaks it.
  for (std::size_t at : {std::size_t{9}, std::size_t{24}, std::size_t{25}, std::size_t{36}, std::size_t{37},
                         sealed->size() - 17, sealed->size() - 1}) {
    Bytes altered = *sealed;
    altered[at] ^= 0x01;
    EXPECT_EQ(error_of(decrypt_export(altered, "pw")), "Invalid export passphrase or corrupted file") << at;
  }
  // The version byte is not looked at.
  Bytes other_version = *sealed;
  other_version[8] = 7;
  EXPECT_EQ(decrypt_export(other_version, "pw").value_or(Bytes{}), plain);
}

}  // namespace
}  // namespace pos::backup
