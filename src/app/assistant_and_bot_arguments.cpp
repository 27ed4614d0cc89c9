#include "app/assistant_and_bot_arguments.hpp"

namespace pos::app {

Result<SkillsDocument> read_skills_document_argument(std::string_view command, const json::CommandArgs& args) {
  return json::read_arg<SkillsDocument>(command, args, "document");
}

}  // namespace pos::app
