#pragma once
// What each line of an ESSI tape is, as the suite's tape tools read it: the
// tape viewer draws by it, the design program's ESSI import tells by it
// which lines are no ESSI at all, and the filter frames the tapes it writes
// by the same "%" lines. One rule for all three, so that a tape the viewer
// shows whole does not import with lines called foreign.
//
// An ESSI tape holds one item a line: a move (signed numbers), a function
// code (a number, perhaps with signed values after it, such as 39+425), a
// program number ("P" and its digits, or the text between codes 3 and 4),
// a text to mark (between codes 224 and 4), comment lines ("*"), the "%"
// lines that frame the program and "/", the end of the tape. Blanks
// (spaces) inside a line mean nothing.
#include <string_view>

#include "platform/text/essi_codes.h"

namespace korv {

enum class EssiLine {
  Empty,          // nothing but blanks
  Comment,        // "*": never read as part of the program
  Move,           // begins with a sign: coordinates
  Code,           // begins with a digit (a function code and its values) or "/"
  Percent,        // begins with "%": opens or closes the program
  ProgramNumber,  // begins with "P"
  ProgramText,    // a line from code 3 up to and including code 4
  MarkedText,     // a line of text after code 224, before code 4: the text to mark
  Text,           // anything else: no ESSI
};

// The kind of one line by itself (never ProgramText or MarkedText, which
// only the lines around it decide).
EssiLine ClassifyEssiLine(std::string_view line);

// Where a line lies in a tape framed by "%" lines: before the first (the
// header a program writes above it), the first, between the two (the
// program), the second, or after it (the footer; a further "%" line is a
// footer line too). A tape without "%" lines is all header.
enum class TapeFramePart { Header, Opening, Body, Closing, Footer };

class TapeFrame {
 public:
  // The part of the next line of the tape; a "%" line is one whose first
  // character is "%" (a reader that takes blanks for nothing trims them
  // first).
  TapeFramePart Next(std::string_view line);
  // A "%" line has opened the program.
  bool Opened() const { return section_ != Section::Header; }

 private:
  enum class Section { Header, Body, Footer };
  Section section_ = Section::Header;
};

// The lines of one tape read in order: each line's kind, with the program
// number between codes 3 and 4 (whatever it holds, moves included) and the
// texts to mark, and the part of the frame it lies in.
class EssiLineReader {
 public:
  EssiLine Next(std::string_view line);
  // The part of the frame the line last read lies in.
  TapeFramePart Part() const { return part_; }
  const TapeFrame& Frame() const { return frame_; }

 private:
  bool inProgramText_ = false;
  bool inMarkedText_ = false;
  TapeFrame frame_;
  TapeFramePart part_ = TapeFramePart::Header;
};

}  // namespace korv
