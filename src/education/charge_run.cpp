#include "education/charge_run.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/charge_rows.hpp"
#include "education/enrollment_billing.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

// A long-neglected enrolment catches up over several runs.
constexpr int kMostPeriodsPerRun = 24;

constexpr std::string_view kMonthlySql =
    "SELECT e.id,e.student_id,st.full_name,e.group_id,g.name,e.billing_mode,e.agreed_fee_cents-e.discount_cents,"
    "e.next_charge_date,g.end_date "
    "FROM education_enrollments e JOIN education_students st ON st.id=e.student_id "
    "JOIN education_groups g ON g.id=e.group_id "
    "WHERE e.status IN ('trial','active') AND e.billing_mode='monthly' AND e.next_charge_date IS NOT NULL "
    "AND e.next_charge_date <> '' AND e.next_charge_date <= ?1 AND (e.agreed_fee_cents - e.discount_cents) > 0 "
    "ORDER BY e.next_charge_date,e.id LIMIT 5000";

// Per-hour charges are keyed by session like per-session ones, so two held
// sessions on one day are both billed; a charge of the older per-day form
// ("hour:" and the date) still marks that day's sessions as charged.
constexpr std::string_view kSessionSql =
    "SELECT e.id,e.student_id,st.full_name,e.group_id,g.name,e.billing_mode,e.agreed_fee_cents-e.discount_cents,"
    "s.id,s.session_date,s.start_time "
    "FROM education_enrollments e JOIN education_students st ON st.id=e.student_id "
    "JOIN education_groups g ON g.id=e.group_id JOIN education_sessions s ON s.group_id=e.group_id "
    "WHERE e.status IN ('trial','active') AND e.billing_mode IN ('per_session','per_hour') "
    "AND s.status IN ('held','completed') AND s.session_date <= ?1 "
    "AND (e.agreed_fee_cents - e.discount_cents) > 0 "
    "AND NOT EXISTS (SELECT 1 FROM education_charges c WHERE c.enrollment_id=e.id AND c.status<>'void' "
    "AND (c.billing_period_key=('session:' || s.id) OR "
    "(e.billing_mode='per_hour' AND c.billing_period_key=('hour:' || s.session_date)))) "
    "ORDER BY s.session_date,s.start_time,e.id LIMIT 5000";

constexpr std::string_view kLegacyHourPrefix = "hour:";

// Whether the enrolment already has a non-void charge for the key (or, for a
// per-hour session, a charge of the older per-day key of its date).
Result<bool> period_charged(db::Connection& connection, std::string_view enrollment_id, std::string_view key,
                            std::string_view legacy_key) {
  auto found = TRY(db::query_optional_row(connection,
                                          "SELECT 1 FROM education_charges WHERE enrollment_id=?1 AND "
                                          "billing_period_key IN (?2,?3) AND status<>'void' LIMIT 1",
                                          {enrollment_id, key, legacy_key}, db::read_int64));
  return found.has_value();
}

// The older per-day key a per-hour session may have been billed under; for
// any other candidate a text no charge carries (the key itself).
std::string legacy_key_of(const EducationChargeRunCandidate& candidate) {
  if (candidate.billing_mode == "per_hour") return std::string(kLegacyHourPrefix) + candidate.due_date;
  return candidate.billing_period_key;
}

Result<void> add_monthly_candidates(db::Connection& connection, const EducationMonthlyBillingRow& row,
                                    std::chrono::sys_days as_of, std::vector<EducationChargeRunCandidate>& out) {
  std::chrono::sys_days period = TRY(parse_date_field(row.next_charge_date, "Next charge date"));
  const std::chrono::sys_days group_end = TRY(parse_date_field(row.group_end_date, "Group end date"));
  for (int counter = 0; counter < kMostPeriodsPerRun && period <= as_of && period <= group_end; ++counter) {
    const std::string key = make_billing_period_key("monthly", period, row.enrollment_id, std::nullopt);
    if (!TRY(period_charged(connection, row.enrollment_id, key, key))) {
      out.push_back(EducationChargeRunCandidate{row.enrollment_id, row.student_id, row.student_name, row.group_id,
                                                row.group_name, "monthly", key, format_iso_date(period),
                                                row.amount_cents,
                                                make_charge_description("monthly", period, std::nullopt)});
    }
    auto next = next_monthly_charge_date("monthly", period, group_end);
    if (!next) break;
    period = *next;
  }
  return {};
}

Result<EducationChargeRunCandidate> session_candidate(const EducationSessionChargeRow& row) {
  const auto day = TRY(parse_date_field(row.session_date, "Session date"));
  const std::string label = row.session_date + " " + row.start_time;
  return EducationChargeRunCandidate{row.enrollment_id,
                                     row.student_id,
                                     row.student_name,
                                     row.group_id,
                                     row.group_name,
                                     row.billing_mode,
                                     make_billing_period_key("per_session", day, row.enrollment_id, row.session_id),
                                     row.session_date,
                                     row.fee_cents,
                                     make_charge_description(row.billing_mode, day, label)};
}

