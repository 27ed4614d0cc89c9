// A customer as every customer lookup answers it: one row of `customers`.
// Lifetime spending is a real in currency units (the stored cents divided by
// 100); `tags` and `phones_json` are the texts the user interface stored,
// handed back unparsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::customers {

struct Customer {
  std::int64_t id = 0;
  std::string customer_id;  // the public id the user interface chose
  std::string name;
  std::string phone;
  std::string email;
  std::string address;
  std::string notes;
  std::int64_t loyalty_points = 0;
  double total_spent = 0.0;
  std::int64_t total_orders = 0;
  std::string tags;
  std::string created_at;
  std::string updated_at;
  std::int64_t version = 1;
  std::optional<std::string> preferred_size;
  std::optional<std::string> preferred_fit;
  std::string customer_tier;
  std::optional<std::string> loyalty_barcode;
  std::string checkout_signal;
  std::string checkout_signal_note;
  std::string phones_json;

  friend bool operator==(const Customer&, const Customer&) = default;
};
POS_RECORD(Customer, "Customer",
           field("id", &Customer::id, required),
           field("customer_id", &Customer::customer_id, required),
           field("name", &Customer::name, required),
           field("phone", &Customer::phone, required),
           field("email", &Customer::email, required),
           field("address", &Customer::address, required),
           field("notes", &Customer::notes, required),
           field("loyalty_points", &Customer::loyalty_points, required),
           field("total_spent", &Customer::total_spent, required),
           field("total_orders", &Customer::total_orders, required),
           field("tags", &Customer::tags, required),
           field("created_at", &Customer::created_at, required),
           field("updated_at", &Customer::updated_at, required),
           field("version", &Customer::version, required),
           field("preferred_size", &Customer::preferred_size, optional),
           field("preferred_fit", &Customer::preferred_fit, optional),
           field("customer_tier", &Customer::customer_tier, required),
           field("loyalty_barcode", &Customer::loyalty_barcode, optional),
           field("checkout_signal", &Customer::checkout_signal, required),
           field("checkout_signal_note", &Customer::checkout_signal_note, required),
           field("phones_json", &Customer::phones_json, required));

}  // namespace pos::customers
