#pragma once
// What a program says on standard error where nothing else can take it (a
// log that cannot be written, a fault of its own).
#include <string>

namespace korv {

// `text` and a line end, written whole, again where a signal cut the write
// short; a full or closed standard error leaves the text nowhere else to go.
void WriteStandardErrorLine(const std::string& text);

}  // namespace korv
