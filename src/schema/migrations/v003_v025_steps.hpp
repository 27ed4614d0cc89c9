// A migration body that is a fixed list of schema statements, each required
// or tolerant (db/schema_steps.hpp says what a tolerant step forgives).
#pragma once

#include <initializer_list>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {

enum class StepKind { Required, Tolerant };

struct SchemaStep {
  StepKind kind;
  std::string_view sql;
};

inline Result<void> run_schema_steps(Connection& connection, std::initializer_list<SchemaStep> steps) {
  for (const SchemaStep& step : steps) {
    if (step.kind == StepKind::Required) TRY(run_required(connection, step.sql));
    else TRY(run_tolerant(connection, step.sql));
  }
  return {};
}

}  // namespace pos::db
