// The records of the Telegram Bot API's replies that the bot reads. Every
// reply is the envelope ApiResponse; its "result" has the kind of the called
// method. Keys the records do not name are skipped at every depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::notifications {

struct ResponseParameters {
  std::optional<std::int64_t> retry_after;
  friend bool operator==(const ResponseParameters&, const ResponseParameters&) = default;
};
POS_RECORD(ResponseParameters, "ResponseParameters",
           field("retry_after", &ResponseParameters::retry_after, defaulted(std::optional<std::int64_t>{})));

struct User {
  std::int64_t id = 0;
  std::optional<std::string> first_name;
  std::optional<std::string> username;
  friend bool operator==(const User&, const User&) = default;
};
POS_RECORD(User, "User",
           field("id", &User::id, required),
           field("first_name", &User::first_name, defaulted(std::optional<std::string>{})),
           field("username", &User::username, defaulted(std::optional<std::string>{})));

struct Chat {
  std::int64_t id = 0;
  std::string type;  // empty when the key is missing; null is refused
  std::optional<std::string> title;
  std::optional<std::string> username;
  std::optional<std::string> first_name;
  std::optional<std::string> last_name;
  friend bool operator==(const Chat&, const Chat&) = default;
};
POS_RECORD(Chat, "Chat",
           field("id", &Chat::id, required),
           field("type", &Chat::type, default_value),
           field("title", &Chat::title, defaulted(std::optional<std::string>{})),
           field("username", &Chat::username, defaulted(std::optional<std::string>{})),
           field("first_name", &Chat::first_name, defaulted(std::optional<std::string>{})),
           field("last_name", &Chat::last_name, defaulted(std::optional<std::string>{})));

struct Message {
  std::int64_t message_id = 0;
  std::optional<std::string> text;
  Chat chat;
  std::optional<User> from;
  friend bool operator==(const Message&, const Message&) = default;
};
POS_RECORD(Message, "Message",
           field("message_id", &Message::message_id, required),
           field("text", &Message::text, optional),
           field("chat", &Message::chat, required),
           field("from", &Message::from, defaulted(std::optional<User>{})));

struct CallbackQuery {
  std::string id;
  std::optional<User> from;
  std::optional<Message> message;
  std::optional<std::string> data;
  friend bool operator==(const CallbackQuery&, const CallbackQuery&) = default;
};
POS_RECORD(CallbackQuery, "CallbackQuery",
           field("id", &CallbackQuery::id, required),
           field("from", &CallbackQuery::from, defaulted(std::optional<User>{})),
           field("message", &CallbackQuery::message, defaulted(std::optional<Message>{})),
           field("data", &CallbackQuery::data, defaulted(std::optional<std::string>{})));

struct Update {
  std::int64_t update_id = 0;
  std::optional<Message> message;
  std::optional<CallbackQuery> callback_query;
  friend bool operator==(const Update&, const Update&) = default;
};
POS_RECORD(Update, "Update",
           field("update_id", &Update::update_id, required),
           field("message", &Update::message, defaulted(std::optional<Message>{})),
           field("callback_query", &Update::callback_query, defaulted(std::optional<CallbackQuery>{})));

// The getMe result. Unlike the others its array form needs all four places.
struct BotInfo {
  std::int64_t id = 0;
  std::optional<std::string> username;
  std::optional<std::string> first_name;
  std::optional<bool> can_join_groups;
  friend bool operator==(const BotInfo&, const BotInfo&) = default;
};
POS_RECORD(BotInfo, "BotInfo",
           field("id", &BotInfo::id, required),
           field("username", &BotInfo::username, optional),
           field("first_name", &BotInfo::first_name, optional),
           field("can_join_groups", &BotInfo::can_join_groups, optional));

// The envelope. For the any-value kind a "result" of null reads as absent.
template <class R>
struct ApiResponse {
  bool ok = false;
  std::optional<R> result;
  std::optional<std::string> description;
  std::optional<std::int64_t> error_code;
  std::optional<ResponseParameters> parameters;
};

using AnyResponse = ApiResponse<json::Value>;
using BotInfoResponse = ApiResponse<BotInfo>;
using UpdatesResponse = ApiResponse<std::vector<Update>>;
#define POS_NOTIFICATIONS_API_RESPONSE(Type)                                                   \
  POS_RECORD(Type, "ApiResponse", field("ok", &Type::ok, required),                            \
             field("result", &Type::result, defaulted(decltype(Type::result){})),              \
             field("description", &Type::description, defaulted(std::optional<std::string>{})), \
             field("error_code", &Type::error_code, defaulted(std::optional<std::int64_t>{})),  \
             field("parameters", &Type::parameters, defaulted(std::optional<ResponseParameters>{})))
POS_NOTIFICATIONS_API_RESPONSE(AnyResponse);
POS_NOTIFICATIONS_API_RESPONSE(BotInfoResponse);
POS_NOTIFICATIONS_API_RESPONSE(UpdatesResponse);
#undef POS_NOTIFICATIONS_API_RESPONSE

// getUpdates reads the envelope with the result as raw values, so that one
// unreadable update can be skipped while the rest of the batch is handled.

// One reply body: exactly one JSON value, white space after it allowed.
Result<AnyResponse> read_any_response(std::string_view body);
Result<ApiResponse<BotInfo>> read_bot_info_response(std::string_view body);
// The whole batch read strictly: one bad update fails the reply.
Result<ApiResponse<std::vector<Update>>> read_updates_response(std::string_view body);

// The updates of a getUpdates reply read one by one: the readable ones in
// order, and for each unreadable one its place and failure text (its
// "update_id", when it has a readable one, lets the cursor pass it).
struct UpdateBatch {
  std::vector<Update> updates;
  struct Skipped {
    std::optional<std::int64_t> update_id;
    std::string error;
  };
  std::vector<Skipped> skipped;
  // The highest update_id seen, readable or not.
  std::optional<std::int64_t> last_update_id;
};
UpdateBatch split_update_batch(const json::Value& result);

}  // namespace pos::notifications
