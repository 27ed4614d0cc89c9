// The answers of pairing and of the language command, each in English,
// French and Arabic (index 0, 1, 2).
#pragma once

#include <array>
#include <string_view>

namespace pos::notifications {

using BotTexts = std::array<std::string_view, 3>;

extern const BotTexts kPairingConfirmationText;
extern const BotTexts kAlreadyPairedText;
extern const BotTexts kUnsupportedLanguageText;

}  // namespace pos::notifications
