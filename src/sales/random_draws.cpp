#include "sales/random_draws.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace pos::sales {
namespace {

constexpr std::array<std::uint32_t, 4> kSigma = {0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
constexpr int kRounds = 12;
// The smallest positive normal double: keeps ln(u) finite.
constexpr double kMinPositive = std::numeric_limits<double>::min();
constexpr double kTwoPi = 6.283185307179586;

inline void quarter_round(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 7);
}

double uniform_clamped(SimulationRng& rng) { return std::clamp(rng.next_uniform(), kMinPositive, 1.0); }

}  // namespace

std::array<std::uint32_t, 16> chacha_block(const std::array<std::uint32_t, 16>& input, int rounds) {
  auto x = input;
  for (int i = 0; i < rounds; i += 2) {
    quarter_round(x, 0, 4, 8, 12);
    quarter_round(x, 1, 5, 9, 13);
    quarter_round(x, 2, 6, 10, 14);
    quarter_round(x, 3, 7, 11, 15);
    quarter_round(x, 0, 5, 10, 15);
    quarter_round(x, 1, 6, 11, 12);
    quarter_round(x, 2, 7, 8, 13);
    quarter_round(x, 3, 4, 9, 14);
  }
  for (std::size_t i = 0; i < 16; ++i) x[i] += input[i];
  return x;
}

std::array<std::uint32_t, 8> chacha_key_from_seed(std::uint64_t seed) {
  constexpr std::uint64_t kMul = 6364136223846793005ull;
  constexpr std::uint64_t kInc = 11634580027462260723ull;
  std::array<std::uint32_t, 8> key{};
  std::uint64_t s = seed;
  for (auto& word : key) {
    s = s * kMul + kInc;
    const auto xorshifted = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
    word = std::rotr(xorshifted, static_cast<int>(s >> 59));
  }
  return key;
}

SimulationRng::SimulationRng(std::uint64_t seed) : key_(chacha_key_from_seed(seed)) {}

void SimulationRng::refill() {
  std::array<std::uint32_t, 16> input{};
  std::copy(kSigma.begin(), kSigma.end(), input.begin());
  std::copy(key_.begin(), key_.end(), input.begin() + 4);
  // Stream words 14 and 15 stay 0.
  for (std::size_t block = 0; block < 4; ++block) {
    const std::uint64_t counter = counter_ + block;
    input[12] = static_cast<std::uint32_t>(counter);
    input[13] = static_cast<std::uint32_t>(counter >> 32);
    const auto out = chacha_block(input, kRounds);
    std::copy(out.begin(), out.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(block * 16));
  }
  counter_ += 4;
  index_ = 0;
}

std::uint32_t SimulationRng::next_u32() {
  if (index_ >= buffer_.size()) refill();
  return buffer_[index_++];
}

std::uint64_t SimulationRng::next_u64() {
  const std::size_t len = buffer_.size();
  if (index_ < len - 1) {
    const std::uint64_t low = buffer_[index_], high = buffer_[index_ + 1];
    index_ += 2;
    return (high << 32) | low;
  }
  if (index_ == len - 1) {
    // The last word of this buffer is the low half, the first of the next the high half.
    const std::uint64_t low = buffer_[len - 1];
    refill();
    const std::uint64_t high = buffer_[0];
    index_ = 1;
    return (high << 32) | low;
  }
  refill();
  const std::uint64_t low = buffer_[0], high = buffer_[1];
  index_ = 2;
  return (high << 32) | low;
}

double SimulationRng::next_uniform() {
  return static_cast<double>(next_u64() >> 11) * 1.1102230246251565e-16;  // 2^-53
}

double sample_standard_normal(SimulationRng& rng) {
  const double u1 = uniform_clamped(rng);
  const double u2 = rng.next_uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

double sample_gamma(double shape, double rate, SimulationRng& rng) {
  // fmax keeps the bound when the argument is NaN.
  shape = std::fmax(shape, 1e-6);
  rate = std::fmax(rate, 1e-6);
  if (shape < 1.0) {
    const double u = uniform_clamped(rng);
    const double g = sample_gamma(shape + 1.0, rate, rng);
    return g * std::pow(u, 1.0 / shape);
  }
  const double d = shape - 0.3333333333333333;
  const double c = std::sqrt(1.0 / (9.0 * d));
  while (true) {
    double z = 0;
    double v = 0;
    do {
      z = sample_standard_normal(rng);
      const double t = 1.0 + c * z;
      v = t * t * t;
    } while (v <= 0.0);
    const double u = rng.next_uniform();
    const double z2 = z * z;
    if (1.0 - 0.0331 * z2 * z2 > u) return d * v / rate;
    if (d * (std::log(v) + 1.0 - v) + 0.5 * z2 > std::log(u)) return d * v / rate;
  }
}

std::int32_t sample_poisson(double mean, SimulationRng& rng) {
  mean = std::fmax(mean, 0.0);  // NaN counts as 0
  if (mean <= 0.0) return 0;
  if (mean < 30.0) {
    const double limit = std::exp(-mean);
    double p = 1.0;
    std::int32_t k = 0;
    while (true) {
      p *= rng.next_uniform();
      if (p <= limit) return k;
      ++k;
    }
  }
  double x = std::round(mean + std::sqrt(mean) * sample_standard_normal(rng));
  if (std::isnan(x)) return 0;
  x = std::clamp(std::fmax(x, 0.0), -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(x);
}

RatePrior estimate_rate_prior(const std::vector<ProductSimStats>& products) {
  std::vector<double> rates;
  for (const auto& product : products)
    if (product.days_observed > 0) rates.push_back(std::fmax(product.units_sold / product.days_observed, 0.0));
  if (rates.empty()) return {1.0, 20.0};

  const double n = static_cast<double>(rates.size());
  double sum = 0;
  for (double r : rates) sum += r;
  const double mean = std::fmax(sum / n, 0.01);
  double variance = 0;
  if (rates.size() == 1) {
    variance = mean / 20.0;
  } else {
    for (double r : rates) variance += (r - mean) * (r - mean);
    variance /= n - 1.0;
  }
  if (variance > 1e-6)
    return {std::clamp(mean * mean / variance, 0.25, 200.0), std::clamp(mean / variance, 1.0, 5000.0)};
  return {std::fmax(20.0 * mean, 0.25), 20.0};
}

}  // namespace pos::sales
