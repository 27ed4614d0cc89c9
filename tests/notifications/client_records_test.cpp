// Reading the Bot API's replies: the envelope of each result kind, the
// records inside, what is skipped and what fails the whole reply.
#include <gtest/gtest.h>

#include "notifications/telegram_records.hpp"

namespace pos::notifications {
namespace {

TEST(BotReplyRecords, EnvelopesOfEachKind) {
  auto failure = read_any_response(
      R"({"ok":false,"error_code":429,"description":"Too Many Requests","parameters":{"retry_after":17,"x":1}})");
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->ok);
  EXPECT_EQ(failure->error_code, 429);
  EXPECT_EQ(failure->parameters->retry_after, 17);
  EXPECT_FALSE(failure->result);

  auto null_result = read_any_response(R"({"ok":true,"result":null,"extra":{"deep":[1]}} )");
  ASSERT_TRUE(null_result);
  EXPECT_FALSE(null_result->result);  // null reads as absent

  auto empty = read_updates_response(R"({"ok":true,"result":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->result && empty->result->empty());

  auto me = read_bot_info_response(R"({"ok":true,"result":{"id":5,"is_bot":true}})");
  ASSERT_TRUE(me && me->result);
  EXPECT_EQ(me->result->id, 5);
  EXPECT_FALSE(me->result->username);
  EXPECT_FALSE(me->result->can_join_groups);

  for (const char* bad : {R"({"result":true})", R"({"ok":1})", R"({"ok":"true"})", R"({"ok":true} x)",
                          R"({"ok":true,"ok":false})", "<html></html>", ""}) {
    EXPECT_FALSE(read_any_response(bad)) << bad;
  }
  // BotInfo needs all four places in its array form; a User reads from three.
  EXPECT_FALSE(read_bot_info_response(R"({"ok":true,"result":[5,"bot","Bot"]})"));
  EXPECT_TRUE(json::from_text<User>(R"([5,"Bot","bot"])"));
  EXPECT_TRUE(read_bot_info_response(R"({"ok":true,"result":[5,null,null,null]})"));
}

TEST(BotReplyRecords, UpdatesAndTheirMessages) {
  const std::string text = R"({"ok":true,"result":[
    {"update_id":10,"message":{"message_id":1,"date":1700000000,"text":"/start K7PQ2XM9",
      "chat":{"id":-100,"type":"private","first_name":"Sam"},"entities":[{"type":"bot_command"}]}},
    {"update_id":11,"callback_query":{"id":"cb","data":"today","from":{"id":3,"username":"sam"},
      "message":{"message_id":7,"chat":{"id":-100}}}},
    {"update_id":12,"message":{"message_id":2,"chat":{"id":1,"type":"private"}},"callback_query":{"id":"x"}},
    {"update_id":13}
  ]})";
  auto batch = read_updates_response(text);
  ASSERT_TRUE(batch) << batch.error().message;
  const auto& updates = *batch->result;
  ASSERT_EQ(updates.size(), 4u);
  EXPECT_EQ(updates[0].message->text, "/start K7PQ2XM9");
  EXPECT_EQ(updates[0].message->chat.first_name, "Sam");
  EXPECT_FALSE(updates[0].message->from);
  EXPECT_EQ(updates[1].callback_query->data, "today");
  EXPECT_EQ(updates[1].callback_query->message->chat.type, "");  // missing type reads empty
  EXPECT_TRUE(updates[2].message && updates[2].callback_query);
  EXPECT_FALSE(updates[3].message || updates[3].callback_query);

  // Read strictly, one bad update fails the batch; split, it is skipped.
  const std::string with_bad = R"([{"update_id":20,"message":{"message_id":1,"chat":{"id":1,"type":null}}},
    {"update_id":21,"message":{"message_id":2,"chat":{"id":2}}}, {"message":{}}, {"update_id":22.5}])";
  EXPECT_FALSE(read_updates_response(R"({"ok":true,"result":)" + with_bad + "}"));
  auto raw = json::parse_json_value_text(with_bad);
  ASSERT_TRUE(raw);
  const UpdateBatch split = split_update_batch(*raw);
  ASSERT_EQ(split.updates.size(), 1u);
  EXPECT_EQ(split.updates[0].update_id, 21);
  ASSERT_EQ(split.skipped.size(), 3u);
  EXPECT_EQ(split.skipped[0].update_id, 20);
  EXPECT_FALSE(split.skipped[1].update_id);
  EXPECT_EQ(split.last_update_id, 21);
}

}  // namespace
}  // namespace pos::notifications
