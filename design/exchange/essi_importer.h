#pragma once
// ESSI NC code read back into geometry: each line is a function code or a
// move in signed tenths of a millimetre (x y for a straight move, x y i j d
// for an arc whose sign of d gives its direction). Cutting moves become
// lines, arcs and circles, code 9 marks a point, rapid moves are skipped.
// Coordinates written with a decimal point are read too.
// Lines it cannot use are passed over (any text file that is neither DXF
// nor DSTV comes here). Those that are no ESSI at all, as the tape tools
// read ESSI (platform/text/essi_lines.h), are named at the end, with the
// lines too long to be read whole, so that nothing is left out without a
// word; ESSI it has no use for (codes with values, program names, the
// frame of a tape) is passed over silently. A move that
// would end or turn about a point beyond any plate ends the import with a
// message at its line; what was made before stays.
#include <string>

#include "common/model/point.h"
#include "design/exchange/importer.h"
#include "design/exchange/line_list.h"

namespace korv {

inline constexpr char kImportingEssiText[] = "Importing ESSI Code";
inline constexpr char kEssiCaption[] = "ESSI Import";
inline constexpr char kEssiOutOfRange[] = "Value out of range. Import aborted.";
// After an import that passed lines over: "Not imported: 2 lines that are
// not ESSI code (lines 1 and 2), passed over; 1 line longer than 79
// characters (line 9), left out with what it holds.", then what that means
// for the drawing.
inline constexpr char kEssiNotImportedFormat[] = "Not imported: %s.";
inline constexpr char kEssiEveryMoveText[] = "The drawing holds every move.";
inline constexpr char kEssiShortenOneFormat[] = "Shorten the line to %d characters to bring it in.";
inline constexpr char kEssiShortenManyFormat[] = "Shorten the lines to %d characters to bring them in.";
// A line is read up to this many characters; a longer one is not used.
inline constexpr int kEssiLineLength = 79;

// The words of one ESSI line: a function code, or signed numbers already
// turned into millimetres. A number may be written with a decimal point
// (still in tenths of a millimetre), as the tape viewer reads it.
inline constexpr int kMaxEssiNumbers = 5;

struct EssiLineWords {
  long code = 0;          // the digits before the first sign
  int count = 0;          // signed numbers on the line
  double numbers[kMaxEssiNumbers] = {};  // the first five, in millimetres
  bool clockwise = false;  // the fifth number is negative
};

// False when the line cannot be used: a character other than a sign, a
// digit or one point per number, or a number too long.
bool ScanEssiLine(const char* line, EssiLineWords& words);

// True for a line the importer makes something of: a straight move, an arc
// or one of the function codes it knows.
bool IsUsableEssiLine(const char* line);

class EssiImporter : public Importer {
 public:
  EssiImporter(TextFile* file, ImportProgress* progress);

  // Reads the whole file (or up to Cancel) into the design; 1.
  int Import(HWND owner, DesignDatabase& design) override;

  // 1 when the line was understood, 0 when it was passed over.
  int ParseEssiLine(const char* line);
  // Makes the move being read absolute.
  void ApplyEssiIncrement();

  void SetDesign(DesignDatabase* design) { design_ = design; }
  // Set once a move went out of range: the import ends.
  bool Stopped() const { return stopped_; }
  // What the last import passed over, as its closing message names it;
  // empty when it used every line.
  std::string NotImportedText() const;

 private:
  void RunCode(long code);
  void StraightMove(const double* numbers);
  void ArcMove(const double* numbers, bool clockwise);
  // False, with the import stopped and the problem reported, when the
  // move's end or centre lies out of range.
  bool MoveInRange();

  int absolute_ = 0;        // 1 after code 90, 0 after 91 (the default)
  int toolOn_ = 0;          // moves make geometry only while it is 1
  Point end_{0.0, 0.0};     // end of the move being read
  Point centre_{0.0, 0.0};  // arc centre of the move being read
  Point current_{0.0, 0.0};
  int coordinateLines_ = 0;  // two-number lines seen; the first only places
  int numberCount_ = 0;
  bool stopped_ = false;
  LineList notEssi_;  // lines that are not ESSI code
  LineList tooLong_;  // lines longer than kEssiLineLength
  DesignDatabase* design_ = nullptr;  // not owned
};

}  // namespace korv
