// The answer record of the sales questions and of the assistant.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::sales {

struct AssistantAnswer {
  std::string intent;
  double confidence = 0;
  std::string answer;
  std::vector<json::Value> rows;  // result cards, JSON objects
  std::vector<json::Value> proposals;
  std::vector<json::Value> interview;
  std::optional<std::string> active_skill;

  friend bool operator==(const AssistantAnswer&, const AssistantAnswer&) = default;
};
POS_RECORD(AssistantAnswer, "AssistantAnswer",
           field("intent", &AssistantAnswer::intent, required),
           field("confidence", &AssistantAnswer::confidence, required),
           field("answer", &AssistantAnswer::answer, required),
           field("rows", &AssistantAnswer::rows, required),
           field("proposals", &AssistantAnswer::proposals, required),
           field("interview", &AssistantAnswer::interview, required),
           field("activeSkill", &AssistantAnswer::active_skill, optional));

// An answer with no proposals, no interview and no active skill.
AssistantAnswer new_assistant_answer(std::string intent, double confidence, std::string answer,
                                     std::vector<json::Value> rows);

}  // namespace pos::sales