// Inserts one candidate's charge; none when its period is charged already.
Result<std::optional<std::string>> insert_candidate(WriteScope& scope, const EducationChargeRunCandidate& candidate) {
  if (TRY(period_charged(scope.connection, candidate.enrollment_id, candidate.billing_period_key,
                         legacy_key_of(candidate))))
    return std::optional<std::string>();
  std::string id = new_prefixed_id("edu-charge", scope.context.now);
  const auto changed = TRY(db::conn_execute(
      scope.connection,
      "INSERT OR IGNORE INTO education_charges(id,student_id,enrollment_id,description,due_date,amount_cents,"
      "billing_period_key,created_by_user_id,created_by_name,created_at,updated_at) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)",
      {id, candidate.student_id, candidate.enrollment_id, candidate.description, candidate.due_date,
       candidate.amount_cents, candidate.billing_period_key, scope.context.user_id, scope.context.user_name,
       scope.timestamp}));
  if (changed == 0) return std::optional<std::string>();
  return std::optional<std::string>(std::move(id));
}

// Moves a monthly enrolment one month past the period just charged, or to
// NULL once that month lies after the group's end.
Result<void> advance_next_charge_date(WriteScope& scope, const EducationChargeRunCandidate& candidate) {
  const auto due = TRY(parse_date_field(candidate.due_date, "Charge due date"));
  const std::string end_text = TRY(db::query_row(
      scope.connection,
      "SELECT g.end_date FROM education_enrollments e JOIN education_groups g ON g.id=e.group_id WHERE e.id=?1",
      {candidate.enrollment_id}, db::read_text));
  const auto group_end = TRY(parse_date_field(end_text, "Group end date"));
  const auto next = next_monthly_charge_date("monthly", due, group_end);
  const std::optional<std::string> next_text =
      next ? std::optional<std::string>(format_iso_date(*next)) : std::optional<std::string>();
  TRY(db::conn_execute(scope.connection,
                       "UPDATE education_enrollments SET next_charge_date=?1, updated_at=?2, version=version+1 "
                       "WHERE id=?3",
                       {next_text, scope.timestamp, candidate.enrollment_id}));
  return {};
}

EducationChargeRunResult dry_result(std::chrono::sys_days as_of, std::vector<EducationChargeRunCandidate> candidates) {
  EducationChargeRunResult result;
  result.as_of_date = format_iso_date(as_of);
  result.dry_run = true;
  result.candidates = std::move(candidates);
  return result;
}

}  // namespace

Result<std::vector<EducationChargeRunCandidate>> collect_charge_run_candidates(db::Connection& connection,
                                                                                std::chrono::sys_days as_of) {
  const std::string as_of_text = format_iso_date(as_of);
  std::vector<EducationChargeRunCandidate> candidates;
  const auto monthly = TRY(db::query_rows(connection, kMonthlySql, {as_of_text}, read_monthly_billing_row));
  for (const auto& row : monthly) TRY(add_monthly_candidates(connection, row, as_of, candidates));
  const auto sessions = TRY(db::query_rows(connection, kSessionSql, {as_of_text}, read_session_charge_row));
  for (const auto& row : sessions) candidates.push_back(TRY(session_candidate(row)));
  return candidates;
}

Result<EducationChargeRunResult> db_education_preview_charge_run(db::Database& database,
                                                                 std::string_view as_of_date) {
  const auto as_of = TRY(parse_date_field(as_of_date, "As-of date"));
  auto guard = TRY(database.conn());
  return dry_result(as_of, TRY(collect_charge_run_candidates(*guard, as_of)));
}

Result<EducationChargeRunResult> db_education_run_charge_generation(db::Database& database,
                                                                    const EducationChargeRunInput& input,
                                                                    const WriteContext& context) {
  const auto as_of = TRY(parse_date_field(input.as_of_date, "As-of date"));
  const IdempotentRequest request{"charges.generate", input.idempotency_key, request_hash(input)};

  EducationChargeRunResult result;
  return run_education_write<EducationChargeRunResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationChargeRunResult> {
        auto replayed = read_charge_run_result(stored);
        if (!replayed) return refuse("Stored charge-run result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        auto candidates = TRY(collect_charge_run_candidates(scope.connection, as_of));
        if (input.dry_run) {
          result = dry_result(as_of, std::move(candidates));
          return WriteEffects{write_education_result(result), std::nullopt};
        }
        result.as_of_date = format_iso_date(as_of);
        result.dry_run = false;
        for (const auto& candidate : candidates) {
          auto id = TRY(insert_candidate(scope, candidate));
          if (!id) {
            ++result.skipped_existing;
            continue;
          }
          result.created_charge_ids.push_back(std::move(*id));
          if (candidate.billing_mode == "monthly") TRY(advance_next_charge_date(scope, candidate));
        }
        result.created_count = static_cast<std::int64_t>(result.created_charge_ids.size());
        result.candidates = std::move(candidates);

        std::string stored = write_education_result(result);
        const std::string details = json::to_text(json::Value::object({
            {"as_of_date", json::Value(result.as_of_date)},
            {"created_count", json::Value(result.created_count)},
            {"skipped_existing", json::Value(result.skipped_existing)},
        }));
        auto audit = education_audit("education.charges.generated", context, details, "education_charge_run",
                                     std::string(db::trim_unicode(input.idempotency_key)), stored);
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<EducationChargeRunResult> { return result; });
}

}  // namespace pos::education
