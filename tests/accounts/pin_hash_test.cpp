#include <gtest/gtest.h>

#include "accounts/pin_hash.hpp"

namespace {

TEST(PinHash, Argon2idHashesVerifyOnlyTheirSecret) {
  auto first = pos::accounts::hash_secret_argon2id("123456");
  auto second = pos::accounts::hash_secret_argon2id("123456");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->starts_with("$argon2id$v=19$"));
  EXPECT_NE(*first, *second);  // a fresh salt each time
  EXPECT_TRUE(pos::accounts::verify_secret_argon2("123456", *first));
  EXPECT_FALSE(pos::accounts::verify_secret_argon2("123457", *first));
  EXPECT_FALSE(pos::accounts::verify_secret_argon2("123456", "123456"));
  EXPECT_FALSE(pos::accounts::verify_secret_argon2("123456", "$argon2id$broken"));
}

}  // namespace
