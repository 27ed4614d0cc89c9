#include "notifications/telegram_records.hpp"

namespace pos::notifications {

Result<AnyResponse> read_any_response(std::string_view body) { return json::from_text<AnyResponse>(body); }

Result<BotInfoResponse> read_bot_info_response(std::string_view body) {
  return json::from_text<BotInfoResponse>(body);
}

Result<UpdatesResponse> read_updates_response(std::string_view body) {
  return json::from_text<UpdatesResponse>(body);
}

UpdateBatch split_update_batch(const json::Value& result) {
  UpdateBatch batch;
  if (!result.is_array()) return batch;
  for (const json::Value& element : result.as_array()) {
    std::optional<std::int64_t> id;
    if (const json::Value* raw = element.get("update_id")) id = raw->get_i64();
    if (id && (!batch.last_update_id || *id > *batch.last_update_id)) batch.last_update_id = id;
    auto update = json::from_value<Update>(element);
    if (update) {
      batch.updates.push_back(std::move(*update));
    } else {
      batch.skipped.push_back({id, update.error().message});
    }
  }
  return batch;
}

}  // namespace pos::notifications
