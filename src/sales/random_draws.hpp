// Seeded random draws for the sales-goal plan: a ChaCha generator with 12
// rounds keyed from one 64-bit seed, and the normal, gamma and Poisson draws
// the plan models product sales with. Every draw depends only on the seed and
// on the order of the draws, so equal inputs give equal plans.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pos::sales {

// One ChaCha block: `rounds` rounds (two per double round) over the sixteen
// input words, then the input added back word by word. Words 0-3 are the
// constants, 4-11 the key, 12-15 the counter and stream (or nonce) words.
std::array<std::uint32_t, 16> chacha_block(const std::array<std::uint32_t, 16>& input, int rounds);

// The 256-bit key a 64-bit seed expands to: eight PCG32 (XSH RR) steps.
std::array<std::uint32_t, 8> chacha_key_from_seed(std::uint64_t seed);

// ChaCha12 with a 64-bit block counter from 0 and stream 0. Four blocks are
// computed at a time into a buffer of 64 words read in keystream order.
class SimulationRng {
 public:
  explicit SimulationRng(std::uint64_t seed);

  std::uint32_t next_u32();
  std::uint64_t next_u64();
  // [0, 1): the top 53 bits of a 64-bit draw.
  double next_uniform();

 private:
  void refill();

  std::array<std::uint32_t, 8> key_;
  std::uint64_t counter_ = 0;
  std::array<std::uint32_t, 64> buffer_{};
  std::size_t index_ = 64;  // 64: empty
};

// Box-Muller: one value per call, two uniform draws, nothing kept between calls.
double sample_standard_normal(SimulationRng& rng);
// Marsaglia-Tsang; shape and rate are raised to at least 1e-6. Mean shape / rate.
double sample_gamma(double shape, double rate, SimulationRng& rng);
// Multiplied uniforms below a mean of 30, a rounded normal from 30 on; a mean
// of 0 or less (or NaN) gives 0 and draws nothing.
std::int32_t sample_poisson(double mean, SimulationRng& rng);

// What the plan knows of one product.
struct ProductSimStats {
  double shape = 0;            // of the product's gamma-distributed daily sales rate
  double rate = 0;
  double profit_per_unit = 0;  // in the unit of the target
  double units_sold = 0;       // in the product's history window
  double days_observed = 0;
};

struct RatePrior {
  double shape = 0;
  double rate = 0;
};

// The gamma prior shared by all products, from their daily sales rates.
RatePrior estimate_rate_prior(const std::vector<ProductSimStats>& products);

}  // namespace pos::sales
