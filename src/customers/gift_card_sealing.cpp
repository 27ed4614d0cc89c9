#include "customers/gift_card_sealing.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "accounts/pin_hash.hpp"
#include "base/log.hpp"
#include "customers/gift_card_code.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::customers {

Result<void> seal_older_gift_card_codes(db::Connection& connection) {
  struct Older {
    std::int64_t id = 0;
    std::string code;
    std::string pin_hash;
  };
  const auto older = TRY(db::query_rows(connection,
                                        "SELECT id, code, COALESCE(pin_hash, '') FROM gift_cards "
                                        "WHERE instr(code, ?1) != 1 ORDER BY id",
                                        {kMaskedCodePrefix}, [](const db::Row& row) -> Result<Older> {
                                          return Older{TRY(row.get_int64(0)), TRY(row.get_text(1)),
                                                       TRY(row.get_text(2))};
                                        }));
  if (older.empty()) return {};
  const char* file = sqlite3_db_filename(connection.handle(), "main");
  if (file == nullptr || *file == '\0')
    return fail("The codes of older gift cards cannot be sealed: the database has no data folder");
  const auto data_dir = std::filesystem::path(file).parent_path();

  auto tx = TRY(db::Transaction::immediate(connection));
  for (const auto& card : older) {
    auto code_hash = TRY(gift_card_code_hash(data_dir, card.code));
    // Two older cards with the same printed code (or none) cannot both be
    // found by it; the later ones get a hash no typed code produces and must
    // be created again.
    const bool taken = typed_gift_card_code(card.code).empty() ||
                       TRY(db::query_row(connection,
                                         "SELECT EXISTS(SELECT 1 FROM gift_cards WHERE code_hash = ?1 AND id != ?2)",
                                         {code_hash, card.id}, db::read_int64)) != 0;
    if (taken) code_hash = "unmatchable-" + std::to_string(card.id);
    // The caller's hash of the PIN cannot be turned back into the PIN, so it
    // is kept wrapped: the holder's PIN no longer matches, but nothing weak
    // remains at rest.
    auto pin_hash = card.pin_hash;
    if (!pin_hash.empty() && !pin_hash.starts_with("$argon2")) pin_hash = TRY(accounts::hash_secret_argon2id(pin_hash));
    TRY(db::conn_execute(connection, "UPDATE gift_cards SET code = ?1, code_hash = ?2, pin_hash = ?3 WHERE id = ?4",
                         {mask_gift_card_code(card.code), code_hash, pin_hash, card.id}));
  }
  TRY(tx.commit());
  log::target("app_lib::database")->info("Sealed the codes of {} older gift cards", older.size());
  return {};
}

}  // namespace pos::customers
