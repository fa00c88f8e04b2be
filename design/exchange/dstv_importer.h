#pragma once
// DSTV NC files of plate parts from steel-construction software: a header
// block, then blocks of contours (outer AK, inner IK), holes (BO), texts
// (SI) and marking (PU, KO). Contours become closed profiles, holes hole
// sets (with the drilling module) or drawn figures (without it), marking
// loose lines and arcs, and the header a block of texts under the part.
// Only plate profiles (code "B") are read. A rear-view contour that repeats
// a front-view one is left out, as the other views of a plate are. The
// header's 24 fields are read by their order once the block ends; a field
// that starts with "**" is taken for one when the header would otherwise
// be short by just such lines.
#include <array>
#include <string>
#include <vector>

#include "common/holes/hole_place_index.h"
#include "common/model/design_database.h"
#include "design/exchange/dstv_hole_index.h"
#include "design/exchange/dstv_lines.h"
#include "design/exchange/importer.h"
#include "common/profile/plate_outline.h"

namespace korv {

inline constexpr char kImportingDstvText[] = "Importing DSTV File";
inline constexpr char kDstvCaption[] = "DSTV Import";
inline constexpr const char* kDstvProblemFormat = kLineProblemFormat;

// The messages, each shown with its line number.
inline constexpr char kDstvUnknownBlock[] = "Unknown block type. The block will be ignored.";
inline constexpr char kDstvSecondStart[] = "Only one start block allowed. Import aborted.";
inline constexpr char kDstvDrillingAsElements[] =
    "DSTV file contains drilling information. Drilled entities will be visualised as elements.";
inline constexpr char kDstvSawing[] = "Unable to process sawing block. The block will be ignored.";
inline constexpr char kDstvInvalidProfile[] =
    "Invalid profile type. Only plate type profiles are supported. Import aborted.";
inline constexpr char kDstvInvalidLength[] = "Invalid length for workpiece. Import aborted.";
inline constexpr char kDstvInvalidWidth[] = "Invalid width for workpiece. Import aborted.";
inline constexpr char kDstvExtraHeader[] = "Extra header information ignored.";
inline constexpr char kDstvHeaderLength[] = "Invalid header length. File may be corrupt.";
inline constexpr char kDstvTopBottomView[] = "Top or Bottom view for plate type profiles is invalid. View ignored.";
inline constexpr char kDstvNoView[] = "Warning: No valid view defined. Defaulting to front view.";
inline constexpr char kDstvBadReference[] = "Warning: Invalid measurement reference ignored.";
inline constexpr char kDstvPunchFront[] = "Warning: Punch marking can only be applied to the front view.";
inline constexpr char kDstvCountersinkFront[] = "Warning: Countersinking can only be applied to the front view.";
inline constexpr char kDstvUnknownDrilling[] = "Unknown drilling type. The item will be ignored.";
inline constexpr char kDstvCountersinkNoDepth[] = "Countersink without a depth. The item will be ignored.";
inline constexpr char kDstvBlindSlot[] =
    "A slot is made through the plate only, not to a depth. The item will be ignored.";
// Hole lines that cannot be made in their plate.
inline constexpr char kDstvCountersinkTooDeepFormat[] =
    "Countersink %g mm deep in a %g mm plate: it would go through. The item will be ignored.";
inline constexpr char kDstvCountersinkTooWideFormat[] =
    "Countersink mouth of %g mm is wider than the %g mm plate. The item will be ignored.";
inline constexpr char kDstvSlotNoLength[] = "Slot of zero or negative length. The item will be ignored.";
inline constexpr char kDstvHoleOffPlateFormat[] =
    "Hole at X %g Y %g lies off the %g x %g mm plate. The item will be ignored.";
// A plate whose outer contour is drawn: the hole, then the contour's
// extents.
inline constexpr char kDstvHoleOffOutlineFormat[] =
    "Hole at X %g Y %g lies off the plate's outline (X %g to %g, Y %g to %g). The item will be ignored.";
inline constexpr char kDstvTextFront[] = "Warning: Text can only be applied to the front view.";
inline constexpr char kDstvShortText[] = "Insufficient marking data. The item will be ignored.";
inline constexpr char kDstvMarkingFront[] = "Warning: Line marking can only be applied to the front view.";
inline constexpr char kDstvEngravingFront[] = "Warning: Engraving can only be applied to the front view.";
inline constexpr char kDstvUnknownRadius[] = "Unknown profile radius type. The item will be ignored.";
inline constexpr char kDstvValueOutOfRange[] = "Value out of range. The item will be ignored.";
inline constexpr char kDstvArcTooShort[] = "Arc radius too small for its end points. A straight line is used.";
// A line is read up to kDstvLineLength characters; the rest of a longer
// one is dropped, and said.
inline constexpr int kDstvLineLength = 255;
inline constexpr char kDstvLineTooLong[] =
    "Line longer than 255 characters. Only its first 255 characters are read.";
inline constexpr char kDstvDataOutsideBlock[] = "Data outside a block. The line will be ignored.";
// Said once a block of holes ends: holes of one size at one place are one
// hole, drilled once; holes of other diameters there are kept as they are.
inline constexpr char kDstvHolesMergedFormat[] = "%d holes at X %g Y %g are one.";
// Each of the two holes is said as it is (DescribeHole): its kind, sizes,
// depth and thread.
inline constexpr char kDstvHolesSharePlaceFormat[] = "Holes (%s) and (%s) lie at X %g Y %g; both are kept.";
// After the first kSummaryItemsNamed places, how many more there are.
inline constexpr char kDstvMorePlacesFormat[] = "and %zu more.";

// The header's fields (the ST block's 24 lines).
struct DstvHeader {
  std::string order;        // 12
  std::string drawing;      // 12
  std::string phase;        // 6
  std::string piece;        // 6
  std::string grade;        // 6
  int quantity = 0;
  std::string profile;      // 20
  std::string profileCode;  // 2
  double length = 0, width = 0, flangeWidth = 0, flangeThickness = 0, thickness = 0, radius = 0;
  double weight = 0, paintArea = 0, leftMitre = 0, rightMitre = 0, flangeStartCut = 0, flangeEndCut = 0;
  std::string texts[4];     // 72 each
};

class DstvImporter : public Importer {
 public:
  // `drilling`: the drilling module is on, holes become hole sets.
  DstvImporter(TextFile* file, ImportProgress* progress, bool drilling);

