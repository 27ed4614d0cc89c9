#include "history/sale_video.hpp"

#include "db/statement.hpp"

namespace pos::history {

Result<void> bookmark_sale_video(db::Connection& connection, std::int64_t sale_id, std::string_view device_id) {
  const auto event_time =
      TRY(db::query_row(connection, "SELECT timestamp FROM sales WHERE id = ?1", {sale_id}, db::read_text));
  // A camera without a device watches every till.
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO sale_video_bookmarks (sale_id, camera_id, provider, camera_name, host, "
                       "port, channel, subtype, event_time, start_time, end_time, device_id) "
                       "SELECT ?1, id, provider, name, host, port, channel, subtype, ?2, "
                       "datetime(?2, '-' || pre_seconds || ' seconds'), datetime(?2, '+' || post_seconds || ' seconds'), ?3 "
                       "FROM cctv_cameras WHERE enabled = 1 AND (device_id IS NULL OR device_id = '' OR device_id = ?3)",
                       {sale_id, event_time, device_id}));
  return {};
}

}  // namespace pos::history
