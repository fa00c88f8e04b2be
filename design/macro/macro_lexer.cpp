/*
 * Turns the macro file into tokens, one for each call of NextToken, which leaves its result in
 * current_. A physical line is upper-cased, stripped and joined with its continuations into
 * lineBuffer_, and linePos_ then walks along it from separator to separator. End of line and end
 * of file are tokens too and return 1, while a lexer failure returns 0 with a negative code. A new
 * line is read only when needNewLine_ is set, which happens as the end of line token is handed
 * out.
 */
#include "design/macro/macro_lexer.h"

#include "design/macro/gtl_macro.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

bool IsSeparator(char c) { return c == ',' || c == '=' || c == '/'; }
bool IsOpening(char c) { return c == '[' || c == '{' || c == '('; }
bool IsClosing(char c) { return c == ']' || c == '}' || c == ')'; }

// A token whose text carries a number or expression: the text passes the
// bracket test or the token is a brace error.
int TextToken(MacroStatement& token, int code, std::string_view text) {
  if (!BracketsSound(text)) {
    token.code = kMacroBraces;
    return 0;
  }
  token.code = code;
  token.text = std::string(text);
  return 1;
}

int Keyword(MacroStatement& token, int code) {
  token.code = code;
  token.text.clear();
  return 1;
}

int Unrecognised(MacroStatement& token) {
  token.code = kMacroUnrecognised;
  return 0;
}

}  // namespace

void UpperCaseMacroLine(std::string& line) { line = UpperAscii(line); }

// The comment goes before the caller looks for "$", so a "$" behind an apostrophe does not
// continue the line.
void StripMacroLine(std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == '\'') break;
    if (c == ' ' || c == '\t') continue;
    out.push_back(c);
  }
  line.swap(out);
}

