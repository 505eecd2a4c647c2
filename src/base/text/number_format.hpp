#pragma once
// The one number writer for answers built by hand: the shortest text that
// reads back to the same double, whole numbers with ".0" (414.0), non-finite
// numbers as null.
#include <string>

namespace dicewick::text {
std::string write_number(double value);
}
