#include "design/exchange/dstv_importer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/annot/texts.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/model/containers.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

constexpr int kHeaderLineCount = 24;
constexpr int kWidthLine = 9;  // the header's tenth line, counted from 0
constexpr char kDegreeSign = static_cast<char>(0xBA);  // as the files have always shown it

std::string Cut(std::string_view text, std::size_t width) {
  return std::string(text.substr(0, std::min(width, text.size())));
}

// A header number: blanks, then a run of digits, "." and "-".
double HeaderNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  std::size_t end = pos;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '-')) ++end;
  return ReadDstvNumber(text.substr(pos, end - pos));
}

int HeaderInteger(std::string_view text) { return TruncatedSaturated<int>(HeaderNumber(text)); }

}  // namespace

DstvImporter::DstvImporter(TextFile* file, ImportProgress* progress, bool drilling)
    : Importer(file, progress), drilling_(drilling) {}

int DstvImporter::Import(HWND owner, DesignDatabase& design) {
  design_ = &design;
  holeIndex_.Clear();
  progress_->Open(owner, kImportingDstvText);
  std::string line;
  for (;;) {
    if (progress_->Cancelled()) break;
    if (ReadLineString(*file_, line, kDstvLineLength + 1) < 0) break;
    ++lineCount_;
    progress_->Update(GetPercentDone(*file_));
    if (file_->lastLineCut) ReportDstvProblem(kDstvLineTooLong);
    if (!ProcessDstvLine(line)) break;
  }
  // A file that ends within its header has its fields checked all the same.
  if (headerOpen_ && goOn_) TakeDstvHeader();
  // What was read before an abort stays, its held holes too.
  TakeHeldHoles();
  ReportHolePlaces();
  progress_->Close();
  return 1;
}

void DstvImporter::ReportDstvProblem(const char* text) { ReportDstvProblemAt(lineCount_, text); }

void DstvImporter::ReportDstvProblemAt(long line, const char* text) {
  if (design_ == nullptr || design_->program->messages == nullptr) return;
  design_->program->messages->ShowMessageBox(FormatC(kDstvProblemFormat, line, text), kDstvCaption,
                                             MB_OK | MB_ICONEXCLAMATION);
}

int DstvImporter::ProcessDstvLine(const std::string& line) {
  const bool inHeader = headerOpen_ && HeaderFieldsHeld() < kHeaderLineCount;
  // A blank line (nothing, or blanks and tabs only) is no data line: no
  // hole, mark or text comes of it, and it says nothing. Only among the
  // header's 24 fields is it one of them, an empty field.
  if (!inHeader && TrimBlanks(line, kSpacesAndTabs).empty()) return goOn_;
  const ClassifiedDstvLine classified = ClassifyDstvLine(line, inHeader);
  if (classified.lineClass == DstvLineClass::Comment) {
    // Lines of the header that start like comments are held with its
    // fields: they may be fields themselves.
    if (headerOpen_ && HeaderFieldsHeld() > 0) heldHeader_.push_back({line, lineCount_, true});
    return goOn_;
  }
  const bool data = classified.lineClass == DstvLineClass::Data || classified.lineClass == DstvLineClass::Empty;
  if (skipping_) {
    if (data) return goOn_;
    skipping_ = false;
  }
  if (!data) view_ = ' ';
  if (data) {
    if (headerOpen_) {
      heldHeader_.push_back({classified.rest, lineCount_, false});
    } else {
      ProcessDstvData(classified.rest);
    }
    return goOn_;
  }
  if (headerOpen_) {
    TakeDstvHeader();
    if (!goOn_) return goOn_;
  }
  if (classified.lineClass == DstvLineClass::Unknown) {
    EndDstvBlock();
    if (!goOn_) return goOn_;
    ReportDstvProblem(kDstvUnknownBlock);
    block_ = kDstvNoBlock;
    skipping_ = true;
    return goOn_;
  }
  switch (classified.block) {
    case kDstvStart:
      if (headerLines_ > 0) {
        ReportDstvProblem(kDstvSecondStart);
        goOn_ = 0;
      } else {
        block_ = kDstvStart;
        headerOpen_ = true;
      }
      break;
    case kDstvEnd:
      EndDstvBlock();
      if (!goOn_) break;
      block_ = kDstvEnd;
      TakeHeldHoles();
      if (!outerMet_) MakeDstvPlateOutline();
      break;
    case kDstvSaw:
      ReportDstvProblem(kDstvSawing);
      skipping_ = true;
      break;
    default:
      if (classified.block == kDstvOuter) outerMet_ = true;
      if (classified.block == kDstvHoles) ++holeBlocks_;
      if (classified.block == kDstvHoles && !drilling_) ReportDstvProblem(kDstvDrillingAsElements);
      EndDstvBlock();
      if (!goOn_) break;
      block_ = classified.block;
      profile_ = nullptr;
      firstOfBlock_ = true;
      break;
  }
  return goOn_;
}

