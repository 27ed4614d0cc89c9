// Numbers as people read them in a sentence or an error message.
#pragma once

#include <string>

namespace pos::staff {

// The shortest decimal digits that read back to the value, never in exponent
// form and without a trailing ".0": 1500, 0.5, -1, 1000000.
std::string shortest_number_text(double value);

}  // namespace pos::staff
