// The first fee charge of a new enrolment, made at once by enrolment,
// transfer and wait-list conversion when the enrolment is billed up front.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// Only an "active" start in an up-front mode ("term", "monthly", "package")
// with a net fee of at least one cent is charged at once; trials, per-session
// and per-hour enrolments and free places are billed later or never.
bool takes_first_charge(std::string_view billing_mode, std::string_view status, std::int64_t net_fee_cents);

struct FirstCharge {
  std::string_view student_id;
  std::string_view enrollment_id;
  std::string_view billing_mode;
  std::string_view status;
  std::int64_t net_fee_cents = 0;
  std::chrono::sys_days first_due;
  std::string_view billing_period_key;
};

// Inserts the charge when `takes_first_charge` holds; answers its id, or none
// when the enrolment takes no charge now.
Result<std::optional<std::string>> insert_first_charge(WriteScope& scope, const FirstCharge& charge);

}  // namespace pos::education
