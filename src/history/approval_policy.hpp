// The remote-approval policy of one action: whether approval from a paired
// chat is in force, its thresholds, and how long a request stays valid.
// Every field is required, in the array form too; none accepts null.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace pos::history {

struct ApprovalPolicy {
  std::string action;
  bool enabled = false;
  double min_amount = 0;
  double min_percent = 0;
  std::int64_t min_quantity = 0;
  double min_value = 0;
  std::int64_t expiry_minutes = 0;

  friend bool operator==(const ApprovalPolicy&, const ApprovalPolicy&) = default;
};
POS_RECORD(ApprovalPolicy, "ApprovalPolicy",
           field("action", &ApprovalPolicy::action, required),
           field("enabled", &ApprovalPolicy::enabled, required),
           field("min_amount", &ApprovalPolicy::min_amount, required),
           field("min_percent", &ApprovalPolicy::min_percent, required),
           field("min_quantity", &ApprovalPolicy::min_quantity, required),
           field("min_value", &ApprovalPolicy::min_value, required),
           field("expiry_minutes", &ApprovalPolicy::expiry_minutes, required));

}  // namespace pos::history
