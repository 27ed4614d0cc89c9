// Sealing of stored secrets: the format, tampering, the key's derivations
// and the fallback to texts sealed under the older fingerprint key.
#include <gtest/gtest.h>

#include <fstream>

#include "base/base64.hpp"
#include "base/data_key.hpp"
#include "db/settings.hpp"
#include "notifications/bot_core_test_support.hpp"
#include "notifications/sealing.hpp"

namespace pos::notifications {
namespace {

CipherKey key_of(std::uint8_t seed) {
  CipherKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
  return key;
}

TEST(Sealing, FormatRoundTripAndRefusals) {
  const CipherKey key = key_of(1);
  auto a = seal_secret(key, "123:token");
  auto b = seal_secret(key, "123:token");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a fresh nonce each time
  EXPECT_EQ(unseal_secret(key, *a).value_or(""), "123:token");
  EXPECT_EQ(unseal_secret(key, *b).value_or(""), "123:token");
  auto empty = seal_secret(key, "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 40u);
  EXPECT_EQ(unseal_secret(key, *empty).value_or("x"), "");
  EXPECT_EQ(base64_decode_strict(*a).value().at(0), '\x01');

  auto bytes = base64_decode_strict(*a).value();
  auto with_version = [&](char v) {
    std::string copy = bytes;
    copy[0] = v;
    return base64_encode(copy);
  };
  struct Case {
    std::string sealed;
    std::string error_prefix;
  };
  const Case cases[] = {
      {"not base64!", "base64 decode: "},
      {base64_encode(std::string(28, '\x01')), "ciphertext too short"},
      {with_version('\x02'), "unsupported cipher version 2"},
      {*seal_secret(key_of(9), "123:token"), "aes decrypt: "},
      {base64_encode(std::string("\x01") + std::string(12, 'n') + std::string(20, 'c')), "aes decrypt: "},
  };
  for (const auto& c : cases) {
    auto opened = unseal_secret(key, c.sealed);
    ASSERT_FALSE(opened) << c.sealed;
    EXPECT_EQ(opened.error().message.rfind(c.error_prefix, 0), 0u) << opened.error().message;
  }
  // Any byte after the version byte changed: refused.
  for (std::size_t i = 1; i < bytes.size(); ++i) {
    std::string copy = bytes;
    copy[i] = static_cast<char>(copy[i] ^ 0x01);
    auto opened = unseal_secret(key, base64_encode(copy));
    ASSERT_FALSE(opened) << i;
    EXPECT_EQ(opened.error().message.rfind("aes decrypt: ", 0), 0u);
  }
  // Secrets that are not UTF-8 once opened are refused too.
  auto binary = seal_secret(key, std::string("\xff\xfe", 2));
  ASSERT_TRUE(binary);
  EXPECT_EQ(unseal_secret(key, *binary).error().message.rfind("utf8: ", 0), 0u);
}

TEST(Sealing, DerivationsDependOnTheirInputs) {
  const std::string salt = base64_encode(std::string(16, 's'));
  const std::string other_salt = base64_encode(std::string(16, 't'));
  auto legacy = derive_token_cipher_key(salt, "ABCD-EF01-2345-6789");
  ASSERT_TRUE(legacy);
  EXPECT_EQ(*legacy, *derive_token_cipher_key(salt, "ABCD-EF01-2345-6789"));
  EXPECT_NE(*legacy, *derive_token_cipher_key(other_salt, "ABCD-EF01-2345-6789"));
  EXPECT_NE(*legacy, *derive_token_cipher_key(salt, "ABCD-EF01-2345-6788"));
  EXPECT_EQ(derive_token_cipher_key("%%%", "x").error().message.rfind("invalid notif salt: ", 0), 0u);

  std::array<std::uint8_t, 32> data_key{};
  data_key[0] = 1;
  auto sealing = derive_data_sealing_key(data_key, salt);
  ASSERT_TRUE(sealing);
  EXPECT_NE(*sealing, *derive_data_sealing_key(data_key, other_salt));
  data_key[0] = 2;
  EXPECT_NE(*sealing, *derive_data_sealing_key(data_key, salt));
  EXPECT_EQ(derive_data_sealing_key(data_key, "%%%").error().message.rfind("invalid notif salt: ", 0), 0u);
}

class TokenCipherTest : public test::CommandsTest {};

TEST_F(TokenCipherTest, KeyComesFromTheDataKeyAndOpensTextsOfTheOlderKey) {
  auto first = token_cipher(*db_, dir_.path());
  ASSERT_TRUE(first) << first.error().message;
  auto salt = db::read_setting(*db_, kTokenSaltSetting);
  ASSERT_TRUE(salt && *salt);
  EXPECT_EQ((*salt)->size(), 24u);
  auto again = token_cipher(*db_, dir_.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->key, first->key);
  EXPECT_EQ(first->key, *derive_data_sealing_key(load_or_create_data_key(dir_.path()).value(), **salt));
  ASSERT_TRUE(first->legacy);

  // A token sealed under the fingerprint key of this machine still opens.
  auto old_text = seal_secret(*first->legacy, "123:older");
  ASSERT_TRUE(old_text);
  EXPECT_EQ(unseal_secret(*first, *old_text).value_or(""), "123:older");
  EXPECT_FALSE(unseal_secret(first->key, *old_text));
  // Nothing opens a text sealed under a key of neither kind.
  auto foreign = seal_secret(key_of(3), "123:foreign");
  EXPECT_EQ(unseal_secret(*first, *foreign).error().message.rfind("aes decrypt: ", 0), 0u);

  // An emptied salt is replaced by a new one: earlier texts no longer open.
  auto sealed = seal_secret(first->key, "123:now");
  exec("UPDATE settings SET value = '' WHERE key = 'notif_token_salt_b64'");
  auto renewed = token_cipher(*db_, dir_.path());
  ASSERT_TRUE(renewed);
  EXPECT_NE(*db::read_setting(*db_, kTokenSaltSetting).value(), **salt);
  EXPECT_FALSE(unseal_secret(*renewed, *sealed));

  // A salt that is not base64 fails and stays.
  exec("UPDATE settings SET value = 'not*base64' WHERE key = 'notif_token_salt_b64'");
  auto broken = token_cipher(*db_, dir_.path());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message.rfind("invalid notif salt: ", 0), 0u);
  EXPECT_EQ(*db::read_setting(*db_, kTokenSaltSetting).value(), "not*base64");
}

TEST_F(TokenCipherTest, AnUnreadableDataKeyIsAKeyFailure) {
  std::filesystem::create_directories(dir_.path() / "keys");
  {
    std::ofstream bad(dir_.path() / "keys" / kDataKeyFileName);
    bad << "short";
  }
  auto key = token_cipher(*db_, dir_.path() / "keys");
  EXPECT_FALSE(key);
  EXPECT_FALSE(token_cipher(*db_, ""));
}

}  // namespace
}  // namespace pos::notifications
