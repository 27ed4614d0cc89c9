// The tenders of a sale: split payments as the screen sends them, as they are
// after validation, and the settled payment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

// One split tender as the request carries it, amounts in currency units.
// `amountReceived` counts only for cash; `changeGiven` is required but never
// trusted: the change is worked out again.
struct SplitPaymentAllocation {
  std::string method;
  double amount = 0.0;
  double amount_received = 0.0;
  double change_given = 0.0;

  friend bool operator==(const SplitPaymentAllocation&, const SplitPaymentAllocation&) = default;
};

POS_RECORD(SplitPaymentAllocation, "SplitPaymentAllocation",
           field("method", &SplitPaymentAllocation::method, required),
           field("amount", &SplitPaymentAllocation::amount, required),
           field("amountReceived", &SplitPaymentAllocation::amount_received, required),
           field("changeGiven", &SplitPaymentAllocation::change_given, required));

// A split tender after validation, in cents, its method normalised. For a
// tender other than cash the received amount is the tender amount and the
// change is 0.
struct ValidatedSplit {
  std::string method;
  std::int64_t amount_cents = 0;
  std::int64_t amount_received_cents = 0;
  std::int64_t change_given_cents = 0;

  friend bool operator==(const ValidatedSplit&, const ValidatedSplit&) = default;
};

// What the single-tender rule settles: method, amount received (units and
// cents, either possibly absent) and change.
struct SettledPayment {
  std::string method;
  std::optional<double> amount_received;
  std::optional<std::int64_t> amount_received_cents;
  double change_given = 0.0;
  std::int64_t change_given_cents = 0;
};

}  // namespace pos::checkout