int DstvImporter::HeaderFieldsHeld() const {
  return static_cast<int>(std::count_if(heldHeader_.begin(), heldHeader_.end(),
                                        [](const HeldHeaderLine& held) { return !held.comment; }));
}

void DstvImporter::TakeDstvHeader() {
  headerOpen_ = false;
  // The header's fields stand in a fixed order. When it is short by just
  // the lines after its first field that start with "**", those are fields
  // (a value that happens to start so), not comments.
  const int fields = HeaderFieldsHeld();
  const bool commentsAreFields =
      fields < kHeaderLineCount && static_cast<int>(heldHeader_.size()) == kHeaderLineCount;
  for (const HeldHeaderLine& held : heldHeader_) {
    if (held.comment && !commentsAreFields) continue;
    ReadDstvHeaderLine(held.text, held.line);
    if (!goOn_) break;
  }
  heldHeader_.clear();
}

void DstvImporter::ReadDstvHeaderLine(const std::string& line, long lineNumber) {
  const int index = headerLines_++;
  switch (index) {
    case 0: header_.order = Cut(line, 12); break;
    case 1: header_.drawing = Cut(line, 12); break;
    case 2: header_.phase = Cut(line, 6); break;
    case 3: header_.piece = Cut(line, 6); break;
    case 4: header_.grade = Cut(line, 6); break;
    case 5: header_.quantity = HeaderInteger(line); break;
    case 6: header_.profile = Cut(line, 20); break;
    case 7:
      // Read whatever blanks precede it, as the other fields are.
      header_.profileCode =
          std::string(TrimTrailingBlanks(Cut(TrimLeadingBlanks(line, kSpacesAndTabs), 2), kSpacesAndTabs));
      if (header_.profileCode != "B") {
        ReportDstvProblemAt(lineNumber, kDstvInvalidProfile);
        goOn_ = 0;
      }
      break;
    case 8:
      header_.length = HeaderNumber(line);
      if (!(header_.length > 0) || !SaneLength(header_.length)) {
        ReportDstvProblemAt(lineNumber, kDstvInvalidLength);
        goOn_ = 0;
      }
      break;
    case 9:
      header_.width = HeaderNumber(line);
      if (!(header_.width > 0) || !SaneLength(header_.width)) {
        ReportDstvProblemAt(lineNumber, kDstvInvalidWidth);
        goOn_ = 0;
      }
      break;
    case 10: header_.flangeWidth = HeaderNumber(line); break;
    case 11: header_.flangeThickness = HeaderNumber(line); break;
    case 12: header_.thickness = HeaderNumber(line); break;
    case 13: header_.radius = HeaderNumber(line); break;
    case 14: header_.weight = HeaderNumber(line); break;
    case 15: header_.paintArea = HeaderNumber(line); break;
    case 16: header_.leftMitre = HeaderNumber(line); break;
    case 17: header_.rightMitre = HeaderNumber(line); break;
    case 18: header_.flangeStartCut = HeaderNumber(line); break;
    case 19: header_.flangeEndCut = HeaderNumber(line); break;
    case 20: case 21: case 22: case 23:
      header_.texts[index - 20] = std::string(TrimTrailingBlanks(Cut(line, 72), kSpacesAndTabs));
      break;
    default:
      ReportDstvProblemAt(lineNumber, kDstvExtraHeader);
      break;
  }
}

void DstvImporter::EndDstvBlock() {
  if (block_ == kDstvStart) {
    if (headerLines_ != kHeaderLineCount) ReportDstvProblem(kDstvHeaderLength);
    // A header cut short has not said what the part is or how big: its
    // missing fields read as empty, so the profile code and the sizes are
    // checked all the same.
    while (goOn_ && headerLines_ <= kWidthLine) ReadDstvHeaderLine(std::string(), lineCount_);
    if (!goOn_) return;
    WriteDstvHeaderText();
    KeepDstvPlate();
  }
  if (block_ == kDstvHoles) ReportHolePlaces();
  if ((block_ == kDstvOuter || block_ == kDstvInner) && profile_ != nullptr) {
    if (RepeatsFrontView()) {
      ReportDstvProblemAt(contours_.back().firstLine, kDstvTopBottomView);
      DropContour();
      return;
    }
    // Closed only where the last point meets the first exactly.
    CloseProfile(nullptr, *design_, profile_, &previous_, 0.0);
    KeepContourInOutline(profile_);
    profile_ = nullptr;
    if (outline_.HasOuter()) TakeHeldHoles();
  }
}