// The three bracket kinds share one depth count. In "X[A/2],Y3" the slash lies at depth 1 and is
// passed over, so the result is 6, the comma. A stray closing bracket takes the depth below zero
// and hides the separators after it, and BracketsSound then refuses the long token.
long FindSeparator(std::string_view text) {
  long depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsOpening(c)) {
      ++depth;
    } else if (IsClosing(c)) {
      --depth;
    } else if (depth == 0 && IsSeparator(c)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

bool BracketsSound(std::string_view text) {
  long depth = 0;
  bool groupSeen = false;
  for (char c : text) {
    if (IsOpening(c)) {
      // A second group at the top level fails: "(1+2)*3" passes and "(1)+(2)" does not, though
      // "((1)+(2))" does.
      if (depth == 0 && groupSeen) return false;
      ++depth;
      groupSeen = true;
    } else if (IsClosing(c)) {
      // Stops at once, since a text such as ")(" would otherwise come back to zero and look
      // balanced.
      if (--depth < 0) return false;
    }
  }
  return depth == 0;
}

// For "-P3" the token gets the point code, text "3", rawText "-P3" and reversed 1.
int ClassifyToken(std::string_view tokenText, MacroStatement& token) {
  token.code = 0;
  token.rawText = std::string(tokenText);
  token.text.clear();
  token.reversed = 0;
  std::string_view t = tokenText;
  if (!t.empty() && t.front() == '-') {
    token.reversed = 1;
    t.remove_prefix(1);
  }
  // Two separators in a row, or a lone "-", give an empty token. It is taken here because front()
  // and substr(1) need at least one character.
  if (t.empty()) return TextToken(token, kTokOther, t);
  const std::string_view rest = t.substr(1);
  // Whole words are compared before the single letter is accepted, so "LX" is the axis while "LX5"
  // is a line token with text "X5".
  switch (t.front()) {
    case 'P':
      if (!rest.empty() && rest.front() == 'F') return TextToken(token, kTokProfile, rest.substr(1));
      if (rest == "LOT") return Keyword(token, kTokPlot);
      return TextToken(token, kTokPoint, rest);
    case 'L':
      if (rest == "X") return Keyword(token, kTokAxisX);
      if (rest == "Y") return Keyword(token, kTokAxisY);
      if (rest == "OOP") return Keyword(token, kTokLoop);
      return TextToken(token, kTokLine, rest);
    case 'C':
      if (rest == "LS") return Keyword(token, kTokCls);
      return TextToken(token, kTokCircle, rest);
    case 'O':
      if (rest == "N") return Keyword(token, kTokOn);
      if (rest == "FF") return Keyword(token, kTokOff);
      return TextToken(token, kTokOrigin, rest);
    case 'A':
      if (rest == "XES") return Keyword(token, kTokAxes);
      return TextToken(token, kTokAngle, rest);
    case 'I':
      if (rest == "NCH") return Keyword(token, kTokInch);
      if (rest == "2") return Keyword(token, kTokSecond);
      // The text keeps the letters after the first: "INC5" gives "NC5".
      if (rest.substr(0, 2) == "NC") return TextToken(token, kTokInc, rest);
      return Unrecognised(token);
    case 'S':
      if (rest == "HI") return Keyword(token, kTokShi);
      if (rest.substr(0, 2) == "CA") return TextToken(token, kTokSca, rest);
      return Unrecognised(token);
    case 'D':
      return TextToken(token, kTokDistance, rest);
    case 'M':
      return TextToken(token, kTokMagnitude, rest);
    case 'R':
      return TextToken(token, kTokRadius, rest);
    case 'X':
      return TextToken(token, kTokX, rest);
    case 'Y':
      return TextToken(token, kTokY, rest);
    case '#':
      // Kept whole: no statement takes it as an argument.
      return TextToken(token, kTokVariable, t);
    default:
      return TextToken(token, kTokOther, t);
  }
}

int GtlMacro::NextToken() {
  current_.code = 0;
  current_.rawText.clear();
  current_.text.clear();
  current_.reversed = 0;
  if (endOfFile_) {
    current_.code = kTokEndOfFile;
    return 1;
  }
  if (needNewLine_ != 0) {
    lineBuffer_.clear();
    linePos_ = 0;
    char raw[kMacroLineSize];
    // Blank and comment lines leave the buffer empty and are skipped here, so they produce no end
    // of line token.
    while (lineBuffer_.empty() && !endOfFile_) {
      bool continued = false;
      do {
        if (ReadLine(*file_, raw, kMacroLineSize) < 0) {
          endOfFile_ = true;
          break;
        }
        if (file_->lastLineCut) {
          current_.code = kMacroLineTooLong;
          return 0;
        }
        std::string line(raw);
        UpperCaseMacroLine(line);
        StripMacroLine(line);
        // Tested on the new piece alone, so an empty line after a "$" ends the statement.
        // "P1=X1,$" followed by "Y2" becomes "P1=X1,Y2".
        continued = !line.empty() && line.back() == '$';
        lineBuffer_ += line;
        if (!lineBuffer_.empty() && lineBuffer_.back() == '$') lineBuffer_.pop_back();
      } while (continued);
    }
    needNewLine_ = 0;
    // An ordinary last line does not come here, because its text ends the loop before another read
    // can fail. Text is left at this point only when a continuation was still waiting.
    if (endOfFile_) {
      // A statement whose continuation runs into the end is not run, and
      // said; a lone "$" there leaves nothing out.
      const bool unfinished = !lineBuffer_.empty();
      lineBuffer_.clear();
      if (unfinished) {
        current_.code = kMacroUnfinished;
        return 0;
      }
      current_.code = kTokEndOfFile;
      return 1;
    }
  }
  // A separator at the very end of the line moves linePos_ to the end, so it yields no empty token
  // after it.
  if (linePos_ >= lineBuffer_.size()) {
    current_.code = kTokEndOfLine;
    needNewLine_ = 1;
    return 1;
  }
  const std::string_view rest = std::string_view(lineBuffer_).substr(linePos_);
  const long at = FindSeparator(rest);
  std::string_view tokenText = rest;
  if (at < 0) {
    linePos_ = lineBuffer_.size();
  } else {
    tokenText = rest.substr(0, static_cast<std::size_t>(at));
    linePos_ += static_cast<std::size_t>(at) + 1;
  }
  return ClassifyToken(tokenText, current_);
}

}  // namespace korv
