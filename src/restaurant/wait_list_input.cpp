#include "restaurant/wait_list_record.hpp"

#include "restaurant/input_members.hpp"

namespace pos::restaurant {

WaitListInput read_wait_list_input(const json::Value& value) {
  WaitListInput in;
  if (!value.is_object()) return in;
  in.customer_name = member_text(value, "customer_name");
  in.phone = member_text(value, "phone");
  in.party_size = member_integer(value, "party_size");
  in.quoted_minutes = member_integer(value, "quoted_minutes");
  in.notes = member_text(value, "notes");
  in.linked_reservation_id = member_integer(value, "linked_reservation_id");
  return in;
}

}  // namespace pos::restaurant
