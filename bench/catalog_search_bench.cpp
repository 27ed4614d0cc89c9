// The five compatibility searches on generated catalogues of 5,000 and 375
// groups: 1,000 mixed queries each, median and p99 per search, beside a
// prepared SELECT that reads the same columns of every group into strings.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalogs/catalog_install.hpp"
#include "catalogs/compatibility_search.hpp"
#include "db/statement.hpp"
#include "schema/init_schema.hpp"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

const char* const kBrands[] = {"Samsung", "Xiaomi", "Redmi",  "iPhone", "OPPO",
                               "VIVO",    "Huawei", "Honor", "Realme", "Motorola"};
const char* const kSeries[] = {"A", "M", "NOTE ", "", "RENO ", "Y", "P", "X", "C", "G"};

std::string models_of(int i) {
  const int b = i % 10;
  std::string models;
  for (int k = 0; k < 3; ++k) {
    if (k) models += " / ";
    models += std::string(kBrands[b]) + " " + kSeries[(b + k) % 10] + std::to_string(i / 10 % 90 + k);
  }
  return models;
}

std::string groups_json(int count, const std::function<std::string(int)>& group) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += ",";
    out += group(i);
  }
  return out;
}

std::string head(int schema, std::string_view entries) {
  return "{\"schema_version\":" + std::to_string(schema) +
         ",\"provider\":\"bundled\",\"catalog_version\":\"2099-01-01\",\"built_at\":\"2026-01-01T00:00:00Z\"," +
         std::string(entries) + ",\"groups\":[";
}

std::string common(int i) {
  return "\"group_id\":\"g" + std::to_string(i) + "\",\"brand\":\"" + kBrands[i % 10] + "\",\"models_text\":\"" +
         models_of(i) + "\",\"search_text\":\"x\"";
}

template <class T>
T must(Result<T> r) {
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().message.c_str());
    std::abort();
  }
  return std::move(*r);
}

void install_all(db::Connection& c, int count) {
  const std::string part_types = R"("part_types":[{"part_type":"lcd","part_type_name":"LCD"},{"part_type":"oled","part_type_name":"OLED"}])";
  auto part = [](int i) {
    return "{" + common(i) + ",\"part_type\":\"" + (i % 2 ? "lcd" : "oled") + "\",\"part_label\":\"Part " +
           std::to_string(i % 97) + "\"}";
  };
  must(catalogs::install_case_catalog(
      c, head(1, R"("case_types":[{"case_type":"clear","case_type_name":"Clear"}])") +
             groups_json(count, [](int i) {
               return "{" + common(i) + ",\"case_type\":\"clear\",\"case_label\":\"Case " + std::to_string(i % 97) +
                      "\",\"case_ref\":\"R\",\"source_name\":\"S\",\"source_url\":\"https://fit.example.com\","
                      "\"source_date\":\"2026-01-05\"}";
             }) + "]}"));
  must(catalogs::install_battery_catalog(
      c, head(2, R"("part_types":[{"part_type":"battery","part_type_name":"Battery"}])") +
             groups_json(count, [](int i) {
               return "{" + common(i) + ",\"part_type\":\"battery\",\"battery_code\":\"BN" + std::to_string(4000 + i) +
                      "\",\"part_label\":\"Battery " + std::to_string(i % 97) +
                      "\",\"nominal_capacity_mah\":4000,\"nominal_voltage\":3.85,\"cell_count\":1}";
             }) + "]}"));
  must(catalogs::install_display_catalog(c, head(2, part_types) + groups_json(count, part) + "]}"));
  must(catalogs::install_charging_catalog(c, head(2, part_types) + groups_json(count, part) + "]}"));
  must(catalogs::install_screen_protector_catalog(
      c, head(1, R"("sources":[{"line_id":"l","line_name":"Line","source_date":"2026-01-01","source_url":"bundled://l/2026-01-01",)"
                 R"("sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}])") +
             groups_json(count, [](int i) { return "{" + common(i) + ",\"line_id\":\"l\",\"source_date\":\"2026-01-01\"}"; }) +
             "]}"));
}

