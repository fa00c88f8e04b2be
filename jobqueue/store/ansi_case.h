#pragma once
// Upper- and lower-casing of Windows-1252 text as the form programs' string
// functions do it: ASCII letters and the accented letters of the code page.
#include <string>
#include <string_view>

namespace korv {

std::string UpperAnsi(std::string_view text);
std::string LowerAnsi(std::string_view text);

}  // namespace korv
