// Records that a command argument reads: the assistant's skills document.
// The reader fails before the command does anything.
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

// Argument "document" of `command` (normally "save_ai_skills_document").
Result<SkillsDocument> read_skills_document_argument(std::string_view command, const json::CommandArgs& args);

}  // namespace pos::app
