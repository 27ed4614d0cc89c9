// The seeded generator of the goal plan, its draws and the goal simulations.
// The pinned vectors were derived with a separate reference of the same
// algorithms; the ChaCha block is also checked against the published
// 20-round vector and against OpenSSL's ChaCha20.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <openssl/evp.h>

#include "sales/goal_simulation.hpp"
#include "sales/random_draws.hpp"

namespace pos::sales {
namespace {

using Words = std::array<std::uint32_t, 16>;

Words chacha_input(const std::array<std::uint32_t, 8>& key, std::uint32_t w12, std::uint32_t w13, std::uint32_t w14,
                   std::uint32_t w15) {
  Words in{0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
  std::copy(key.begin(), key.end(), in.begin() + 4);
  in[12] = w12;
  in[13] = w13;
  in[14] = w14;
  in[15] = w15;
  return in;
}

// One 64-byte ChaCha20 keystream block from OpenSSL (IV: 32-bit counter, 96-bit nonce).
Words openssl_chacha20_block(const std::array<std::uint32_t, 8>& key, std::uint32_t counter,
                             const std::array<std::uint32_t, 3>& nonce) {
  std::uint8_t key_bytes[32], iv[16], zeros[64] = {}, out[64];
  for (int i = 0; i < 8; ++i)
    for (int b = 0; b < 4; ++b) key_bytes[i * 4 + b] = static_cast<std::uint8_t>(key[i] >> (8 * b));
  const std::uint32_t iv_words[4] = {counter, nonce[0], nonce[1], nonce[2]};
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) iv[i * 4 + b] = static_cast<std::uint8_t>(iv_words[i] >> (8 * b));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key_bytes, iv);
  EVP_EncryptUpdate(ctx, out, &len, zeros, 64);
  EVP_CIPHER_CTX_free(ctx);
  Words words{};
  for (int i = 0; i < 16; ++i)
    words[i] = static_cast<std::uint32_t>(out[i * 4]) | static_cast<std::uint32_t>(out[i * 4 + 1]) << 8 |
               static_cast<std::uint32_t>(out[i * 4 + 2]) << 16 | static_cast<std::uint32_t>(out[i * 4 + 3]) << 24;
  return words;
}

TEST(RandomDraws, ChachaBlockMatchesThePublishedVectorAndOpenSsl) {
  // RFC 7539, 2.3.2: key 00..1f, counter 1, nonce 00:00:00:09:00:00:00:4a:00:00:00:00.
  const std::array<std::uint32_t, 8> key{0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c,
                                         0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c};
  const Words expected{0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3, 0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                       0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9, 0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
  EXPECT_EQ(chacha_block(chacha_input(key, 1, 0x09000000, 0x4a000000, 0), 20), expected);

  for (const std::uint64_t seed : {0ull, 42ull, 0xdeadbeefcafef00dull}) {
    const auto random_key = chacha_key_from_seed(seed);
    const std::array<std::uint32_t, 3> nonce{static_cast<std::uint32_t>(seed), 7, 0xffffffffu};
    EXPECT_EQ(chacha_block(chacha_input(random_key, 5, nonce[0], nonce[1], nonce[2]), 20),
              openssl_chacha20_block(random_key, 5, nonce))
        << seed;
  }
}

TEST(RandomDraws, SeedExpansionAndStreamArePinned) {
  EXPECT_EQ(chacha_key_from_seed(0), (std::array<std::uint32_t, 8>{0xf973f2ec, 0x45cdb581, 0x7346f087, 0xad6cad06,
                                                                   0xe3a3d0d0, 0x67e71733, 0x72ea9bf2, 0xfe7d8ad7}));
  EXPECT_EQ(chacha_key_from_seed(42), (std::array<std::uint32_t, 8>{0x7ba18fa4, 0x0a3d3258, 0xcca1b8ea, 0xb8140169,
                                                                    0x75c88c2b, 0x54f7b418, 0xa16e448d, 0xf220dfe4}));

  const struct {
    std::uint64_t seed;
    std::array<std::uint64_t, 3> draws;
  } streams[] = {
      {0, {0xbb2a3fb2cd2c6f7full, 0xc6017c948e27697bull, 0x069dc102cf310a16ull}},
      {42, {0x86cc7763222724a2ull, 0x8af00a133fad517dull, 0xa2ef6071de5134d1ull}},
  };
  for (const auto& stream : streams) {
    SimulationRng rng(stream.seed);
    for (const auto draw : stream.draws) EXPECT_EQ(rng.next_u64(), draw) << stream.seed;
  }
  SimulationRng uniforms(42);
  EXPECT_DOUBLE_EQ(uniforms.next_uniform(), 0.5265574090027738);
  EXPECT_DOUBLE_EQ(uniforms.next_uniform(), 0.5427252099031439);

  // The buffer holds blocks 0-3 (12 rounds, stream 0); a 64-bit draw at the
  // last word takes its high half from the first word of blocks 4-7.
  const auto key = chacha_key_from_seed(7);
  const auto block3 = chacha_block(chacha_input(key, 3, 0, 0, 0), 12);
  const auto block4 = chacha_block(chacha_input(key, 4, 0, 0, 0), 12);
  SimulationRng rng(7);
  const auto first_word = rng.next_u32();
  EXPECT_EQ(first_word, chacha_block(chacha_input(key, 0, 0, 0, 0), 12)[0]);
  for (int i = 0; i < 31; ++i) rng.next_u64();
  const auto straddling = rng.next_u64();
  EXPECT_EQ(straddling, std::uint64_t{block4[0]} << 32 | block3[15]);
  EXPECT_EQ(straddling, 0x2b97760a765ee051ull);
  EXPECT_EQ(rng.next_u64(), std::uint64_t{block4[2]} << 32 | block4[1]);
}

// The u64 draws a sampler used, seen from where a copy of the generator stands afterwards.
int draws_taken(const SimulationRng& before, SimulationRng after) {
  SimulationRng probe = before;
  const std::uint64_t next = after.next_u64();
  for (int taken = 0; taken < 10'000; ++taken)
    if (probe.next_u64() == next) return taken;
  return -1;
}

TEST(RandomDraws, SamplersDrawOnlyWhatTheirPathNeeds) {
  const SimulationRng fresh(5);
  for (const double mean : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    SimulationRng rng = fresh;
    EXPECT_EQ(sample_poisson(mean, rng), 0) << mean;
    EXPECT_EQ(draws_taken(fresh, rng), 0) << mean;
  }
  {
    // From 30 on: one normal (two uniforms), rounded.
    SimulationRng rng = fresh, normal_rng = fresh;
    const double z = sample_standard_normal(normal_rng);
    EXPECT_EQ(sample_poisson(30.0, rng), static_cast<std::int32_t>(std::round(30.0 + std::sqrt(30.0) * z)));
    EXPECT_EQ(draws_taken(fresh, rng), 2);
  }
  {
    // Below 30: one uniform per step until the product falls to e^-mean.
    SimulationRng rng = fresh;
    const auto k = sample_poisson(29.99, rng);
    EXPECT_EQ(draws_taken(fresh, rng), k + 1);
  }
  {
    // A huge mean saturates instead of overflowing.
    SimulationRng rng = fresh;
    EXPECT_EQ(sample_poisson(1e300, rng), std::numeric_limits<std::int32_t>::max());
  }

  // One pinned sequence through every path.
  SimulationRng rng(5);
  EXPECT_DOUBLE_EQ(sample_standard_normal(rng), 1.4633668148508068);
  EXPECT_DOUBLE_EQ(sample_gamma(3.0, 2.0, rng), 0.8281631250271397);
  EXPECT_EQ(sample_gamma(0.0, 1.0, rng), 0.0);  // shape 1e-6: u^(1e6)
  EXPECT_EQ(sample_poisson(4.5, rng), 8);
  EXPECT_EQ(sample_poisson(30.0, rng), 29);
  EXPECT_EQ(sample_poisson(250.0, rng), 250);
}

TEST(RandomDraws, GammaAndPoissonFollowTheirDistributions) {
  SimulationRng rng(2024);
  constexpr int n = 40'000;
  const auto moments = [&](auto draw) {
    double sum = 0, sum_sq = 0;
    for (int i = 0; i < n; ++i) {
      const double x = draw();
      EXPECT_GE(x, 0.0);
      sum += x;
      sum_sq += x * x;
    }
    const double mean = sum / n;
    return std::pair{mean, sum_sq / n - mean * mean};
  };
  const struct {
    const char* name;
    std::function<double()> draw;
    double mean, variance;
  } cases[] = {
      {"gamma(3, 2)", [&] { return sample_gamma(3.0, 2.0, rng); }, 1.5, 0.75},
      {"gamma(0.5, 1)", [&] { return sample_gamma(0.5, 1.0, rng); }, 0.5, 0.5},
      {"gamma(1, 4)", [&] { return sample_gamma(1.0, 4.0, rng); }, 0.25, 0.0625},
      {"poisson(4)", [&] { return double(sample_poisson(4.0, rng)); }, 4.0, 4.0},
      {"poisson(100)", [&] { return double(sample_poisson(100.0, rng)); }, 100.0, 100.0},
  };
  for (const auto& c : cases) {
    const auto [mean, variance] = moments(c.draw);
    EXPECT_NEAR(mean, c.mean, c.mean * 0.03) << c.name;
    EXPECT_NEAR(variance, c.variance, c.variance * 0.08) << c.name;
  }
}

TEST(RandomDraws, RatePriorFromTheProductsDailyRates) {
  const auto product = [](double units, double days) { return ProductSimStats{0, 0, 0, units, days}; };
  const struct {
    const char* name;
    std::vector<ProductSimStats> products;
    double shape, rate;
  } cases[] = {
      {"no product", {}, 1.0, 20.0},
      {"no days observed", {product(5, 0), product(3, -1)}, 1.0, 20.0},
      {"one product: variance mean / 20", {product(10, 5)}, 40.0, 20.0},
      {"equal rates: no variance", {product(4, 2), product(6, 3)}, 40.0, 20.0},
      // rates 0 and 0: mean floored to 0.01, variance 2 x 0.01^2 -> shape 0.5, rate 50
      {"zero rates", {product(0, 10), product(0, 3)}, 0.5, 50.0},
      // rates 1 and 3: mean 2, variance 2 -> shape 2, rate 1
      {"spread rates", {product(1, 1), product(6, 2)}, 2.0, 1.0},
      // rates 0 and 100: mean 50, variance 5000 -> shape 0.5, rate 0.01 raised to 1
      {"rate clamped", {product(0, 1), product(100, 1)}, 0.5, 1.0},
  };
  for (const auto& c : cases) {
    const auto prior = estimate_rate_prior(c.products);
    EXPECT_DOUBLE_EQ(prior.shape, c.shape) << c.name;
    EXPECT_DOUBLE_EQ(prior.rate, c.rate) << c.name;
  }
}

TEST(GoalSimulation, ProbabilityIsSeededAndCountedInThousandths) {
  EXPECT_EQ(simulate_goal_probability(2.0, 1.0, 0, 7, 1), 0.0);
  EXPECT_EQ(simulate_goal_probability(2.0, 1.0, -4, 7, 1), 0.0);
  EXPECT_EQ(simulate_goal_probability(2.0, 1.0, 1, 0, 1), 0.0);

  EXPECT_DOUBLE_EQ(simulate_goal_probability(2.0, 1.0, 10, 7, 12345), 0.593);
  EXPECT_DOUBLE_EQ(simulate_goal_probability(0.5, 0.25, 3, 2, 99), 0.407);
  EXPECT_EQ(simulate_goal_probability(2.0, 1.0, 10, 7, 12345), simulate_goal_probability(2.0, 1.0, 10, 7, 12345));

  bool some_seed_differs = false;
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const double p = simulate_goal_probability(2.0, 1.0, 10, 7, seed);
    EXPECT_DOUBLE_EQ(std::round(p * 1000.0) / 1000.0, p);
    some_seed_differs |= p != 0.593;
  }
  EXPECT_TRUE(some_seed_differs);
}

TEST(GoalSimulation, ProfitPercentilesOfFiveThousandRuns) {
  const std::vector<ProductSimStats> products{{2.0, 1.0, 1.5, 0, 0}, {0.8, 0.4, -0.5, 0, 0}, {5.0, 2.0, 3.0, 0, 0}};
  const std::vector<GoalPlanLine> lines{{0, 20, true}, {1, 10, true}, {2, 0, true}, {2, 5, false}, {2, 8, true}};

  const auto run = simulate_goal_profit(products, lines, 7, 2024);
  EXPECT_DOUBLE_EQ(run.p10, 23.5);
  EXPECT_DOUBLE_EQ(run.p50, 37.0);
  EXPECT_DOUBLE_EQ(run.p90, 51.0);
  ASSERT_EQ(run.totals.size(), 5000u);
  EXPECT_TRUE(std::ranges::is_sorted(run.totals));
  EXPECT_EQ(run.p10, run.totals[500]);
  EXPECT_EQ(run.p50, run.totals[2500]);
  EXPECT_EQ(run.p90, run.totals[4499]);

  const auto again = simulate_goal_profit(products, lines, 7, 2024);
  EXPECT_EQ(again.totals, run.totals);
  const auto other_seed = simulate_goal_profit(products, lines, 7, 2025);
  EXPECT_NE(other_seed.totals, run.totals);

  // A product sold at a loss pulls the totals below zero.
  const auto only_loss = simulate_goal_profit(products, {{1, 10, true}}, 7, 2024);
  EXPECT_LE(only_loss.p90, 0.0);
  EXPECT_LT(only_loss.p10, 0.0);

  // Units are capped at the line's limit: a product selling hundreds a day stops at 3.
  const auto capped = simulate_goal_profit({{50.0, 0.1, 2.0, 0, 0}}, {{0, 3, true}}, 7, 9);
  EXPECT_EQ(capped.totals.front(), 6.0);
  EXPECT_EQ(capped.totals.back(), 6.0);

  // Lines that take no part, or may sell nothing, or name no product add nothing.
  const auto idle = simulate_goal_profit(products, {{0, 20, false}, {2, 0, true}, {9, 5, true}}, 7, 2024);
  EXPECT_EQ(idle.totals.size(), 5000u);
  EXPECT_EQ(idle.totals.back(), 0.0);
  EXPECT_EQ(idle.p90, 0.0);

  const auto empty = simulate_goal_profit(products, {}, 7, 2024);
  EXPECT_EQ(empty.totals, std::vector<double>{0.0});
  EXPECT_EQ(empty.p10, 0.0);
  EXPECT_EQ(empty.p50, 0.0);
  EXPECT_EQ(empty.p90, 0.0);
}

}  // namespace
}  // namespace pos::sales
