#include "customers/gift_card_proof.hpp"

#include "accounts/pin_hash.hpp"
#include "base/crypto_text.hpp"
#include "base/log.hpp"
#include "customers/gift_card_code.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

std::unexpected<Error> refused() {
  return std::unexpected(db::invalid_parameter_error("Gift card verification failed"));
}

}  // namespace

Result<std::string> presented_code_hash(std::string_view code, const std::filesystem::path& data_dir) {
  if (typed_gift_card_code(code).empty()) return refused();
  auto hash = gift_card_code_hash(data_dir, code);
  if (!hash) {
    log::target("app_lib::database")->warn("Gift card code could not be checked: {}", hash.error().message);
    return refused();
  }
  return hash;
}

Result<void> check_gift_card_proof(std::string_view presented_hash, std::string_view pin,
                                   std::string_view stored_code_hash, const std::string& stored_pin_hash) {
  if (!constant_time_equal(presented_hash, stored_code_hash)) return refused();
  if (stored_pin_hash.empty()) return {};
  if (db::trim_unicode(pin).empty()) return std::unexpected(db::invalid_parameter_error("Gift card PIN is required"));
  if (!accounts::verify_secret_argon2(pin, stored_pin_hash)) return refused();
  return {};
}

Result<void> verify_gift_card_holder(db::Connection& connection, std::int64_t card_id, std::string_view code,
                                     std::string_view pin, const std::filesystem::path& data_dir) {
  struct Stored {
    std::string code_hash;
    std::string pin_hash;
  };
  const auto stored = TRY(db::query_row(connection,
                                        "SELECT code_hash, COALESCE(pin_hash, '') FROM gift_cards WHERE id = ?1",
                                        {card_id}, [](const db::Row& row) -> Result<Stored> {
                                          return Stored{TRY(row.get_text(0)), TRY(row.get_text(1))};
                                        }));
  const auto presented = TRY(presented_code_hash(code, data_dir));
  return check_gift_card_proof(presented, pin, stored.code_hash, stored.pin_hash);
}

}  // namespace pos::customers