  // Reads the whole file; 1 in every case (what was read before an abort
  // stays in the design).
  int Import(HWND owner, DesignDatabase& design) override;

  // One line; the go-on flag.
  int ProcessDstvLine(const std::string& line);
  void SetDesign(DesignDatabase* design) { design_ = design; }
  const DstvHeader& Header() const { return header_; }

 private:
  void ProcessDstvData(const std::string& line);
  // The header's lines are held until the block ends, then read in order.
  int HeaderFieldsHeld() const;
  void TakeDstvHeader();
  void ReadDstvHeaderLine(const std::string& line, long lineNumber);
  void EndDstvBlock();
  void MakeDstvPlateOutline();
  void WriteDstvHeaderText();
  // The header's thickness and grade, kept by the design.
  void KeepDstvPlate();
  bool CheckView(DstvFields& fields);
  // Punch marks and countersinks belong on the front view.
  void WarnHoleOffFrontView(const DstvFields& fields);
  // Why the hole line cannot be made in its plate (a countersink deeper or
  // wider than the plate, a slot of no length, a hole off the plate);
  // empty when it can. The plate is the outline the file draws, or where
  // it draws none the header's rectangle; a file that gives neither takes
  // every place.
  std::string HoleNotInPlate(const DstvFields& fields) const;
  // A hole line read at `line`: checked against the plate, then made.
  void TakeHoleLine(const DstvFields& fields, long line);
  // Holes read before the outer contour are judged once it is drawn, or
  // at the end by the header's rectangle.
  void TakeHeldHoles();
  // Keeps a closed contour as the plate's outline or an opening in it.
  void KeepContourInOutline(const Element* profile);
  void ReadHole(const DstvFields& fields);
  void AddDstvHoleToSet(const HoleSetParams& params, const Point& position);
  void DrawDstvHole(const DstvFields& fields);
  // Notes a hole made one with another, which lies at `at`.
  void NoteMergedHole(const Point& at);
  // Notes a hole of another diameter at the place of one already read.
  void NoteHolesSharingPlace(const HoleSetParams& params, const Point& position);
  // Says which holes were made one and which share a place, once: the
  // first kSummaryItemsNamed places, and how many more there are.
  void ReportHolePlaces();
  void ReadContourLine(const DstvFields& fields);
  void ReportDstvProblem(const char* text);
  void ReportDstvProblemAt(long line, const char* text);
  // A rear-view contour that repeats a front-view one would be cut twice.
  bool RepeatsFrontView() const;
  void DropContour();

  bool drilling_;
  DesignDatabase* design_ = nullptr;  // not owned
  long lineCount_ = 0;
  int goOn_ = 1;
  bool skipping_ = false;
  int headerLines_ = 0;
  bool headerOpen_ = false;  // ST read, its lines held until the block ends
  struct HeldHeaderLine {
    std::string text;
    long line = 0;
    bool comment = false;  // starts with "**"
  };
  std::vector<HeldHeaderLine> heldHeader_;
  DstvBlock block_ = kDstvNoBlock;
  bool firstOfBlock_ = false;
  char view_ = ' ';
  Point previous_{};
  double previousRadius_ = 0;
  Point current_{};
  Element* profile_ = nullptr;  // the contour being read
  bool outerMet_ = false;
  PlateOutline outline_;  // the plate the contours draw
  struct HeldHole {
    DstvFields fields;
    long line = 0;
    int block = 0;  // which BO block of the file
  };
  std::vector<HeldHole> heldHoles_;
  int holeBlocks_ = 0;  // BO blocks met
  long holeLine_ = 0;  // the file's line of the hole being made
  DstvHoleIndex holeIndex_;  // the hole sets this import made, and their holes
  // Places where the file gave one hole more than once (how many times),
  // and holes of two diameters at one place, until they are said.
  struct MergedHoles {
    Point at;
    int count = 0;
  };
  std::vector<MergedHoles> mergedHoles_;
  HolePlaceIndex mergedPlaces_;  // by their place in mergedHoles_
  struct SharedPlace {
    Point at;
    std::string first, second;  // the holes, in words
  };
  std::vector<SharedPlace> sharedPlaces_;
  // The contours read so far, their points as the file gives them.
  struct DstvContour {
    DstvBlock block = kDstvNoBlock;
    char view = ' ';
    long firstLine = 0;                          // the line of its first point
    std::vector<std::array<double, 3>> points;  // x, y and radius
  };
  std::vector<DstvContour> contours_;
  Element* beforeContour_ = nullptr;  // the design's last element before the open contour
  DstvHeader header_;
};

}  // namespace korv
