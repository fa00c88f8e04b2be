#pragma once
// Small text helpers of the DNC server that the machine dialogues use too:
// taking lines from a port's input, padding numbers, and the number forms
// the server's messages are written in.
#include <string>
#include <string_view>

namespace korv {

// When `input` holds a CR: `line` := the text before the first CR (one LF
// right before that CR dropped), `input` keeps the text after the CR, true.
// Otherwise `line` is emptied, `input` is unchanged, false.
bool TakeInputLine(std::string& line, std::string& input);

// The last `width` characters of `width` pad characters followed by `text`.
std::string PadLeft(std::string_view text, int width, char pad);

// Removes every LF from `text`.
void StripLineFeeds(std::string& text);

// A number the way the server's messages show it: one blank before a
// number that is not negative (" 5", "-1").
std::string NumberText(long value);

// A number with at least `digits` digits (leading zeros).
std::string ZeroPadded(long value, int digits);

// Control characters (below 32, and DEL) of a text as "<hh>", so a log
// line stays one line.
std::string EscapeControlChars(std::string_view text);

// A log message longer than kLogMessageLength characters keeps its first
// kLogMessageHead and last kLogMessageTail characters with the count of
// those cut between them: names a machine sends (programs, workspaces,
// commands) can be any length, and the log stays readable line by line.
inline constexpr size_t kLogMessageLength = 300;
inline constexpr size_t kLogMessageHead = 200;
inline constexpr size_t kLogMessageTail = 60;
std::string CutLogMessage(const std::string& message);

// `text` cut or filled with blanks to `width` characters.
std::string PadRight(const std::string& text, size_t width);

}  // namespace korv
