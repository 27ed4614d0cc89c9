// Number texts shared by the writer and the error descriptions.
#pragma once

#include <cstdint>
#include <string>

namespace pos::json {

void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);

// A finite real in the system's form: the shortest digits that read back to the
// same value, plain between 1e-5 and 1e16 (always with a fraction: 1.0, 0.00001,
// 1000000000000000.0), exponent form outside (1e+16, 1.5e-7); zero is 0.0.
// The caller handles non-finite values (written as null).
void append_real(std::string& out, double value);
// The same for a 32-bit real, with the shortest digits of its own precision.
void append_real(std::string& out, float value);

std::string real_text(double value);

}  // namespace pos::json
