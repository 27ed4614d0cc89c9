// The phone shop's papers at size: a 200-contract page over 100,000
// contracts (the first page and one deep in the list, by cursor) beside a
// raw SELECT of the same 200 rows with every column copied out; and the save
// and load of an 8 MiB personal-data file through the sealed store beside
// bare AES-256-GCM sealing and opening of the same bytes. Each figure is the
// median of 5 runs after one warm-up; the ratio is operation / plain.
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/statement.hpp"
#include "phone/shop/phone_shop_blob_cipher.hpp"
#include "phone/shop/phone_shop_blob_store.hpp"
#include "phone/shop/phone_shop_contract_store.hpp"
#include "plain_sql.hpp"

namespace {

using namespace pos;
using namespace pos::bench;

constexpr int kContracts = 100'000;

// Contract i for phone i % 20,000, updated at second i of 2026 (ten
// contracts share each second, so the cursor meets equal times).
Result<void> seed(db::Connection& c) {
  TRY(db::conn_execute_no_params(c, "BEGIN IMMEDIATE"));
  TRY(db::conn_execute_no_params(
      c,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
      "INSERT INTO phone_shop_contracts (id, phone_register_id, language, contract_html, seller_signature_ref, "
      "cin_front_photo_ref, signed_at, contract_version, created_at, updated_at, created_by_id, created_by_name, "
      "updated_by_id, updated_by_name) "
      "SELECT printf('psc_%08x_%016x', i, i * 7919), i % 20000, 'fr', "
      "'<p>Contrat de vente du telephone numero ' || i || ' entre le vendeur et la boutique.</p>', "
      "'/pii/signature_' || i || '.png.enc', '/pii/contract_cin_' || i || '.jpg.enc', "
      "strftime('%Y-%m-%dT%H:%M:%S+00:00', 1767225600 + i / 10, 'unixepoch'), 1 + i / 20000, "
      "strftime('%Y-%m-%dT%H:%M:%S+00:00', 1767225600 + i / 10, 'unixepoch'), "
      "strftime('%Y-%m-%dT%H:%M:%S+00:00', 1767225600 + i / 10, 'unixepoch'), '1', 'Amal', '1', 'Amal' FROM n"));
  TRY(db::conn_execute_no_params(c, "COMMIT"));
  return {};
}

#define POS_PLAIN_COLUMNS                                                                                      \
  "SELECT id,phone_register_id,language,contract_html,seller_signature_ref,shop_signature_ref,cin_front_photo_ref," \
  "cin_back_photo_ref,device_photo_ref,imei_verified_at,signed_at,contract_version,version,created_at,updated_at,"  \
  "created_by_id,created_by_name,updated_by_id,updated_by_name,voided_at,void_reason,voided_by_id,voided_by_name,"  \
  "archived_at,archive_reason,archived_by_id,archived_by_name FROM phone_shop_contracts "
constexpr const char* kPlainFirstPage = POS_PLAIN_COLUMNS "ORDER BY updated_at DESC, id DESC LIMIT 200";
constexpr const char* kPlainNextPage =
    POS_PLAIN_COLUMNS "WHERE (updated_at,id)<(?1,?2) ORDER BY updated_at DESC, id DESC LIMIT 200";
#undef POS_PLAIN_COLUMNS

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::off);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pos-phone-shop-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    db::Database database = must(db::open_store_database(folder / "store.db"), "open");
    {
      auto guard = must(database.conn(), "lock");
      must(seed(*guard), "seed");
    }

    // The cursor of the 250th page: deep in the list, inside a run of equal times.
    phone::PageRequest deep;
    deep.limit = 200;
    {
      auto guard = must(database.conn(), "lock");
      auto row = must(db::query_row(*guard,
                                    "SELECT updated_at, id FROM phone_shop_contracts ORDER BY updated_at DESC, id DESC "
                                    "LIMIT 1 OFFSET 49995",
                                    {}, [](const db::Row& r) -> Result<std::pair<std::string, std::string>> {
                                      return std::make_pair(TRY(r.get_text(0)), TRY(r.get_text(1)));
                                    }),
                      "cursor");
      deep.before_updated_at = row.first;
      deep.before_id = row.second;
    }

    sqlite3* handle = nullptr;
    {
      auto guard = must(database.conn(), "lock");
      handle = guard->handle();
    }
    RawStatement plain_first(handle, kPlainFirstPage);
    RawStatement plain_next(handle, kPlainNextPage);
    const auto plain_page = [&](const phone::PageRequest& page) {
      return [&, page] {
        auto* s = page.before_updated_at ? plain_next.run({*page.before_updated_at, *page.before_id})
                                         : plain_first.run({});
        std::size_t cells = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
          for (int i = 0; i < sqlite3_column_count(s); ++i) {
            switch (sqlite3_column_type(s, i)) {
              case SQLITE_INTEGER: cells += sqlite3_column_int64(s, i) != 0; break;
              case SQLITE_TEXT: cells += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i))).size(); break;
              default: break;
            }
          }
        }
        if (cells == 0) die("plain page read nothing");
      };
    };
    const auto operation_page = [&](const phone::PageRequest& page) {
      return [&, page] {
        auto result = must(phone::db_phone_shop_contracts_list_page(database, page), "page");
        if (result.get("items")->as_array().size() != 200) die("page is not full");
      };
    };
    phone::PageRequest first;
    first.limit = 200;
    report("contract page 1 (200 of 100,000)", medians(operation_page(first), plain_page(first)),
           "records vs raw rows");
    report("contract page 250 (cursor)", medians(operation_page(deep), plain_page(deep)), "records vs raw rows");
    {
      auto guard = must(database.conn(), "lock");
      for (const auto& line : plan_of(guard->handle(), kPlainNextPage)) std::printf("  plan: %s\n", line.c_str());
    }

    // 8 MiB through the store (seal, file, metadata; read, open) beside bare sealing and opening.
    std::string content(phone::kMaxBlobBytes, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
    const phone::ShopClock clock = [] { return std::chrono::system_clock::now(); };
    const phone::ShopUser user{1, "Amal"};
    int round = 0;
    const auto store_round = [&] {
      // A different last byte each round, so that no save reuses an earlier file.
      content.back() = static_cast<char>(++round);
      auto path = must(phone::save_phone_shop_blob_content(database, folder, clock, user, "intake", "jpg", content),
                       "save");
      auto loaded = must(phone::load_phone_shop_blob(database, folder, path), "load");
      if (loaded.size() != content.size()) die("load answered another size");
    };
    const phone::BlobKey key = must(phone::load_blob_seal_key(folder), "key");
    const auto bare_round = [&] {
      auto sealed = must(phone::seal_pii_blob(key, content), "seal");
      auto opened = must(phone::open_pii_blob(key, sealed), "open");
      if (opened.size() != content.size()) die("open answered another size");
    };
    report("8 MiB save + load", medians(store_round, bare_round), "store vs bare AES-256-GCM");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
