// The JSON forms of the loyalty ledger: one ledger row, one reward, a page of
// ledger rows and the programme's figures. Rows and rewards are also the
// stored results of the idempotent loyalty operations, read back on a replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace pos::customers {

// One row of `loyalty_transactions`.
struct LoyaltyTransactionRecord {
  std::string id;
  std::string customer_id;
  std::string customer_name;
  std::string type;
  std::int64_t points = 0;
  std::int64_t balance_after = 0;
  std::string reference;
  std::optional<std::int64_t> sale_id;
  std::optional<std::string> reward_id;
  std::string created_at;
  std::string created_by;

  friend bool operator==(const LoyaltyTransactionRecord&, const LoyaltyTransactionRecord&) = default;
};

POS_RECORD(LoyaltyTransactionRecord, "LoyaltyTransactionRecord",
           field("id", &LoyaltyTransactionRecord::id, required),
           field("customer_id", &LoyaltyTransactionRecord::customer_id, required),
           field("customer_name", &LoyaltyTransactionRecord::customer_name, required),
           field("type", &LoyaltyTransactionRecord::type, required),
           field("points", &LoyaltyTransactionRecord::points, required),
           field("balance_after", &LoyaltyTransactionRecord::balance_after, required),
           field("reference", &LoyaltyTransactionRecord::reference, required),
           field("sale_id", &LoyaltyTransactionRecord::sale_id, optional),
           field("reward_id", &LoyaltyTransactionRecord::reward_id, optional),
           field("created_at", &LoyaltyTransactionRecord::created_at, required),
           field("created_by", &LoyaltyTransactionRecord::created_by, required));

// One row of `loyalty_rewards`; the value is `reward_value_micros` / 1,000,000.
struct LoyaltyRewardRecord {
  std::string id;
  std::string name;
  std::string description;
  std::int64_t points_cost = 0;
  std::string reward_type;
  double reward_value = 0;
  std::optional<std::string> product_barcode;
  std::vector<std::string> applicable_categories;
  bool active = true;
  std::int64_t max_redemptions = 0;
  std::int64_t times_redeemed = 0;
  std::string created_at;
  std::int64_t version = 1;

  friend bool operator==(const LoyaltyRewardRecord&, const LoyaltyRewardRecord&) = default;
};

POS_RECORD(LoyaltyRewardRecord, "LoyaltyRewardRecord",
           field("id", &LoyaltyRewardRecord::id, required),
           field("name", &LoyaltyRewardRecord::name, required),
           field("description", &LoyaltyRewardRecord::description, required),
           field("points_cost", &LoyaltyRewardRecord::points_cost, required),
           field("reward_type", &LoyaltyRewardRecord::reward_type, required),
           field("reward_value", &LoyaltyRewardRecord::reward_value, required),
           field("product_barcode", &LoyaltyRewardRecord::product_barcode, optional),
           field("applicable_categories", &LoyaltyRewardRecord::applicable_categories, required),
           field("active", &LoyaltyRewardRecord::active, required),
           field("max_redemptions", &LoyaltyRewardRecord::max_redemptions, required),
           field("times_redeemed", &LoyaltyRewardRecord::times_redeemed, required),
           field("created_at", &LoyaltyRewardRecord::created_at, required),
           field("version", &LoyaltyRewardRecord::version, required));

struct LoyaltyDailyActivity {
  std::string date;
  std::int64_t earned = 0;
  std::int64_t redeemed = 0;
};

POS_RECORD(LoyaltyDailyActivity, "LoyaltyDailyActivity", field("date", &LoyaltyDailyActivity::date, required),
           field("earned", &LoyaltyDailyActivity::earned, required),
           field("redeemed", &LoyaltyDailyActivity::redeemed, required));

struct LoyaltyCustomerActivity {
  std::string customer_id;
  std::string last_activity_at;
};

POS_RECORD(LoyaltyCustomerActivity, "LoyaltyCustomerActivity",
           field("customer_id", &LoyaltyCustomerActivity::customer_id, required),
           field("last_activity_at", &LoyaltyCustomerActivity::last_activity_at, required));

struct LoyaltyStats {
  std::int64_t earned = 0;
  std::int64_t bonus = 0;
  std::int64_t redeemed = 0;
  std::int64_t expired = 0;
  std::int64_t recent_earned = 0;
  std::int64_t recent_redeemed = 0;
  std::int64_t previous_earned = 0;
  std::int64_t active_members = 0;
  std::int64_t prior_members = 0;
  std::int64_t retained_members = 0;
  std::vector<LoyaltyDailyActivity> daily_activity;
  std::vector<LoyaltyCustomerActivity> customer_activity;
};

POS_RECORD(LoyaltyStats, "LoyaltyStats", field("earned", &LoyaltyStats::earned, required),
           field("bonus", &LoyaltyStats::bonus, required), field("redeemed", &LoyaltyStats::redeemed, required),
           field("expired", &LoyaltyStats::expired, required),
           field("recent_earned", &LoyaltyStats::recent_earned, required),
           field("recent_redeemed", &LoyaltyStats::recent_redeemed, required),
           field("previous_earned", &LoyaltyStats::previous_earned, required),
           field("active_members", &LoyaltyStats::active_members, required),
           field("prior_members", &LoyaltyStats::prior_members, required),
           field("retained_members", &LoyaltyStats::retained_members, required),
           field("daily_activity", &LoyaltyStats::daily_activity, required),
           field("customer_activity", &LoyaltyStats::customer_activity, required));

struct LoyaltyTransactionPage {
  std::vector<LoyaltyTransactionRecord> transactions;
  std::optional<std::string> next_before_created_at;
  std::optional<std::string> next_before_id;
  std::int64_t total_matching = 0;
};

POS_RECORD(LoyaltyTransactionPage, "LoyaltyTransactionPage",
           field("transactions", &LoyaltyTransactionPage::transactions, required),
           field("next_before_created_at", &LoyaltyTransactionPage::next_before_created_at, optional),
           field("next_before_id", &LoyaltyTransactionPage::next_before_id, optional),
           field("total_matching", &LoyaltyTransactionPage::total_matching, required));

}  // namespace pos::customers
