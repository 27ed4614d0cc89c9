// The data-sheet document sent to the shop's notification channels after a
// handset is registered. Until the notification service takes these over,
// the requests are recorded here for it to pick up.
#pragma once

#include <cstdint>
#include <vector>

#include "db/database.hpp"

namespace pos::phone {

// Fire and forget: unless the setting "notif_auto_send_registered_phone_pdf"
// is "false" or "0" (absent, or unreadable, counts as on), records a request
// for the registration's document. Never fails the caller.
void send_registered_phone_pdf(const db::Database& database, std::int64_t registration_id);

// Takes the recorded requests, oldest first, leaving none behind.
std::vector<std::int64_t> take_registered_phone_pdf_requests();

}  // namespace pos::phone