bool DstvImporter::RepeatsFrontView() const {
  if (contours_.empty() || contours_.back().view != 'h') return false;
  const DstvContour& rear = contours_.back();
  const auto same = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::fabs(a[i] - b[i]) >= kCoincidenceTolerance) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i + 1 < contours_.size(); ++i) {
    const DstvContour& front = contours_[i];
    if (front.block == rear.block && front.view == 'v' &&
        std::equal(front.points.begin(), front.points.end(), rear.points.begin(), rear.points.end(), same)) {
      return true;
    }
  }
  return false;
}

void DstvImporter::DropContour() {
  DeleteProfile(*design_, profile_);
  profile_ = nullptr;
  // Geometry the profile did not take stays loose at the tail.
  for (Element* e = design_->last; e != nullptr && e != beforeContour_;) {
    Element* before = e->prev;
    ReleaseElement(*design_, e);
    e = before;
  }
  contours_.pop_back();
}

void DstvImporter::WriteDstvHeaderText() {
  const DstvHeader& h = header_;
  const double height = std::max(h.length, h.width) / 15.0;
  const std::string text =
      FormatC("Job Number: %s   Drawing Number: %s\r\n", h.order.c_str(), h.drawing.c_str()) +
      FormatC("WorkPiece Number: %s   Position Number: %s\r\n", h.phase.c_str(), h.piece.c_str()) +
      FormatC("Material: %s   Quantity: %i\r\n", h.grade.c_str(), h.quantity) +
      FormatC("Profile: %s   Type: %s\r\n", h.profile.c_str(), h.profileCode.c_str()) +
      FormatC("Length: %0.2fmm   Width: %0.2fmm   Thickness: %0.2fmm\r\n", h.length, h.width, h.thickness) +
      FormatC("Left Mitre: %0.2f%c   Right Mitre: %0.2f%c", h.leftMitre, kDegreeSign, h.rightMitre, kDegreeSign);
  CreateText(*design_, text, {0.0, -height}, height, 0.0, nullptr);
  for (int i = 0; i < 4; ++i) {
    if (!h.texts[i].empty()) CreateText(*design_, h.texts[i], {0.0, -(7 + i) * height}, height, 0.0, nullptr);
  }
}

void DstvImporter::KeepDstvPlate() {
  // The design keeps the plate the file was made for, so that its
  // component is given a plate type of that thickness and drilled through.
  if (!(header_.thickness > 0) || !SaneLength(header_.thickness)) return;
  design_->plateThickness = header_.thickness;
  design_->plateGrade = std::string(TrimBlanks(header_.grade, kSpacesAndTabs));
  design_->modified = 1;
}

void DstvImporter::MakeDstvPlateOutline() {
  const double l = header_.length;
  const double w = header_.width;
  Point a{0, 0}, b{0, w}, c{l, w}, d{l, 0};
  const double alpha = DegreesToRadians(header_.leftMitre);
  const double beta = DegreesToRadians(header_.rightMitre);
  if (header_.leftMitre > 0) a.x = w * std::tan(alpha);
  if (header_.leftMitre < 0) b.x = -w * std::tan(alpha);
  if (header_.rightMitre > 0) c.x = l - w * std::tan(beta);
  if (header_.rightMitre < 0) d.x = l + w * std::tan(beta);
  const Point corners[] = {a, b, c, d};
  // A mitre near a right angle throws a corner out of any plate.
  for (const Point& corner : corners) {
    if (!SanePoint(corner)) {
      ReportDstvProblem(kDstvValueOutOfRange);
      return;
    }
  }
  Element* profile = CreateProfile(*design_);
  for (int i = 0; i < 4; ++i) {
    Point start = corners[i];
    Element* line = CreateLineTwoPoints(*design_, start, corners[(i + 1) % 4], 1);
    if (line != nullptr) JoinElementToProfile(nullptr, *design_, profile, line, start, true);
  }
  CloseProfile(nullptr, *design_, profile, &a, 0.0);
}

