#include "phone/tools/imei_text.hpp"

#include <algorithm>

namespace pos::phone {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The Luhn sum of `digits` counted from the left from position 0: odd
// positions doubled, 9 taken off a double of 10 or more.
int luhn_sum(std::string_view digits) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    if (i % 2 == 1) {
      d *= 2;
      if (d >= 10) d -= 9;
    }
    sum += d;
  }
  return sum;
}

void add_once(std::vector<std::string>& list, std::string imei) {
  if (std::find(list.begin(), list.end(), imei) == list.end()) list.push_back(std::move(imei));
}

}  // namespace

char imei_check_digit(std::string_view body14) {
  return static_cast<char>('0' + (10 - luhn_sum(body14) % 10) % 10);
}

bool is_plausible_imei(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (is_ascii_digit(c)) digits += c;
  if (digits.size() != 15) return false;
  if (luhn_sum(digits) % 10 != 0) return false;
  const std::string_view tac(digits.data(), 8);
  bool same = true, up = true, down = true;
  for (std::size_t i = 1; i < tac.size(); ++i) {
    same = same && tac[i] == tac[0];
    up = up && tac[i] == tac[i - 1] + 1;
    down = down && tac[i] == tac[i - 1] - 1;
  }
  return !(same || up || down);
}

std::vector<std::string> extract_imeis_from_text(std::string_view text) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!is_ascii_digit(text[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && is_ascii_digit(text[end])) ++end;
    const std::string_view run = text.substr(at, end - at);
    at = end;
    if (run.size() < 14) continue;
    if (run.size() == 14) {
      add_once(found, std::string(run) + imei_check_digit(run));
      continue;
    }
    if (run.size() % 15 == 0) {
      bool all = true;
      for (std::size_t piece = 0; piece < run.size() && all; piece += 15)
        all = is_plausible_imei(run.substr(piece, 15));
      if (all) {
        for (std::size_t piece = 0; piece < run.size(); piece += 15) add_once(found, std::string(run.substr(piece, 15)));
        continue;
      }
    }
    for (std::size_t offset = 0; offset + 15 <= run.size(); ++offset) {
      const auto window = run.substr(offset, 15);
      if (is_plausible_imei(window)) {
        add_once(found, std::string(window));
        break;
      }
    }
  }
  return found;
}

}  // namespace pos::phone
