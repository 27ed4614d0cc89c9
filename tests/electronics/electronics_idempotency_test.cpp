// Repeating a registration under an idempotency key, the request hash, and
// the actor every change names.
#include <future>
#include <vector>

#include "base/crypto_text.hpp"
#include "electronics/electronics_audit.hpp"
#include "electronics/electronics_idempotency.hpp"
#include "electronics/electronics_item_create.hpp"
#include "electronics_item_fixture.hpp"

namespace pos::electronics {
namespace {

using test::ElectronicsItemTest;

class ElectronicsIdempotency : public ElectronicsItemTest {};

constexpr const char* kDevice = R"({"brand":"B","model":"M","serial_number":"k-1"})";

TEST_F(ElectronicsIdempotency, ARepeatAnswersTheFirstRecordAndAnotherRequestIsRefused) {
  const auto user = sign_in("Tess", "technician");
  const std::string first = create(kDevice, "{}", "key-1");
  const auto id = std::stoll(member(first, "id"));
  // The item changes afterwards; a repeat still answers the stored record.
  exec("UPDATE electronics_register SET notes='changed', version=5 WHERE id=" + std::to_string(id));
  EXPECT_EQ(create(kDevice, "{}", "key-1"), first);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), 1);

  EXPECT_EQ(text("SELECT idempotency_key || '|' || command || '|' || entity_id || '|' || version || '|' || "
                 "created_by_id || '|' || updated_by_name || '|' || (created_at = updated_at) || '|' || "
                 "substr(id, 1, 4) FROM electronics_idempotency"),
            "key-1|electronics_register.create_with_product|" + std::to_string(id) + "|1|" +
                std::to_string(user.id) + "|Tess|1|eid_");
  EXPECT_EQ(text("SELECT result_json FROM electronics_idempotency"), first);
  // The hash is over the request as sent, with the key untrimmed.
  EXPECT_EQ(text("SELECT request_hash FROM electronics_idempotency"),
            sha256_hex(R"({"device":{"brand":"B","model":"M","serial_number":"k-1"},"idempotency_key":"key-1",)"
                       R"("product":{}})"));

  const std::string conflict =
      "ERR: Invalid parameter name: idempotency key was already used by electronics_register.create_with_product "
      "with a different request";
  EXPECT_EQ(create(R"({"brand":"B","model":"M","serial_number":"k-2"})", "{}", "key-1"), conflict);
  EXPECT_EQ(create(kDevice, "null", "key-1"), conflict);
  // Blanks around the key find the same row, but the request differs.
  EXPECT_EQ(create(kDevice, "{}", "  key-1 "), conflict);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_idempotency"), 1);
}

TEST_F(ElectronicsIdempotency, RepeatsSentAtOnceMakeOneItem) {
  sign_in("Tess", "technician");
  std::vector<std::future<std::string>> calls;
  for (int i = 0; i < 4; ++i) calls.push_back(std::async(std::launch::async, [&] { return create(kDevice, "{}", "k"); }));
  std::vector<std::string> answers;
  for (auto& call : calls) answers.push_back(call.get());
  for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());
  EXPECT_EQ(member(answers.front(), "serial_number"), R"("k-1")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM products"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit"), 1);
}

TEST_F(ElectronicsIdempotency, ABlankKeyIsNoKeyAndACorruptStoredResultIsReported) {
  sign_in("Tess", "technician");
  create_ok(R"({"brand":"B","model":"M","serial_number":"b-1"})");
  EXPECT_EQ(member(create(R"({"brand":"B","model":"M","serial_number":"b-2"})", "null", "   "), "serial_number"),
            R"("b-2")");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_idempotency"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 2);

  create(kDevice, "null", "key-2");
  exec("UPDATE electronics_idempotency SET result_json='{\"id\":' WHERE idempotency_key='key-2'");
  EXPECT_EQ(create(kDevice, "null", "key-2").rfind("ERR: Invalid parameter name: stored idempotency result is corrupt: ", 0),
            0u);
}

TEST_F(ElectronicsIdempotency, TheRequestHashIgnoresMemberOrderButNotContent) {
  auto a = json::parse_json_value_text(R"({"b":[1,{"y":2,"x":"é"}],"a":null})");
  auto b = json::parse_json_value_text(R"({"a":null,"b":[1,{"x":"é","y":2}]})");
  auto c = json::parse_json_value_text(R"({"a":null,"b":[1,{"x":"é","y":3}]})");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(electronics_request_hash(*a), electronics_request_hash(*b));
  EXPECT_NE(electronics_request_hash(*a), electronics_request_hash(*c));
  EXPECT_EQ(electronics_request_hash(*a), sha256_hex(R"({"a":null,"b":[1,{"x":"é","y":2}]})"));
  EXPECT_EQ(electronics_request_hash(json::Value(json::Object())),
            "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

TEST_F(ElectronicsIdempotency, OnlyATrustedActorMayChangeTheRegister) {
  struct Case {
    std::int64_t id;
    const char* name;
    const char* actor;  // id|name, or empty for a refusal
  } cases[] = {{0, "Ann", ""}, {-4, "Ann", ""}, {7, "   ", ""}, {7, "", ""}, {7, " Ann\t", "7|Ann"}};
  for (const auto& c : cases) {
    auto actor = require_trusted_actor(c.id, c.name);
    if (*c.actor == '\0') {
      ASSERT_FALSE(actor) << c.id << c.name;
      EXPECT_EQ(actor.error().message, "Invalid parameter name: a trusted actor user id and name are required");
    } else {
      ASSERT_TRUE(actor) << actor.error().message;
      EXPECT_EQ(actor->id + "|" + actor->name, c.actor);
    }
  }
  auto refused = db_electronics_register_create(*db_, *json::parse_json_value_text(kDevice), std::nullopt,
                                                std::string("k"), 0, "Ann");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Invalid parameter name: a trusted actor user id and name are required");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_idempotency"), 0);
}

}  // namespace
}  // namespace pos::electronics
