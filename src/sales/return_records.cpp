#include "sales/return_records.hpp"

#include <array>
#include <utility>

namespace pos::sales {
namespace {

constexpr std::array<std::pair<ReturnReason, std::string_view>, 9> kStoredReasons{{
    {ReturnReason::Defective, "DEFECTIVE"},
    {ReturnReason::WrongItem, "WRONG_ITEM"},
    {ReturnReason::WrongSize, "WRONG_SIZE"},
    {ReturnReason::WrongColor, "WRONG_COLOR"},
    {ReturnReason::NotAsDescribed, "NOT_AS_DESCRIBED"},
    {ReturnReason::Damaged, "DAMAGED"},
    {ReturnReason::QualityIssue, "QUALITY_ISSUE"},
    {ReturnReason::Expired, "EXPIRED"},
    {ReturnReason::Other, "OTHER"},
}};

constexpr std::array<std::pair<ReturnStatus, std::string_view>, 4> kStoredStatuses{{
    {ReturnStatus::Pending, "PENDING"},
    {ReturnStatus::InProgress, "IN_PROGRESS"},
    {ReturnStatus::Completed, "COMPLETED"},
    {ReturnStatus::Rejected, "REJECTED"},
}};

template <class E, std::size_t N>
std::optional<E> either_form(const std::array<std::pair<E, std::string_view>, N>& stored, std::string_view text) {
  for (const auto& [value, upper] : stored) {
    if (text == upper || text == json::EnumCodec<E>::text_of(value)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view stored_reason_text(ReturnReason reason) {
  for (const auto& [value, text] : kStoredReasons)
    if (value == reason) return text;
  return "OTHER";
}

std::string_view stored_status_text(ReturnStatus status) {
  for (const auto& [value, text] : kStoredStatuses)
    if (value == status) return text;
  return "PENDING";
}

ReturnReason parse_return_reason(std::string_view text) {
  return either_form(kStoredReasons, text).value_or(ReturnReason::Other);
}

ReturnStatus parse_return_status(std::string_view text) {
  return either_form(kStoredStatuses, text).value_or(ReturnStatus::Pending);
}

std::optional<ReturnStatus> parse_exact_return_status(std::string_view text) {
  return either_form(kStoredStatuses, text);
}

}  // namespace pos::sales
