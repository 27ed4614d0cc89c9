// A repair ticket as the window reads it, the two inputs that create and
// change one, and one part of the parts-used list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "phone/repair_part_input.hpp"

namespace pos::rentals {

struct ServiceOrder {
  std::int64_t id = 0;
  std::int64_t ticket_number = 0;
  std::optional<std::string> customer_id;
  std::string customer_name;
  std::string customer_phone;
  std::string item_name;
  std::string item_identifier;
  std::string problem_description;
  std::string diagnosis_notes;
  std::string status;
  std::string priority;
  std::string parts_json;
  double labor_cost = 0.0;
  double estimated_cost = 0.0;
  std::optional<double> final_cost;
  double deposit_paid = 0.0;
  bool is_paid = false;
  std::optional<std::int64_t> linked_sale_id;
  std::string received_at;
  std::string estimated_completion;
  std::optional<std::string> completed_at;
  std::optional<std::string> delivered_at;
  std::string created_at;
  std::string updated_at;
  std::optional<std::int64_t> phone_registration_id;
  std::optional<std::string> parts_deducted_at;
};
POS_RECORD(ServiceOrder, "ServiceOrder",
           field("id", &ServiceOrder::id, required),
           field("ticket_number", &ServiceOrder::ticket_number, required),
           field("customer_id", &ServiceOrder::customer_id, optional),
           field("customer_name", &ServiceOrder::customer_name, required),
           field("customer_phone", &ServiceOrder::customer_phone, required),
           field("item_name", &ServiceOrder::item_name, required),
           field("item_identifier", &ServiceOrder::item_identifier, required),
           field("problem_description", &ServiceOrder::problem_description, required),
           field("diagnosis_notes", &ServiceOrder::diagnosis_notes, required),
           field("status", &ServiceOrder::status, required),
           field("priority", &ServiceOrder::priority, required),
           field("parts_json", &ServiceOrder::parts_json, required),
           field("labor_cost", &ServiceOrder::labor_cost, required),
           field("estimated_cost", &ServiceOrder::estimated_cost, required),
           field("final_cost", &ServiceOrder::final_cost, optional),
           field("deposit_paid", &ServiceOrder::deposit_paid, required),
           field("is_paid", &ServiceOrder::is_paid, required),
           field("linked_sale_id", &ServiceOrder::linked_sale_id, optional),
           field("received_at", &ServiceOrder::received_at, required),
           field("estimated_completion", &ServiceOrder::estimated_completion, required),
           field("completed_at", &ServiceOrder::completed_at, optional),
           field("delivered_at", &ServiceOrder::delivered_at, optional),
           field("created_at", &ServiceOrder::created_at, required),
           field("updated_at", &ServiceOrder::updated_at, required),
           field("phone_registration_id", &ServiceOrder::phone_registration_id, optional),
           field("parts_deducted_at", &ServiceOrder::parts_deducted_at, optional));

struct ServiceOrderInput {
  std::optional<std::string> customer_id;
  std::string customer_name;
  std::string customer_phone;
  std::string item_name;
  std::string item_identifier;
  std::string problem_description;
  std::string priority;
  double estimated_cost = 0.0;
  std::string estimated_completion;
  std::string received_at;
  std::optional<std::int64_t> phone_registration_id;
};
POS_RECORD(ServiceOrderInput, "ServiceOrderInput",
           field("customer_id", &ServiceOrderInput::customer_id, optional),
           field("customer_name", &ServiceOrderInput::customer_name, required),
           field("customer_phone", &ServiceOrderInput::customer_phone, required),
           field("item_name", &ServiceOrderInput::item_name, required),
           field("item_identifier", &ServiceOrderInput::item_identifier, default_value),
           field("problem_description", &ServiceOrderInput::problem_description, required),
           field("priority", &ServiceOrderInput::priority, default_value),
           field("estimated_cost", &ServiceOrderInput::estimated_cost, default_value),
           field("estimated_completion", &ServiceOrderInput::estimated_completion, default_value),
           field("received_at", &ServiceOrderInput::received_at, default_value),
           field("phone_registration_id", &ServiceOrderInput::phone_registration_id, optional));

struct ServiceOrderUpdate {
  std::optional<std::string> customer_id;
  std::optional<bool> clear_customer_id;
  std::optional<std::string> customer_name;
  std::optional<std::string> customer_phone;
  std::optional<std::string> item_name;
  std::optional<std::string> item_identifier;
  std::optional<std::string> problem_description;
  std::optional<std::string> diagnosis_notes;
  std::optional<std::string> status;
  std::optional<std::string> priority;
  std::optional<std::string> parts_json;
  std::optional<double> labor_cost;
  std::optional<double> estimated_cost;
  std::optional<double> final_cost;
  std::optional<double> deposit_paid;
  std::optional<bool> is_paid;
  std::optional<std::int64_t> linked_sale_id;
  std::optional<std::string> estimated_completion;
  std::optional<std::int64_t> phone_registration_id;
  std::optional<bool> clear_phone_registration_id;
};
POS_RECORD(ServiceOrderUpdate, "ServiceOrderUpdate",
           field("customer_id", &ServiceOrderUpdate::customer_id, optional),
           field("clear_customer_id", &ServiceOrderUpdate::clear_customer_id, optional),
           field("customer_name", &ServiceOrderUpdate::customer_name, optional),
           field("customer_phone", &ServiceOrderUpdate::customer_phone, optional),
           field("item_name", &ServiceOrderUpdate::item_name, optional),
           field("item_identifier", &ServiceOrderUpdate::item_identifier, optional),
           field("problem_description", &ServiceOrderUpdate::problem_description, optional),
           field("diagnosis_notes", &ServiceOrderUpdate::diagnosis_notes, optional),
           field("status", &ServiceOrderUpdate::status, optional),
           field("priority", &ServiceOrderUpdate::priority, optional),
           field("parts_json", &ServiceOrderUpdate::parts_json, optional),
           field("labor_cost", &ServiceOrderUpdate::labor_cost, optional),
           field("estimated_cost", &ServiceOrderUpdate::estimated_cost, optional),
           field("final_cost", &ServiceOrderUpdate::final_cost, optional),
           field("deposit_paid", &ServiceOrderUpdate::deposit_paid, optional),
           field("is_paid", &ServiceOrderUpdate::is_paid, optional),
           field("linked_sale_id", &ServiceOrderUpdate::linked_sale_id, optional),
           field("estimated_completion", &ServiceOrderUpdate::estimated_completion, optional),
           field("phone_registration_id", &ServiceOrderUpdate::phone_registration_id, optional),
           field("clear_phone_registration_id", &ServiceOrderUpdate::clear_phone_registration_id, optional));

// One part used on a repair.
using phone::RepairPartInput;

}  // namespace pos::rentals
