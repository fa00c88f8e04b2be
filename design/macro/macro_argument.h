#pragma once
// Template values as they enter a macro expression: plain decimal notation
// with the digits the value needs (at most ten decimals, as the calculator
// rounds), never an exponent form the calculator would refuse.
#include <string>

namespace korv {

std::string FormatTemplateValue(double value);

}  // namespace korv
