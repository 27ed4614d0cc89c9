// IMEIs in text: a plausibility test of one candidate and the extraction of
// every IMEI from tool output, property values and parcel dumps. Only the
// ASCII digits count as digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::phone {

// Exactly 15 digits (other characters ignored), a valid Luhn check digit,
// and a type allocation code that is neither one repeated digit nor a run
// counting straight up or down.
bool is_plausible_imei(std::string_view text);

// The Luhn check digit of a 14-digit body.
char imei_check_digit(std::string_view body14);

// Every IMEI of `text`, each once, in order of first finding: a 14-digit run
// gets its check digit; a run of 15k digits whose pieces all pass is taken
// whole; otherwise the first passing 15-digit window of a longer run.
std::vector<std::string> extract_imeis_from_text(std::string_view text);

}  // namespace pos::phone
