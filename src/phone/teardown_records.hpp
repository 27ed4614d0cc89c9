// What the workshop sends when a handset is taken apart: the donor, its cost,
// the scrap value of the carcass and one line per salvaged component.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::phone {

struct PhoneTeardownLineInput {
  std::string component_id;
  std::string disposition = "harvested";
  std::string functional_grade = "untested";
  std::optional<std::string> cosmetic_grade;
  std::int32_t qty = 1;
  std::optional<std::string> product_barcode;
  std::optional<std::string> pull_code;
  std::int64_t allocated_cost_cents = 0;
  std::int64_t expected_price_cents = 0;
  std::string notes;

  friend bool operator==(const PhoneTeardownLineInput&, const PhoneTeardownLineInput&) = default;
};
POS_RECORD(PhoneTeardownLineInput, "PhoneTeardownLineInput",
           field("component_id", &PhoneTeardownLineInput::component_id, required),
           field("disposition", &PhoneTeardownLineInput::disposition, defaulted("harvested")),
           field("functional_grade", &PhoneTeardownLineInput::functional_grade, defaulted("untested")),
           field("cosmetic_grade", &PhoneTeardownLineInput::cosmetic_grade, optional),
           field("qty", &PhoneTeardownLineInput::qty, defaulted(std::int32_t{1})),
           field("product_barcode", &PhoneTeardownLineInput::product_barcode, optional),
           field("pull_code", &PhoneTeardownLineInput::pull_code, optional),
           field("allocated_cost_cents", &PhoneTeardownLineInput::allocated_cost_cents, defaulted(std::int64_t{0})),
           field("expected_price_cents", &PhoneTeardownLineInput::expected_price_cents, defaulted(std::int64_t{0})),
           field("notes", &PhoneTeardownLineInput::notes, default_value));

struct PhoneTeardownInput {
  // A registered donor; none for a handset the register never held.
  std::optional<std::int64_t> phone_registration_id;
  std::optional<std::int64_t> phone_cycle_id;
  std::string donor_brand;
  std::string donor_model;
  std::int64_t donor_cost_cents = 0;
  std::int64_t scrap_value_cents = 0;
  std::string allocation_method = "value";
  std::optional<std::string> technician;
  std::string notes;
  std::vector<PhoneTeardownLineInput> lines;

  friend bool operator==(const PhoneTeardownInput&, const PhoneTeardownInput&) = default;
};
POS_RECORD(PhoneTeardownInput, "PhoneTeardownInput",
           field("phone_registration_id", &PhoneTeardownInput::phone_registration_id, optional),
           field("phone_cycle_id", &PhoneTeardownInput::phone_cycle_id, optional),
           field("donor_brand", &PhoneTeardownInput::donor_brand, default_value),
           field("donor_model", &PhoneTeardownInput::donor_model, default_value),
           field("donor_cost_cents", &PhoneTeardownInput::donor_cost_cents, required),
           field("scrap_value_cents", &PhoneTeardownInput::scrap_value_cents, defaulted(std::int64_t{0})),
           field("allocation_method", &PhoneTeardownInput::allocation_method, defaulted("value")),
           field("technician", &PhoneTeardownInput::technician, optional),
           field("notes", &PhoneTeardownInput::notes, default_value),
           field("lines", &PhoneTeardownInput::lines, required));

}  // namespace pos::phone
