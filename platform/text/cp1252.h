#pragma once
// Texts in files and resources are Windows-1252 bytes and stay so; they are
// converted to UTF-8 only where they meet the user interface.
#include <string>
#include <string_view>

namespace korv {

std::string Cp1252ToUtf8(std::string_view cp1252);
// Characters Windows-1252 cannot hold become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view utf8);

// Whether the text is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, longer than needed, a surrogate or past U+10FFFF.
// Windows-1252 text with a letter outside ASCII almost never is.
bool IsValidUtf8(std::string_view text);

}  // namespace korv
