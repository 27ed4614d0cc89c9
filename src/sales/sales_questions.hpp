// Short questions about the shop's sales answered from the database without
// any AI provider: best customer, best day, top product, 30-day margin,
// stock-out risks and today's takings. Questions are recognised by key words
// in English, French and Arabic (and two Latin spellings of Arabic words);
// answers are written in English, French or Arabic.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "sales/assistant_answer.hpp"

namespace pos::sales {

// The French text for exactly "fr", the Arabic for exactly "ar", else English.
std::string pick_language_text(std::string_view language, std::string_view english, std::string_view french,
                               std::string_view arabic);

// Holds the connection for its whole run and writes nothing. Fails only when
// the lock cannot be had or the stock-out query cannot be prepared; a
// question that matches nothing answers the intent "unknown" with a hint.
Result<AssistantAnswer> answer_sales_question(const db::Database& db, std::string_view question,
                                              std::string_view language);

}  // namespace pos::sales
