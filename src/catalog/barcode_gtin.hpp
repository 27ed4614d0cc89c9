// Which scanned codes may be sent to outside product databases, and the
// forms under which one code is asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::catalog {

// Public GTINs only: after trimming white space, 8, 12, 13 or 14 ASCII digits
// with a correct GS1 check digit, and not a number of restricted, in-store
// circulation (8 digits beginning with 2; 12 or 13 digits beginning with 02,
// 04 or 2; a GTIN-14 judged by its 13 digits after the packaging indicator).
bool is_lookup_eligible_gtin(std::string_view text);

// The forms of a code to try, the code itself first: a UPC-A number also as
// EAN-13, leading zeros dropped, and a GTIN-14 with a packaging indicator
// turned into the EAN-13 (and UPC-A) of its contents. Forms that repeat the
// one before are left out.
std::vector<std::string> barcode_lookup_candidates(std::string_view code);

}  // namespace pos::catalog