bool DstvImporter::CheckView(DstvFields& fields) {
  const char flag = fields.flags[0];
  if (flag == 'h' || flag == 'o' || flag == 'u' || flag == 'v') view_ = flag;
  if (view_ == 'o' || view_ == 'u') {
    ReportDstvProblem(kDstvTopBottomView);
  } else if (view_ == ' ') {
    ReportDstvProblem(kDstvNoView);
    view_ = 'v';
  }
  const char reference = fields.flags[1];
  if (reference != ' ' && reference != 'o' && reference != 's' && reference != 'u') ReportDstvProblem(kDstvBadReference);
  return true;
}

void DstvImporter::ProcessDstvData(const std::string& line) {
  switch (block_) {
    case kDstvStart:
      ReadDstvHeaderLine(line, lineCount_);
      return;
    case kDstvHoles: case kDstvText: case kDstvOuter: case kDstvInner: case kDstvPowder: case kDstvMark:
      break;
    default:
      // Before the first block or after the end block no block takes it.
      if (!TrimBlanks(line, kSpacesAndTabs).empty()) ReportDstvProblem(kDstvDataOutsideBlock);
      return;
  }
  DstvFields fields = ParseDstvFields(line, block_ == kDstvText);
  CheckView(fields);
  // Positions, sizes and angles alike: a number beyond any plate is damage.
  for (int i = 0; i < fields.count && i < static_cast<int>(std::size(fields.values)); ++i) {
    if (!SaneLength(fields.values[i])) {
      ReportDstvProblem(kDstvValueOutOfRange);
      return;
    }
  }
  const Point point{fields.values[0], fields.values[1]};
  if (block_ == kDstvHoles) {
    // Said of the file's hole, whether it becomes a hole set or a drawing.
    current_ = point;
    WarnHoleOffFrontView(fields);
    // A hole is judged by the plate's outline, which a file may draw after
    // its holes.
    if (outerMet_) {
      TakeHoleLine(fields, lineCount_);
    } else {
      heldHoles_.push_back({fields, lineCount_, holeBlocks_});
    }
    return;
  }
  if (block_ == kDstvText) {
    if (view_ != 'v') ReportDstvProblem(kDstvTextFront);
    if (fields.count == 5) {
      // The file gives the angle in degrees.
      CreateText(*design_, fields.text, point, fields.values[3], DegreesToRadians(fields.values[2]), nullptr);
    } else {
      ReportDstvProblem(kDstvShortText);
    }
    return;
  }
  ReadContourLine(fields);
}

void DstvImporter::ReadContourLine(const DstvFields& fields) {
  if (block_ == kDstvPowder && view_ != 'v') {
    ReportDstvProblem(kDstvMarkingFront);
    view_ = 'v';
  }
  if (block_ == kDstvMark && view_ != 'v') {
    ReportDstvProblem(kDstvEngravingFront);
    view_ = 'v';
  }
  const Point point{fields.values[0], fields.values[1]};
  if (firstOfBlock_) {
    firstOfBlock_ = false;
    previous_ = point;
    previousRadius_ = fields.values[2];
    if (block_ == kDstvOuter || block_ == kDstvInner) {
      beforeContour_ = design_->last;
      contours_.push_back({block_, view_, lineCount_, {{point.x, point.y, previousRadius_}}});
      profile_ = CreateProfile(*design_);
    }
    return;
  }
  const char kind = fields.flags[2];
  if (kind == 't' || kind == 'w') return;
  if (kind != ' ') {
    ReportDstvProblem(kDstvUnknownRadius);
    return;
  }
  if (profile_ != nullptr) contours_.back().points.push_back({point.x, point.y, fields.values[2]});
  Element* element = nullptr;
  if (previousRadius_ == 0.0) {
    element = CreateLineTwoPoints(*design_, previous_, point, 1);
  } else {
    CircleData arc{};
    arc.arc = 1;
    arc.radius = std::fabs(previousRadius_);
    arc.start = previousRadius_ > 0 ? previous_ : point;
    arc.end = previousRadius_ > 0 ? point : previous_;
    if (CircleFromPoints(arc)) {
      element = CreateArcThreePoints(*design_, arc.centre, arc.start, arc.end, arc.radius);
    } else {
      // No centre lies at that radius from both points: a straight line
      // keeps the contour closed.
      ReportDstvProblem(kDstvArcTooShort);
      element = CreateLineTwoPoints(*design_, previous_, point, 1);
    }
  }
  if (element != nullptr && profile_ != nullptr) {
    Point start = previous_;
    JoinElementToProfile(nullptr, *design_, profile_, element, start, true);
  }
  previous_ = point;
  previousRadius_ = fields.values[2];
}

}  // namespace korv
