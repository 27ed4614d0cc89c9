#include "restaurant/order_records.hpp"

#include <array>
#include <utility>

namespace pos::restaurant {

namespace {

constexpr std::array<std::pair<ServiceStatus, std::string_view>, 6> kServiceStatuses{{
    {ServiceStatus::New, "new"},
    {ServiceStatus::SentToKitchen, "sent_to_kitchen"},
    {ServiceStatus::Preparing, "preparing"},
    {ServiceStatus::Ready, "ready"},
    {ServiceStatus::Served, "served"},
    {ServiceStatus::Closed, "closed"},
}};

template <std::size_t N>
bool one_of(std::string_view text, const std::array<std::string_view, N>& words) {
  for (auto word : words)
    if (word == text) return true;
  return false;
}

}  // namespace

std::string_view service_status_text(ServiceStatus status) {
  for (const auto& [value, text] : kServiceStatuses)
    if (value == status) return text;
  return "new";
}

std::optional<ServiceStatus> parse_service_status(std::string_view text) {
  for (const auto& [value, name] : kServiceStatuses)
    if (name == text) return value;
  return std::nullopt;
}

bool is_order_type(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kTypes{"dine_in", "takeout", "delivery"};
  return one_of(text, kTypes);
}

bool is_payment_status(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kStatuses{"unpaid", "partial", "paid", "void", "refunded"};
  return one_of(text, kStatuses);
}

bool is_item_kitchen_status(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kStatuses{"pending", "preparing", "ready",
                                                             "served",  "voided",    "comped"};
  return one_of(text, kStatuses);
}

}  // namespace pos::restaurant
