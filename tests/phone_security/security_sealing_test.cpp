#include <gtest/gtest.h>

#include <string>

#include "accounts/fingerprint.hpp"
#include "accounts/security_helpers.hpp"
#include "phone/shop/phone_shop_blob_cipher.hpp"
#include "phone/shop/phone_shop_blob_store.hpp"
#include "support/temp_dir.hpp"

namespace pos::phone {
namespace {

BlobKey key_of(char fill) {
  BlobKey key{};
  key.fill(static_cast<std::uint8_t>(fill));
  return key;
}

TEST(PersonalDataSealing, SealedFormIsNonceCiphertextTag) {
  const BlobKey key = key_of('k');
  // Empty content: nonce and tag only, opening to nothing.
  const std::string empty = seal_pii_blob(key, "").value();
  EXPECT_EQ(empty.size(), 28u);
  EXPECT_EQ(open_pii_blob(key, empty).value(), "");

  const std::string content("ID card scan \0 with a zero byte", 31);
  const std::string a = seal_pii_blob(key, content).value();
  const std::string b = seal_pii_blob(key, content).value();
  EXPECT_EQ(a.size(), content.size() + 28);
  EXPECT_NE(a.substr(0, 12), b.substr(0, 12));  // a fresh nonce each time
  EXPECT_NE(a, b);
  EXPECT_EQ(open_pii_blob(key, a).value(), content);
  EXPECT_EQ(open_pii_blob(key, b).value(), content);
  EXPECT_EQ(a.substr(12, content.size()).find(content), std::string::npos);
}

TEST(PersonalDataSealing, DamagedShortOrForeignBytesNeverOpen) {
  const BlobKey key = key_of('k');
  const std::string sealed = seal_pii_blob(key, "a customer's signature").value();
  // Any one byte changed: in the nonce, the ciphertext or the tag.
  for (std::size_t at = 0; at < sealed.size(); ++at) {
    std::string damaged = sealed;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    auto opened = open_pii_blob(key, damaged);
    ASSERT_FALSE(opened) << at;
    EXPECT_TRUE(opened.error().message.starts_with("decryption failed: ")) << at;
  }
  EXPECT_EQ(open_pii_blob(key, sealed.substr(0, 11)).error().message, "encrypted data too short");
  for (std::size_t length : {12u, 20u, 27u}) {
    EXPECT_TRUE(open_pii_blob(key, sealed.substr(0, length)).error().message.starts_with("decryption failed: "))
        << length;
  }
  // A cut file, and another machine's key.
  EXPECT_TRUE(open_pii_blob(key, sealed.substr(0, sealed.size() - 1)).error().message.starts_with("decryption failed: "));
  const BlobKey other_machine = accounts::derive_pii_key("another PC's fingerprint", accounts::kPiiKeyContextDefault);
  const BlobKey this_machine = accounts::derive_pii_key("this PC's fingerprint", accounts::kPiiKeyContextDefault);
  const std::string bound = seal_pii_blob(this_machine, "photo").value();
  EXPECT_TRUE(open_pii_blob(other_machine, bound).error().message.starts_with("decryption failed: "));
  EXPECT_EQ(open_pii_blob(this_machine, bound).value(), "photo");
}

TEST(PersonalDataSealing, FolderIsStableAndMadeOnFirstUse) {
  test::TempDir data;
  const auto first = phoneshop_pii_dir(data.path()).value();
  EXPECT_EQ(first, data.path() / "phoneshop_pii");
  EXPECT_TRUE(std::filesystem::is_directory(first));
  EXPECT_EQ(phoneshop_pii_dir(data.path()).value(), first);
}

}  // namespace
}  // namespace pos::phone
