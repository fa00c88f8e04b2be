#pragma once
// Which dialect a tape is written in, decided from its lines as the tape
// viewer decides it. The design program's import asks the same question of
// a file before reading it as ESSI, so that a tape the viewer shows as ESSI
// is never refused as no ESSI, and a file the viewer cannot read as ESSI is
// not taken for ESSI either.
//
// Lines beginning with "*" are comments, seen by no reader. The first line
// that is no comment is the tape's header when it begins with "-" (the
// suite's Burny tapes open with "-P1234 PLATE7 . RGT"): no reader takes it
// as a move. Blanks mean nothing. The first line that decides the dialect
// decides it: a word-address line (one beginning with G, I, J, M, N, X, Y or
// "(") holding G29 (Bystronic), G59 (Farley), G21 or G71 (NUM / DigiSaf), or
// an ESSI line (one beginning with "+", "-" or "P"). Letters are compared
// exactly: lower case decides nothing.
#include <string>
#include <string_view>

namespace korv {

enum class TapeDialectKind { None, Essi, BystronicWordAddress, FarleyWordAddress, NumWordAddress };

bool IsTapeCommentLine(std::string_view line);
// Whether the tape's first line that is no comment is its header.
bool IsTapeHeaderLine(std::string_view firstLine);

// The dialect one line decides, its blanks already removed; None for a line
// that decides nothing (an empty line, "%", a code, other letters, a
// word-address line holding none of the deciding codes).
TapeDialectKind TapeDialectOf(std::string_view lineWithoutBlanks);

// A tape's lines read from its first one until one decides its dialect.
class TapeDialectDetector {
 public:
  // Takes the next line of the tape (without its line end); the dialect it
  // decides, or None.
  TapeDialectKind Next(std::string_view line);

 private:
  bool firstLine_ = true;
  std::string text_;
};

}  // namespace korv