std::vector<std::string> mixed_queries() {
  std::vector<std::string> queries;
  for (int i = 0; i < 1000; ++i) {
    switch (i % 5) {
      case 0: queries.push_back("Galaxy A" + std::to_string(i % 90)); break;
      case 1: queries.push_back("Redmi Note " + std::to_string(i % 90)); break;
      case 2: queries.push_back("iPhone " + std::to_string(i % 90) + " Pro"); break;
      case 3: queries.push_back("BN" + std::to_string(4000 + i)); break;
      default: queries.push_back("Reno " + std::to_string(i % 90) + " case"); break;
    }
  }
  return queries;
}

struct Figures {
  double median_ms;
  double p99_ms;
};

Figures time_each(const std::vector<std::string>& queries, const std::function<void(const std::string&)>& run) {
  std::vector<double> ms;
  ms.reserve(queries.size());
  for (const auto& q : queries) {
    const auto start = Clock::now();
    run(q);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// The same columns of every group of the catalogue, read into strings.
void plain_select(const db::Database& database, std::string_view sql, int columns) {
  auto guard = database.conn().value();
  std::vector<std::string> values;
  db::for_each_row(*guard, sql, std::span<const db::Param>(), [&](const db::Row& row) -> Result<void> {
    for (int k = 0; k < columns; ++k) {
      auto text = row.get_optional_text(k);
      values.push_back(text && *text ? **text : std::string());
    }
    return {};
  }).value();
}

template <class Search>
void report(const char* name, int groups, const db::Database& database, const std::vector<std::string>& queries,
            Search search, std::string_view sql, int columns) {
  const Figures ours = time_each(queries, [&](const std::string& q) {
    auto r = search(database, q, std::nullopt, std::nullopt);
    if (!r && r.error().message.find("Enter") == std::string::npos) std::abort();
  });
  const Figures plain = time_each(queries, [&](const std::string&) { plain_select(database, sql, columns); });
  std::printf("%-16s %5d groups  search median %.3f ms p99 %.3f ms | select median %.3f ms p99 %.3f ms | ratio %.2f\n",
              name, groups, ours.median_ms, ours.p99_ms, plain.median_ms, plain.p99_ms,
              ours.median_ms / plain.median_ms);
}

void run(int groups) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("pos-catalog-search-bench-" + std::to_string(::getpid()) + "-" + std::to_string(groups));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  auto database = db::open_store_database(folder / "store.db").value();
  {
    auto guard = database.conn().value();
    install_all(*guard, groups);
  }
  const auto queries = mixed_queries();
  report("case", groups, database, queries, catalogs::search_case_compatibility,
         "SELECT group_id, case_type, brand, models_text, case_label, case_ref, source_name, source_url, source_date "
         "FROM case_compatibility_groups WHERE provider='bundled'",
         9);
  report("battery", groups, database, queries, catalogs::search_battery_compatibility,
         "SELECT group_id, part_type, brand, battery_code, models_text, part_label, nominal_capacity_mah, "
         "nominal_voltage, cell_count FROM battery_compatibility_groups WHERE provider='bundled'",
         6);
  report("display", groups, database, queries, catalogs::search_display_compatibility,
         "SELECT group_id, part_type, brand, models_text, part_label FROM display_compatibility_groups "
         "WHERE provider='bundled'",
         5);
  report("charging", groups, database, queries, catalogs::search_charging_compatibility,
         "SELECT group_id, part_type, brand, models_text, part_label FROM charging_compatibility_groups "
         "WHERE provider='bundled'",
         5);
  report("screen protector", groups, database, queries, catalogs::search_screen_protector_compatibility,
         "SELECT group_id, line_id, brand, models_text, source_date FROM screen_protector_compatibility_groups "
         "WHERE provider='bundled'",
         5);
  std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
  run(375);
  run(5000);
  std::printf("targets: search within 3x the select, and at most 1 ms at 375 groups\n");
  return 0;
}
