#include "sales/assistant_answer.hpp"

namespace pos::sales {

AssistantAnswer new_assistant_answer(std::string intent, double confidence, std::string answer,
                                     std::vector<json::Value> rows) {
  AssistantAnswer out;
  out.intent = std::move(intent);
  out.confidence = confidence;
  out.answer = std::move(answer);
  out.rows = std::move(rows);
  return out;
}

}  // namespace pos::sales
