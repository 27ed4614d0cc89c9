#include "restaurant/modifier_store.hpp"

#include <array>
#include <cstdio>

#include "base/crypto_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/modifier_input.hpp"

namespace pos::restaurant {
namespace {

// "modgrp_" + milliseconds since 1970 + "_" + a fresh 32-bit random number.
std::string new_public_id(std::chrono::system_clock::time_point now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::array<std::uint8_t, 4> bytes{};
  random_bytes(bytes);
  const std::uint32_t random = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  std::array<char, 9> hex{};
  std::snprintf(hex.data(), hex.size(), "%08x", random);
  return "modgrp_" + std::to_string(ms) + "_" + hex.data();
}

Result<void> insert_modifiers(db::Connection& c, std::int64_t group_id, const std::vector<ModifierInput>& modifiers) {
  for (const auto& m : modifiers) {
    TRY(db::conn_execute(c,
                         "INSERT INTO modifiers (group_id, name, price_cents, is_default, is_active) "
                         "VALUES (?1, ?2, ?3, ?4, ?5)",
                         {group_id, m.name, m.price_cents, m.is_default, m.is_active}));
  }
  return {};
}

Result<Modifier> read_modifier_row(const db::Row& row) {
  return Modifier{
      .id = TRY(row.get_int64(0)),
      .name = TRY(row.get_text(1)),
      .price_cents = TRY(row.get_int64(2)),
      .is_default = TRY(row.get_bool(3)),
      .is_active = TRY(row.get_bool(4)),
  };
}

// A group row without its modifiers; a NULL maximum reads as one choice.
Result<ModifierGroup> read_modifier_group_row(const db::Row& row) {
  ModifierGroup group;
  group.id = TRY(row.get_int64(0));
  group.public_id = TRY(row.get_text(1));
  group.name = TRY(row.get_text(2));
  group.selection_type = TRY(row.get_text(3));
  group.is_required = TRY(row.get_bool(4));
  group.min_selections = TRY(row.get_int64(5));
  group.max_selections = TRY(row.get_optional_int64(6)).value_or(1);
  group.created_at = TRY(row.get_text(7));
  return group;
}

}  // namespace

Result<std::int64_t> db_add_modifier_group(db::Database& db, const json::Value& group,
                                           std::chrono::system_clock::time_point now) {
  const auto fields = read_group_fields(group);
  const auto modifiers = read_modifier_list(group);
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(db::conn_execute(c,
                       "INSERT INTO modifier_groups (public_id, name, selection_type, is_required, "
                       "min_selections, max_selections) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {new_public_id(now), fields.name.value_or(""), fields.selection_type.value_or("single"),
                        fields.is_required.value_or(false), fields.min_selections.value_or(0),
                        fields.max_selections.value_or(1)}));
  const auto id = db::last_insert_rowid(c);
  if (modifiers) TRY(insert_modifiers(c, id, *modifiers));
  TRY(tx.commit());
  return id;
}

Result<void> db_update_modifier_group(db::Database& db, std::int64_t id, const json::Value& data) {
  const auto fields = read_group_fields(data);
  const auto modifiers = read_modifier_list(data);
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  // A change that meets no live group is no change: say so, and touch no
  // modifier rows.
  const auto changed = TRY(db::conn_execute(c,
                       "UPDATE modifier_groups SET name = COALESCE(?2, name), "
                       "selection_type = COALESCE(?3, selection_type), is_required = COALESCE(?4, is_required), "
                       "min_selections = COALESCE(?5, min_selections), max_selections = COALESCE(?6, max_selections) "
                       "WHERE id = ?1 AND deleted_at IS NULL",
                       {id, fields.name, fields.selection_type, fields.is_required, fields.min_selections,
                        fields.max_selections}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  if (modifiers) {
    TRY(db::conn_execute(c, "UPDATE modifiers SET deleted_at = datetime('now') WHERE group_id = ?1", {id}));
    TRY(insert_modifiers(c, id, *modifiers));
  }
  return tx.commit();
}

Result<void> db_delete_modifier_group(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto changed =
      TRY(db::conn_execute(c, "UPDATE modifier_groups SET deleted_at = datetime('now') WHERE id = ?1", {id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  TRY(db::conn_execute(c, "UPDATE modifiers SET deleted_at = datetime('now') WHERE group_id = ?1", {id}));
  return tx.commit();
}

Result<std::vector<ModifierGroup>> db_get_all_modifier_groups(db::Database& db) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto groups = TRY(db::query_rows(c,
                                   "SELECT id, public_id, name, selection_type, is_required, min_selections, "
                                   "max_selections, created_at FROM modifier_groups WHERE deleted_at IS NULL "
                                   "ORDER BY name ASC",
                                   {}, read_modifier_group_row));
  for (auto& group : groups) {
    group.modifiers = TRY(db::query_rows(c,
                                         "SELECT id, name, price_cents, is_default, is_active FROM modifiers "
                                         "WHERE group_id = ?1 AND deleted_at IS NULL ORDER BY name ASC",
                                         {group.id}, read_modifier_row));
  }
  return groups;
}

Result<std::vector<std::int64_t>> db_get_product_modifier_groups(db::Database& db, const std::string& barcode) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, "SELECT group_id FROM product_modifier_links WHERE product_barcode = ?1", {barcode},
                        [](const db::Row& row) { return row.get_int64(0); });
}

Result<void> db_set_product_modifier_groups(db::Database& db, const std::string& barcode,
                                            const std::vector<std::int64_t>& group_ids) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(db::conn_execute(c, "DELETE FROM product_modifier_links WHERE product_barcode = ?1", {barcode}));
  for (const auto group_id : group_ids) {
    TRY(db::conn_execute(c, "INSERT INTO product_modifier_links (product_barcode, group_id) VALUES (?1, ?2)",
                         {barcode, group_id}));
  }
  return tx.commit();
}

}  // namespace pos::restaurant
