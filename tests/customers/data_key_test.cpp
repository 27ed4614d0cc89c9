// The data key file and the gift-card code hash derived from it.
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "base/crypto_text.hpp"
#include "base/data_key.hpp"
#include "customers/gift_card_code.hpp"
#include "support/temp_dir.hpp"

namespace pos {
namespace {


TEST(DataKey, IsMadeOnceOwnerOnlyAndReadBackUnchanged) {
  test::TempDir dir;
  const auto first = load_or_create_data_key(dir.path());
  ASSERT_TRUE(first) << first.error().message;
  const auto file = dir.path() / kDataKeyFileName;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::filesystem::file_size(file), 32u);
  EXPECT_NE(*first, DataKey{});
  const auto again = load_or_create_data_key(dir.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  // Nothing but the key is left behind in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);

  EXPECT_EQ(load_or_create_data_key({}).error().message,
            "The data folder is not known, so the data key cannot be read");
  std::ofstream(file, std::ios::trunc) << "short";
  EXPECT_EQ(load_or_create_data_key(dir.path()).error().message, "The data key file is damaged");
}

TEST(DataKey, CodeHashIsHmacUnderTheHkdfSubkey) {
  // Reference values computed apart from this code (RFC 4231 case 2, and
  // HKDF-SHA256 without salt by RFC 5869 over a key of bytes 1..32).
  const std::string jefe = "Jefe";
  EXPECT_EQ(hmac_sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(jefe.data()), jefe.size()),
                            "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

  test::TempDir dir;
  DataKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i + 1);
  std::ofstream(dir.path() / kDataKeyFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(key.data()), key.size());
  EXPECT_EQ(lower_hex(derive_data_subkey(key, "gift-card-code")),
            "23930ac72d7fb1f53e19dfc78adea4e47f36f0cf4e98379e06a2736e0de38c11");
  EXPECT_NE(derive_data_subkey(key, "gift-card-code"), derive_data_subkey(key, "other"));
  // Blanks around the typed code do not count.
  const auto hash = customers::gift_card_code_hash(dir.path(), "  GC-1234-5678-9012 ");
  ASSERT_TRUE(hash) << hash.error().message;
  EXPECT_EQ(*hash, "92ff4a71f295b4dc06d0f06ccd68b3ef507a2965967629d79adf53dca6ae375d");
}

TEST(DataKey, MaskShowsAtMostTheLastFourOfALongCode) {
  struct Case {
    std::string code;
    std::string masked;
  };
  for (const auto& c : std::vector<Case>{{"GC-1234-5678-9012", "••••9012"},
                                         {" 12345678 ", "••••5678"},
                                         {"1234567", "••••"},
                                         {"1234", "••••"},
                                         {"CARTE-ÉTÉ-àéîõ", "••••àéîõ"}})
    EXPECT_EQ(customers::mask_gift_card_code(c.code), c.masked) << c.code;
}

}  // namespace
}  // namespace pos
