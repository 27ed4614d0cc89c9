#include "phone/registered_phone_pdf.hpp"

#include <mutex>
#include <utility>

#include "db/settings.hpp"

namespace pos::phone {
namespace {

std::mutex& requests_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::int64_t>& requests() {
  static std::vector<std::int64_t> ids;
  return ids;
}

}  // namespace

void send_registered_phone_pdf(const db::Database& database, std::int64_t registration_id) {
  const auto setting = db::read_setting(database, "notif_auto_send_registered_phone_pdf");
  if (setting && *setting && (**setting == "false" || **setting == "0")) return;
  std::lock_guard lock(requests_mutex());
  // Nobody may collect them yet; keep the newest rather than grow for ever.
  constexpr std::size_t kKept = 1000;
  if (requests().size() >= kKept) requests().erase(requests().begin());
  requests().push_back(registration_id);
}

std::vector<std::int64_t> take_registered_phone_pdf_requests() {
  std::lock_guard lock(requests_mutex());
  return std::exchange(requests(), {});
}

}  // namespace pos::phone
