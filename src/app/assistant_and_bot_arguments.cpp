#include "app/assistant_and_bot_arguments.hpp"

namespace pos::app {

Result<SkillsDocument> read_skills_document_argument(std::string_view command, const json::CommandArgs& args) {
  return json::read_arg<SkillsDocument>(command, args, "document");
}

Result<BotPhoneHit> read_bot_phone_hit(const db::Row& row) {
  return BotPhoneHit{
      .id = TRY(row.get_int64(0)),
      .brand = TRY(row.get_text(1)),
      .model = TRY(row.get_text(2)),
      .imei = TRY(row.get_text(3)),
      .imei2 = TRY(row.get_text(4)),
      .serial_number = TRY(row.get_text(5)),
  };
}

}  // namespace pos::app
