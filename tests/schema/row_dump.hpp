// Rows of a query as "a|b|c" texts, so a test can compare whole rows at
// once: NULL as "NULL", integers and reals as written by fmt, texts as they
// are, blobs as "<blob>".
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/statement.hpp"

namespace pos::test {

inline std::vector<std::string> dump_rows(db::Connection& connection, const std::string& sql) {
  std::vector<std::string> rows;
  auto walked = db::for_each_row(connection, sql, {}, [&](const db::Row& row) -> Result<void> {
    std::string line;
    for (int i = 0; i < row.column_count(); ++i) {
      if (i > 0) line += '|';
      const db::SqlValue value = TRY(row.get_value(i));
      line += std::visit(
          [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, db::SqlNull>) return "NULL";
            else if constexpr (std::is_same_v<T, std::string>) return v;
            else if constexpr (std::is_same_v<T, db::Bytes>) return "<blob>";
            else return fmt::format("{}", v);
          },
          value);
    }
    rows.push_back(std::move(line));
    return {};
  });
  EXPECT_TRUE(walked) << sql << ": " << walked.error().message;
  return rows;
}

}  // namespace pos::test
