// Records that two command arguments read: the assistant's skills document
// and the role of a notification channel. The readers fail before the command
// does anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/args.hpp"
#include "json/json.hpp"

namespace pos::app {

// One skill of the assistant.
struct SkillManifest {
  std::string id;
  std::string name;
  std::string description;
  std::string instructions;
  bool enabled = false;
  bool builtin = false;
  std::vector<std::string> capabilities;

  friend bool operator==(const SkillManifest&, const SkillManifest&) = default;
};
POS_RECORD(SkillManifest, "SkillManifest",
           field("id", &SkillManifest::id, required),
           field("name", &SkillManifest::name, required),
           field("description", &SkillManifest::description, required),
           field("instructions", &SkillManifest::instructions, required),
           field("enabled", &SkillManifest::enabled, required),
           field("builtin", &SkillManifest::builtin, required),
           field("capabilities", &SkillManifest::capabilities, default_value));

// The shop's skill settings: built-in skills switched off and its own skills.
// Every field may be left out; null is refused like any other wrong type.
struct SkillsDocument {
  std::uint32_t version = 0;
  std::vector<std::string> disabled_builtin_ids;
  std::vector<SkillManifest> custom;

  friend bool operator==(const SkillsDocument&, const SkillsDocument&) = default;
};
POS_RECORD(SkillsDocument, "SkillsDocument",
           field("version", &SkillsDocument::version, default_value),
           field("disabledBuiltinIds", &SkillsDocument::disabled_builtin_ids, default_value),
           field("custom", &SkillsDocument::custom, default_value));

// Who a notification channel speaks to.
enum class BotRole { Owner, Manager, Workshop, Cashier };
POS_ENUM(BotRole,
         variant(BotRole::Owner, "owner"),
         variant(BotRole::Manager, "manager"),
         variant(BotRole::Workshop, "workshop"),
         variant(BotRole::Cashier, "cashier"));

// Argument "document" of `command` (normally "save_ai_skills_document").
Result<SkillsDocument> read_skills_document_argument(std::string_view command, const json::CommandArgs& args);
// Argument "role" of `command` (normally "notifications_set_channel_role").
Result<BotRole> read_bot_role_argument(std::string_view command, const json::CommandArgs& args);

}  // namespace pos::app
