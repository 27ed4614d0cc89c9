// The manager's review queue of held break changes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "time_clock_test_support.hpp"

namespace pos::test {
namespace {

class ProposalTest : public TimeClockTest {
 protected:
  std::int64_t propose(std::int64_t shift, std::int64_t owner, const std::string& breaks,
                       const std::string& proposed_at = "2026-03-01 09:00:00") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO pending_break_proposals (shift_id, user_id, breaks_json, proposed_at, "
                                 "proposer_user, reason) VALUES (?1, ?2, ?3, ?4, 'Amina', 'validator_read_failure: x')",
                                 {shift, owner, breaks, proposed_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string decide(std::int64_t proposal, const std::string& decision) {
    return call_text("resolve_pending_break_proposal",
                     fmt::format(R"({{"proposalId":{},"decision":"{}"}})", proposal, decision));
  }

  std::string proposal_state(std::int64_t proposal) {
    return text_of_query(
        "SELECT status || '|' || COALESCE(resolved_at, '-') || '|' || COALESCE(resolver_user, '-') "
        "FROM pending_break_proposals WHERE id = " +
        std::to_string(proposal));
  }

  std::string shift_breaks(std::int64_t shift) {
    return text_of_query("SELECT breaks_json FROM time_shifts WHERE id = " + std::to_string(shift));
  }
};

TEST_F(ProposalTest, ADecisionInAnyLetterCaseIsTakenOnceAndAudited) {
  const auto owner = add_user("Amina", "cashier");
  sign_in("Malik", "manager");
  const auto shift = insert_shift(owner, "2026-03-01T08:00:00Z");
  // Breaks the rules would refuse are applied as proposed.
  const std::string against_rules = R"([{"start":"2020-01-01T00:00:00Z","end":"2020-01-01T00:00:00Z"}])";
  struct Case {
    const char* decision;
    const char* answer;
    const char* status;  // nullptr: the proposal stays pending
  };
  const Case cases[] = {
      {" approved", "ERR: invalid_decision", nullptr},
      {"approve", "ERR: invalid_decision", nullptr},
      {"Approved", "null", "approved"},
      {"APPROVED", "null", "approved"},
      {"rEjEcTeD", "null", "rejected"},
  };
  for (const auto& c : cases) {
    exec("UPDATE time_shifts SET breaks_json = '[]'");
    evaluated_.clear();
    const auto proposal = propose(shift, owner, against_rules);
    const auto audits = audit_rows("time_clock.break_proposal_resolved");
    EXPECT_EQ(decide(proposal, c.decision), c.answer) << c.decision;
    if (c.status == nullptr) {
      EXPECT_EQ(proposal_state(proposal), "pending|-|-") << c.decision;
      EXPECT_EQ(audit_rows("time_clock.break_proposal_resolved"), audits) << c.decision;
      continue;
    }
    const bool approved = std::string(c.status) == "approved";
    EXPECT_EQ(proposal_state(proposal), std::string(c.status) + "|" + kPinnedNowText + "|Malik") << c.decision;
    EXPECT_EQ(shift_breaks(shift), approved ? against_rules : "[]") << c.decision;
    EXPECT_EQ(evaluated(), approved ? std::vector<std::int64_t>{owner} : std::vector<std::int64_t>{}) << c.decision;
    EXPECT_EQ(last_audit("time_clock.break_proposal_resolved", "details"),
              fmt::format(R"({{"decision":"{}","proposal_id":{}}})", c.status, proposal));
    EXPECT_EQ(last_audit("time_clock.break_proposal_resolved",
                         "severity || ' ' || entity_type || ' ' || entity_id || ' ' || user"),
              "medium pending_break_proposals " + std::to_string(proposal) + " Malik");

    // Decided once: neither decision finds it again, and nothing more is written.
    exec("UPDATE time_shifts SET breaks_json = '[\"later\"]'");
    for (const char* again : {"approved", "rejected"}) {
      EXPECT_EQ(decide(proposal, again), "ERR: proposal_not_found_or_already_resolved");
      EXPECT_EQ(shift_breaks(shift), "[\"later\"]");
    }
    EXPECT_EQ(audit_rows("time_clock.break_proposal_resolved"), audits + 1);
  }
  for (const char* decision : {"approved", "rejected"})
    EXPECT_EQ(decide(424242, decision), "ERR: proposal_not_found_or_already_resolved");

  sign_in("Amina2", "cashier");
  EXPECT_EQ(decide(propose(shift, owner, "[]"), "approved"), "ERR: Permission denied: time_clock.manage");
}

TEST_F(ProposalTest, OfTwoSimultaneousApprovalsOneWinsAndTheShiftIsWrittenOnce) {
  const auto owner = add_user("Amina", "cashier");
  sign_in("Malik", "manager");
  const auto shift = insert_shift(owner, "2026-03-01T08:00:00Z");
  for (int round = 0; round < 5; ++round) {
    evaluated_.clear();
    const auto proposal = propose(shift, owner, "[\"round " + std::to_string(round) + "\"]");
    auto first = std::async(std::launch::async, [&] { return decide(proposal, "approved"); });
    auto second = std::async(std::launch::async, [&] { return decide(proposal, "APPROVED"); });
    const std::string a = first.get(), b = second.get();
    EXPECT_EQ((a == "null") + (b == "null"), 1) << a << " / " << b;
    EXPECT_EQ(
        (a == "ERR: proposal_not_found_or_already_resolved") + (b == "ERR: proposal_not_found_or_already_resolved"), 1);
    EXPECT_EQ(evaluated().size(), 1u);
    EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'time_clock.break_proposal_resolved' AND "
                         "entity_id = '" +
                         std::to_string(proposal) + "'"),
              1);
  }
}

TEST_F(ProposalTest, AnApprovalWhoseShiftIsGoneChangesNothing) {
  sign_in("Malik", "manager");
  const auto proposal = propose(777777, 0, "[]");
  EXPECT_EQ(decide(proposal, "approved"), "ERR: shift_not_found");
  EXPECT_EQ(proposal_state(proposal), "pending|-|-");
  EXPECT_EQ(audit_rows("time_clock.break_proposal_resolved"), 0);
  EXPECT_EQ(decide(proposal, "rejected"), "null");
}

TEST_F(ProposalTest, ListingOwnProposalsNeedsNoKeyOthersNeedTheManagers) {
  const auto amina = sign_in("Amina", "cashier");
  const auto bilal = add_user("Bilal", "cashier");
  const auto a1 = propose(1, amina.id, "[1]", "2026-03-01 09:00:00");
  const auto a2 = propose(2, amina.id, "[2]", "2026-03-01 09:00:00");  // same second: higher id first
  const auto a0 = propose(3, amina.id, "[0]", "2026-02-28 09:00:00");
  const auto b1 = propose(4, bilal, "[b]", "2026-03-01 11:00:00");
  const auto orphan = propose(5, 0, "[o]", "2026-03-01 12:00:00");
  exec(
      "UPDATE pending_break_proposals SET status = 'rejected', resolved_at = 'x', resolver_user = 'Malik' "
      "WHERE id = " +
      std::to_string(a0));

  auto ids = [this](const std::string& body) {
    const std::string answer = call_text("list_pending_break_proposals", body);
    const auto parsed = json::parse_json_value_text(answer);
    std::vector<std::int64_t> out;
    if (!parsed || !parsed->is_array()) {
      ADD_FAILURE() << body << ": " << answer;
      return out;
    }
    for (const auto& p : parsed->as_array()) out.push_back(p.get("id")->as_int());
    return out;
  };
  const std::string own = id_body("userId", amina.id);
  EXPECT_EQ(ids(own), (std::vector<std::int64_t>{a2, a1}));
  EXPECT_EQ(ids(R"({"userId":)" + std::to_string(amina.id) + R"(,"includeResolved":true})"),
            (std::vector<std::int64_t>{a2, a1, a0}));
  EXPECT_EQ(call_text("list_pending_break_proposals", id_body("userId", bilal)),
            "ERR: Permission denied: time_clock.manage");
  EXPECT_EQ(call_text("list_pending_break_proposals"), "ERR: Permission denied: time_clock.manage");

  sign_in("Malik", "manager");
  EXPECT_EQ(ids("{}"), (std::vector<std::int64_t>{orphan, b1, a2, a1}));
  EXPECT_EQ(ids(R"({"userId":0,"includeResolved":null})"), (std::vector<std::int64_t>{orphan}));
  const auto all =
      json::parse_json_value_text(call_text("list_pending_break_proposals", R"({"includeResolved":true})"));
  ASSERT_TRUE(all && all->is_array());
  const auto& resolved = all->as_array().back();
  EXPECT_EQ(resolved.get("id")->as_int(), a0);
  EXPECT_EQ(resolved.get("resolver_user")->as_string(), "Malik");
  EXPECT_TRUE(all->as_array().front().get("resolved_at")->is_null());
  EXPECT_EQ(all->as_array().front().get("breaks_json")->as_string(), "[o]");
}

}  // namespace
}  // namespace pos::test
