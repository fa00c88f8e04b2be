#pragma once
// ESSI NC code read back into geometry, as the tape viewer reads it: the
// one reading of ESSI (platform/text/essi_reader.h) gives the moves and the
// tool state they are made in. A move the tool makes, on and not in rapid
// traverse (after 7, 53, 9, 13 or 110, up to 8, 54, 10, 14 or 111, and not
// between 5 and 6), becomes a line, an arc or a circle, the first one too,
// from the origin as the viewer draws it; code 9 marks a point. A tape's
// first line beginning with "-" is its header, as the viewer takes it.
// Lines it cannot read are passed over and named at the end: those that
// are no ESSI at all, those that begin like a move or a code but cannot be
// read as one, and the lines too long to be read whole, so that nothing is
// left out without a word; ESSI it has no use for (codes with values,
// program names, the frame of a tape) is passed over silently. A move that
// would end or turn about a point beyond any plate ends the import with a
// message at its line; what was made before stays. An arc whose ends lie
// at distances from its centre that differ by more than the reader's
// tolerance is made through both ends and named at the end too: its tape
// is out of round there, or gives centres by another rule than its mode.
#include <string>

#include "common/model/point.h"
#include "design/exchange/importer.h"
#include "design/exchange/line_list.h"
#include "platform/text/essi_reader.h"

namespace korv {

inline constexpr char kImportingEssiText[] = "Importing ESSI Code";
inline constexpr char kEssiCaption[] = "ESSI Import";
inline constexpr char kEssiOutOfRange[] = "Value out of range. Import aborted.";
// After an import that passed lines over: "Not imported: 2 lines that are
// not ESSI code (lines 1 and 2), passed over; 1 line longer than 79
// characters (line 9), left out with what it holds.", then what that means
// for the drawing: every move is in it when only lines that are no ESSI
// were passed over; else what to do to bring the others in.
inline constexpr char kEssiNotImportedFormat[] = "Not imported: %s.";
inline constexpr char kEssiEveryMoveText[] = "The drawing holds every move.";
inline constexpr char kEssiShortenOneFormat[] = "Shorten the line to %d characters to bring it in.";
inline constexpr char kEssiShortenManyFormat[] = "Shorten the lines to %d characters to bring them in.";
inline constexpr char kEssiCorrectOneText[] = "Correct the move or code on that line to bring it in.";
inline constexpr char kEssiCorrectManyText[] = "Correct the moves and codes on those lines to bring them in.";
// After an import that made such arcs: "Made through both ends: 1 line
// with an arc whose ends lie more than 0.3 mm apart in their distance from
// its centre (line 7).", then what to do.
inline constexpr char kEssiUnevenArcsFormat[] = "Made through both ends: %s.";
inline constexpr char kEssiUnevenOneText[] =
    "Check the arc against the part: its tape may give arc centres another way.";
inline constexpr char kEssiUnevenManyText[] =
    "Check the arcs against the part: their tape may give arc centres another way.";
// A line is read up to this many characters; a longer one is not used.
inline constexpr int kEssiLineLength = 79;

class EssiImporter : public Importer {
 public:
  EssiImporter(TextFile* file, ImportProgress* progress);

  // Reads the whole file (or up to Cancel) into the design; 1.
  int Import(HWND owner, DesignDatabase& design) override;

  // Reads the next line: 1 when it was understood, 0 when it was passed
  // over.
  int ParseEssiLine(const char* line);

  void SetDesign(DesignDatabase* design) { design_ = design; }
  // Set once a move went out of range: the import ends.
  bool Stopped() const { return stopped_; }
  // What the last import passed over, as its closing message names it;
  // empty when it used every line.
  std::string NotImportedText() const;
  // The arcs of the last import made through both ends; empty when none.
  std::string DoubtfulArcsText() const;

 private:
  // The line just read was passed over: its number goes to the list it
  // belongs to.
  void NamePassedOver(long number);
  // A line read only in part.
  void PassOverCutLine(const char* line, long number);
  void TakeMove(const EssiMove& move);
  void StraightMove(const Point& start, const Point& end);
  void ArcMove(Point start, Point end, const Point& centre, bool clockwise);
  // False, with the import stopped and the problem reported, when the
  // move's end or centre lies out of range.
  bool MoveInRange(const EssiMove& move);
  // The tool makes the moves now read: on, and not in rapid traverse.
  bool ToolMakesMoves() const;

  EssiReader reader_;
  bool stopped_ = false;
  // What was passed over above the first "%" line: the header a program
  // writes above a framed tape, named only when no frame follows.
  LineList headerNotEssi_;
  LineList headerUnreadable_;
  LineList notEssi_;     // lines that are not ESSI code
  LineList unreadable_;  // lines that begin as a move or a code and cannot be read
  LineList tooLong_;     // lines longer than kEssiLineLength
  LineList unevenArcs_;  // arcs made through both ends
  DesignDatabase* design_ = nullptr;  // not owned
};

}  // namespace korv
