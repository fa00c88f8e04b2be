#pragma once
// The one reading of an ESSI tape: the tape viewer draws what it gives, the
// design program's ESSI import makes its elements of it, and the filter
// writes the codes it acts on. One reading, so that a tape imports as the
// viewer shows it:
// - blanks (spaces) anywhere in a line mean nothing;
// - a move is signed numbers in tenths of a millimetre (hundredths of an
//   inch after code 70), each a sign, digits and at most one decimal point
//   ("+" alone is 0): one or two numbers a straight move (a missing y is 0),
//   four or five an arc x, y, i, j, whose fifth number's sign gives its
//   direction ("+" counter-clockwise, "-" or none clockwise; its digits
//   mean nothing). The end and the arc's centre are absolute after code
//   81 or 90, from the current point (the arc's start) after 82 or 91: the
//   mode alone says, and no arc's reading changes how another is read. An
//   arc whose ends lie at distances from that centre that differ by more
//   than kEssiArcEndsTolerance is made through both ends, at the mean of
//   the two distances, its centre on the side of the chord the tape's
//   centre lies on; it is said to be uneven, for its reader to name it;
// - a code is the whole line, compared exactly ("07" and "7.0" are not "7");
// - the program number or name between codes 3 and 4 is never a move or a
//   code, whatever it holds (essi_lines.h).
// A line it cannot read is passed over and said so, for the import to name:
// a line of letters, a move of three or more than five numbers or with
// anything else in it, a code line with more than a code and its signed
// values. What follows a framed program's closing "%" is the machine's
// footer: nothing there is said.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/essi_lines.h"

namespace korv {

// How far apart, in tape units (tenths of a millimetre, hundredths of an
// inch), an arc's two ends may lie in their distance from its centre and
// still be taken for a true arc: each of the start, the end and the centre
// is rounded to a unit on the tape, which moves the two distances apart by
// up to 2.9 units.
inline constexpr double kEssiArcEndsTolerance = 3;

// The most numbers a move has: x, y, i, j and the direction.
inline constexpr int kMaxEssiNumbers = 5;

// The signed numbers of a move line, its blanks left out.
struct EssiNumbers {
  int count = 0;                          // past kMaxEssiNumbers only that it is more
  double values[kMaxEssiNumbers] = {};    // the first five as written, in tape units
  bool negative[kMaxEssiNumbers] = {};
};

// The length of the signed number the text begins with: its first
// character, whatever it is, and every one after it up to the next sign.
std::size_t EssiNumberLength(std::string_view text);
// False when the text is not signed numbers alone, each a sign, digits and
// at most one decimal point.
bool ScanEssiNumbers(std::string_view text, EssiNumbers& numbers);

struct EssiPoint {
  double x = 0;
  double y = 0;
};

// What the codes read so far have set; all off at the start of a tape.
struct EssiToolState {
  bool absolute = false;  // 81 or 90; 82 or 91 incremental
  bool inch = false;      // 70; 71 metric
  bool rapid = false;     // 5 and 8; ended by 6, 7 and 53
  bool cut = false;       // 7 and 53; ended by 5, 6, 8 and 54
  bool toolOn = false;    // 7, 53, 9, 13 and 110; ended by 8, 54, 10, 14 and 111
  bool mark = false;      // 9, 13 and 110; ended by 10, 14 and 111
  int kerf = 0;           // 0 none given, 1 left (29), 2 off (38), 3 right (30)
};

// One move in millimetres, from where the last one ended.
struct EssiMove {
  bool arc = false;
  EssiPoint start;
  EssiPoint end;
  EssiPoint centre;  // an arc's: its ends lie at its radius from it
  bool clockwise = false;
  // An arc whose ends lie farther apart in their distance from the centre
  // the tape gives than kEssiArcEndsTolerance: no true arc, its tape out of
  // round there or written by another rule. Its centre was moved to make
  // it through both ends.
  bool uneven = false;
};

// What a line gave.
enum class EssiStep {
  None,        // nothing to draw: a code that set the state or has no effect here, a
               // comment, the frame, a program number, a text to mark, an empty line
  Move,        // a move: Move()
  Pierce,      // 7 or 53: the cut begins at the current point
  MarkPoint,   // 9: a point is marked at the current point
  PassedOver,  // a line it cannot read (Kind() tells what it began like)
};

class EssiReader {
 public:
  // Reads the next line of the tape, without its line end.
  EssiStep Next(std::string_view line);
  // Takes the next line for what it is (a program number, the frame)
  // without acting on it: a line read only in part, which could be a move
  // or a code ending somewhere else.
  EssiLine Skip(std::string_view line);

  // The kind of the line last read and the part of the frame it lies in.
  EssiLine Kind() const { return kind_; }
  TapeFramePart Part() const { return lines_.Part(); }
  const TapeFrame& Frame() const { return lines_.Frame(); }

  const EssiToolState& State() const { return state_; }
  // The last move read.
  const EssiMove& Move() const { return move_; }
  // Where the last move ended; the origin before the first.
  EssiPoint Position() const { return position_; }

 private:
  void TakeLine(std::string_view line);
  EssiStep ReadMove();
  EssiStep ReadCode();
  double Millimetres(double value) const;

  EssiLineReader lines_;
  std::string text_;  // the line without its blanks
  EssiLine kind_ = EssiLine::Empty;
  EssiToolState state_;
  EssiMove move_;
  EssiPoint position_;
};

}  // namespace korv
