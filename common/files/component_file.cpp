#include "common/files/component_file.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "common/component/component.h"
#include "common/component/leads.h"
#include "common/files/component_file_layout.h"
#include "common/files/record_fields.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/holes/hole_set.h"
#include "common/instances/extents.h"
#include "common/model/containers.h"
#include "common/mbf/mbf.h"
#include "common/model/lead_types.h"
#include "common/model/point_math.h"
#include "common/model/tolerances.h"
#include "common/paths/data_paths.h"
#include "common/profile/profile.h"
#include "common/profile/profile_outline.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_file_read.h"
#include "platform/text/blanks.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

namespace layout = componentfile;
constexpr std::size_t kRec = layout::kRecordSize;

// Geometry record codes.
constexpr int kClosingCode = 1;
constexpr int kLineCode = 2;
constexpr int kArcCode = 3;
constexpr int kPointCode = 4;
constexpr std::uint8_t kCornerKindBit = 0x10;
constexpr std::uint8_t kPreCutBit = 0x20;
constexpr double kMillimetresPerInch = 25.4;

// ---------------------------------------------------------------------------
// Microsoft Binary Format fields.

void PutMbfSingle(BinaryWriter& w, double value) {
  const float f = static_cast<float>(value);
  char out[4] = {' ', ' ', ' ', ' '};  // a value MBF cannot hold stays blank
  IeeeToMbfSingle(&f, out);
  w.Bytes(std::string_view(out, 4));
}

void PutMbfDouble(BinaryWriter& w, double value) {
  char out[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  IeeeToMbfDouble(&value, out);
  w.Bytes(std::string_view(out, 8));
}

double GetMbfSingle(const RecordFields& f, std::size_t offset) {
  const std::string_view raw = f.Raw(offset, 4);
  if (raw.size() != 4 || raw == "    ") return 0.0;
  float value = 0.0f;
  MbfToIeeeSingle(raw.data(), &value);
  return value;
}

double GetMbfDouble(const RecordFields& f, std::size_t offset) {
  const std::string_view raw = f.Raw(offset, 8);
  if (raw.size() != 8) return 0.0;
  double value = 0.0;
  MbfToIeeeDouble(raw.data(), &value);
  return value;
}

// ---------------------------------------------------------------------------
// Writing

// The value as a single holds it. Profile geometry and leads are written
// relative to the component's corner rounded so, as files made before hold
// them. The rounding goes through a float in memory, so no optimisation can
// fold the conversion away.
double RoundToSingle(double value) {
  volatile float single = static_cast<float>(value);
  return single;
}

bool IsCornerKind(int kind) { return kind == kFilletElem3Kind || kind == kChamferElem2Kind; }

// Where a profile element starts: the previous element's destination; for
// the first, the last one's when the profile is closed, else the profile's
// start point.
Point ElementStart(const Element* profile, const Element* element) {
  if (element->prev != nullptr) return element->prev->pfElem.destination;
  const ProfileData& p = profile->profile;
  const bool closed = (p.flags & kProfileComplete) != 0 && (p.flags & kProfileOpen) == 0;
  return closed ? p.last->pfElem.destination : p.startPoint;
}

char KerfCharacter(const Element* ce) {
  const ComponentElemData& d = ce->cmpElem;
  if (d.role == kRoleOpenMajorPiece) return d.sense >= 0 ? '+' : '-';
  const Element* profile = d.target;
  const int side = d.leadIn.side;
  if ((profile->profile.flags & kProfileOpen) == 0) return side * d.role >= 0 ? '-' : '+';
  if (side == 0) return '0';
  return side == -1 ? '-' : '+';
}

class ComponentWriter {
 public:
  ComponentWriter(const DesignDatabase& design, const Element* component)
      : design_(design), component_(component) {
    exactOrigin_ = component->cmp.lowerLeft;
    origin_ = {RoundToSingle(exactOrigin_.x), RoundToSingle(exactOrigin_.y)};
  }

  std::string Build() {
    // Room for the header blocks and about as many records as the elements
    // will take, so the bytes of a large part are made in place rather than
    // copied as they grow, and the header goes in front without moving
    // them out.
    body_.reserve(2 * layout::kHeaderBlockSize + kRec * RecordsAhead());
    WriteElements();
    WriteHoleSets();
    body_.insert(0, HeaderBlock1() + HeaderBlock2());
    return std::move(body_);
  }

 private:
  // About the records the component's elements take: three lead and count
  // records and one for each profile element and the closing point of a
  // profile; a header and the places of a hole set's holes.
  std::size_t RecordsAhead() const {
    std::size_t records = 0;
    for (const Element* ce = component_->cmp.first; ce != nullptr; ce = ce->next) {
      const Element* target = ce->cmpElem.target;
      if (target == nullptr) continue;
      if (ce->cmpElem.role != kRoleHoleSet) {
        records += 4 + static_cast<std::size_t>(std::max(0, target->profile.count));
        continue;
      }
      std::size_t holes = 0;
      for (const Element* hole = target->set.first; hole != nullptr; hole = hole->next) ++holes;
      records += 2 + holes / layout::kHolePlacesPerRecord;
    }
    return records;
  }

  void Append(std::string record) {
    body_ += record;
    ++count_;
  }

  void Overwrite(int recordNumber, const std::string& record) {
    body_.replace(static_cast<std::size_t>(recordNumber - layout::kFirstElementRecord) * kRec, kRec, record);
  }

  std::string LeadInRecord(const LeadInRecord& lead) const {
    RecordBuilder rec(kRec, ' ');
    rec.At(0).Bytes(layout::kLeadRecordTag);
    rec.At(layout::kLeadZeros).Zeros(8);
    rec.At(layout::kLeadType).U8(static_cast<std::uint8_t>(lead.type & 0xFF));
    rec.At(layout::kLeadFlag).U8(static_cast<std::uint8_t>((lead.type >> 8) & 0x07));
    rec.At(layout::kLeadFlagZeros).Zeros(4);
    PutMbfSingle(rec.At(layout::kLeadZero), 0.0);
    PutMbfSingle(rec.At(layout::kLeadAngle), lead.angle);
    rec.At(layout::kLeadAngleZeros).Zeros(4);
    const Point at = lead.entry - origin_;
    BinaryWriter& w = rec.At(layout::kLeadPoint);
    PutMbfSingle(w, at.x);
    PutMbfSingle(w, at.y);
    PutMbfSingle(rec.At(layout::kLeadLength), lead.length);
    return rec.Finish();
  }

  std::string LeadOutRecord(const LeadOutRecord& lead) const {
    RecordBuilder rec(kRec, ' ');
    rec.At(0).Bytes(layout::kLeadRecordTag);
    rec.At(layout::kLeadZeros).Zeros(8);
    rec.At(layout::kLeadType).U8(lead.type);
    rec.At(layout::kLeadFlag).U8(lead.extension != 0 ? 1 : 0);
    rec.At(layout::kLeadFlagZeros).Zeros(4);
    PutMbfSingle(rec.At(layout::kLeadZero), 0.0);
    PutMbfSingle(rec.At(layout::kLeadAngle), lead.angle);
    rec.At(layout::kLeadAngleZeros).Zeros(4);
    const Point at = lead.end - origin_;
    BinaryWriter& w = rec.At(layout::kLeadPoint);
    PutMbfSingle(w, at.x);
    PutMbfSingle(w, at.y);
    PutMbfSingle(rec.At(layout::kLeadLength), lead.length);
    PutMbfSingle(rec.At(layout::kLeadOverrun), lead.overrun);
    return rec.Finish();
  }

  std::string GeometryRecord(const Point& at, std::uint8_t code, const Point& centre, double radius) const {
    RecordBuilder rec(kRec, ' ');
    rec.At(0).Bytes(layout::kGeometryTag);
    const Point p = at - origin_;
    PutMbfDouble(rec.At(layout::kGeometryX), p.x);
    PutMbfDouble(rec.At(layout::kGeometryY), p.y);
    rec.At(layout::kGeometryCode).U8(code);
    rec.At(layout::kGeometryZeros).Zeros(7);
    PutMbfDouble(rec.At(layout::kGeometryCentreX), centre.x);
    PutMbfDouble(rec.At(layout::kGeometryCentreY), centre.y);
    PutMbfDouble(rec.At(layout::kGeometryRadius), radius);
    return rec.Finish();
  }

  // A point record at an end of an open profile whose end element lies on
  // no point. The reader knows an open profile by the point records at both
  // its ends, and takes the end of its last element from the record after
  // it: an open profile that ends on a line or an arc (a geometry macro's
  // list makes such profiles) is written as the same profile ended by points.
  void WriteOpenEnd(const Element* end, const Point& at) {
    if (end != nullptr && end->pfElem.base->kind != kPointKind) {
      Append(GeometryRecord(at, kPointCode, {0, 0}, 0.0));
    }
  }

  void WriteGeometry(const Element* profile) {
    const ProfileData& p = profile->profile;
    const bool open = (p.flags & kProfileOpen) != 0;
    if (open) WriteOpenEnd(p.first, p.startPoint);
    for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
      const Element* base = pe->pfElem.base;
      std::uint8_t code = 0;
      Point at = ElementStart(profile, pe);
      Point centre{0, 0};
      double radius = 0.0;
      if (base->kind == kPointKind) {
        code = kPointCode;
        at = base->point.position;
      } else if (base->kind == kCircleKind) {
        code = kArcCode;
        centre = base->circle.centre - origin_;
        radius = base->circle.radius * pe->pfElem.direction;
      } else {
        code = kLineCode;
      }
      // A corner read from a file keeps its mark in fileWord; it is written
      // back as the corner it was read as.
      if (code != kPointCode && (IsCornerKind(pe->kind) || pe->pfElem.fileWord != 0)) code |= kCornerKindBit;
      if (pe->pfElem.preCut != 0) code |= kPreCutBit;
      Append(GeometryRecord(at, code, centre, radius));
    }
    if (open) {
      WriteOpenEnd(p.last, p.last != nullptr ? p.last->pfElem.destination : p.startPoint);
    } else if (p.last != nullptr) {
      Append(GeometryRecord(p.last->pfElem.destination, kClosingCode, {0, 0}, 0.0));
    }
  }

  void WriteElements() {
    const Element* lastWritten = nullptr;
    for (const Element* ce = component_->cmp.first; ce != nullptr; ce = ce->next) {
      const ComponentElemData& d = ce->cmpElem;
      if (d.role == kRoleHoleSet || d.target == nullptr) continue;
      const int leadInRecord = count_ + 1;
      if (d.role == kRoleLineMarked && lineStart_ == 0) {
        lineStart_ = leadInRecord;
        firstEnd_ = leadInRecord - 1;
      }
      if (d.role == kRoleMinor && minorStart_ == 0) {
        minorStart_ = leadInRecord;
        if (lineStart_ != 0) {
          lineEnd_ = leadInRecord - 1;
        } else {
          firstEnd_ = leadInRecord - 1;
        }
      }
      Append(LeadInRecord(d.leadIn));
      Append(LeadOutRecord(d.leadOut));
      Append(LeadOutRecord(d.leadOut));
      const int countRecord = count_;
      WriteGeometry(d.target);

      RecordBuilder rec(kRec, ' ');
      rec.At(0).Bytes(layout::kLeadRecordTag);
      PutMbfSingle(rec.At(layout::kCountFirst), count_);
      PutMbfSingle(rec.At(layout::kCountSecond), count_);
      rec.At(layout::kCountMark).U8(layout::kCountMarkValue);
      rec.At(layout::kCountSide).U8(static_cast<std::uint8_t>(KerfCharacter(ce)));
      PutMbfSingle(rec.At(layout::kCountArea), d.target->profile.area);
      PutMbfSingle(rec.At(layout::kCountPerimeter), d.target->profile.perimeter);
      rec.At(layout::kCountBlank).U8(' ');
      rec.At(layout::kCountZeros).Zeros(8);
      Overwrite(countRecord, rec.Finish());

      if (minorStart_ != 0) {
        minorEnd_ = count_;
      } else {
        firstEnd_ = count_;
      }
      lastWritten = ce;
    }
    if (lastWritten != nullptr) {
      const int role = lastWritten->cmpElem.role;
      if (role == kRoleLineMarked) {
        lineEnd_ = count_;
      } else if (role == kRoleMinor) {
        minorEnd_ = count_;
      } else {
        firstEnd_ = count_;
      }
    }
  }

  std::string HoleHeader(const Element* set, double holeAngle) const {
    const HoleSetParams& p = set->set.params;
    RecordBuilder rec(kRec, ' ');
    rec.At(0).Bytes(layout::kHeadTag);
    rec.At(layout::kHoleKind).U8(static_cast<std::uint8_t>(p.holeKind));
    BinaryWriter& w = rec.At(layout::kHoleSizes);
    if (p.holeKind == kRoundHole) {
      const bool countersink = p.hole.round.countersink != 0;
      PutMbfSingle(w, p.hole.round.markOnly != 0 ? 0.0 : p.hole.round.diameter);
      PutMbfSingle(w, countersink ? p.hole.round.countersinkDiameter : 0.0);
      PutMbfSingle(w, countersink ? p.hole.round.countersinkDepth : 0.0);
      PutMbfSingle(w, p.hole.round.markOnly != 0 ? 0.0 : p.hole.round.depth);
      w.U8(p.hole.round.markOnly != 0 ? 0 : p.hole.round.tapped);
    } else if (p.holeKind == kSlotHole) {
      PutMbfSingle(w, p.hole.slot.centreDistance);
      PutMbfSingle(w, p.hole.slot.width);
      PutMbfSingle(w, holeAngle);
      PutMbfSingle(w, 0.0);
      w.U8(0);
    } else {
      PutMbfSingle(w, p.hole.rectangle.length);
      PutMbfSingle(w, p.hole.rectangle.height);
      PutMbfSingle(w, holeAngle);
      PutMbfSingle(w, p.hole.rectangle.angle);
      w.U8(p.hole.rectangle.cornerType);
    }
    rec.At(layout::kHoleZeros).Zeros(30);
    return rec.Finish();
  }

  void FlushHoles(Point (&places)[layout::kHolePlacesPerRecord], int& used) {
    RecordBuilder rec(kRec, ' ');
    rec.At(0).Bytes(layout::kGeometryTag);
    BinaryWriter& w = rec.At(layout::kHolePlaces);
    for (int i = 0; i < layout::kHolePlacesPerRecord; ++i) {
      PutMbfDouble(w, i < used ? places[i].x : layout::kUnusedHolePosition);
      PutMbfDouble(w, i < used ? places[i].y : layout::kUnusedHolePosition);
    }
    Append(rec.Finish());
    used = 0;
  }

  void WriteHoleSets() {
    bool any = false;
    for (const Element* ce = component_->cmp.first; ce != nullptr; ce = ce->next) {
      if (ce->cmpElem.role != kRoleHoleSet || ce->cmpElem.target == nullptr) continue;
      const Element* set = ce->cmpElem.target;
      if (set->set.params.holeKind == kPointHoles) continue;
      if (!any) holeStart_ = count_;
      any = true;
      Point places[layout::kHolePlacesPerRecord] = {};
      int used = 0;
      bool headerWritten = false;
      float headerAngle = 0.0f;
      for (const Element* hole = set->set.first; hole != nullptr; hole = hole->next) {
        if (hole->setElem.excluded == 0) {
          const double angle = hole->setElem.angle;
          // The header holds the angle as a single: an angle a single cannot
          // hold exactly counts as a change at every hole.
          if (!headerWritten || angle != static_cast<double>(headerAngle)) {
            if (used > 0) FlushHoles(places, used);
            Append(HoleHeader(set, angle));
            headerWritten = true;
            headerAngle = static_cast<float>(angle);
          }
          places[used++] = hole->setElem.position - exactOrigin_;
        }
        if (used == layout::kHolePlacesPerRecord || hole->next == nullptr) FlushHoles(places, used);
      }
    }
    if (any) holeEnd_ = count_ - 1;
  }

  std::string HeaderBlock1() const {
    const ComponentData& c = component_->cmp;
    RecordBuilder rec(layout::kHeaderBlockSize, ' ');
    rec.At(layout::HeaderRecordAt(1)).Bytes(layout::HeaderTag(1));
    rec.At(layout::kHeaderMark).U8(layout::kHeaderMarkValue);
    rec.At(layout::kHeaderText).Bytes(ComponentHeaderText(*component_));
    rec.At(layout::kPlateType).I16(static_cast<std::int16_t>(c.plateType));
    rec.At(layout::kElementCount).U16(static_cast<std::uint16_t>(c.count));
    rec.At(layout::HeaderRecordAt(2)).Bytes(layout::HeaderTag(2));
    std::string description = c.description != nullptr ? c.description->description : std::string();
    description.resize(layout::kDescriptionWritten, ' ');
    rec.At(layout::HeaderRecordAt(3)).Bytes(layout::HeaderTag(3));
    rec.At(layout::kDescription1).Bytes(description.substr(0, layout::kDescriptionFieldSize));
    rec.At(layout::HeaderRecordAt(4)).Bytes(layout::HeaderTag(4));
    rec.At(layout::kDescription2).Bytes(description.substr(layout::kDescriptionFieldSize));
    rec.At(layout::kDescription2 + layout::kDescriptionWritten - layout::kDescriptionFieldSize).Zeros(2);
    rec.At(layout::kVersionAt).I16(layout::kVersion);
    rec.At(layout::HeaderRecordAt(5)).Bytes(layout::HeaderTag(5));
    rec.At(layout::kUnits).U8(design_.units == kUnitsMillimetres ? layout::kMillimetres : layout::kInches);
    PutMbfSingle(rec.At(layout::kArea), c.area);
    PutMbfSingle(rec.At(layout::kPerimeter), c.perimeter);
    rec.At(layout::HeaderRecordAt(6)).Bytes(layout::HeaderTag(6));
    BinaryWriter& extents = rec.At(layout::kExtents);
    PutMbfSingle(extents, 0.0);
    PutMbfSingle(extents, c.upperRight.x - c.lowerLeft.x);
    PutMbfSingle(extents, 0.0);
    PutMbfSingle(extents, c.upperRight.y - c.lowerLeft.y);
    PutMbfSingle(extents, 0.0);
    rec.At(layout::HeaderRecordAt(7)).Bytes(layout::HeaderTag(7));
    BinaryWriter& runs = rec.At(layout::kRuns);
    for (int value : {layout::kFirstElementRecord, firstEnd_, minorStart_, minorEnd_, holeStart_, holeEnd_, lineStart_,
                      lineEnd_, 0, 0}) {
      PutMbfSingle(runs, value);
    }
    return rec.Finish();
  }

  // The design's drive, directory and name run through the bytes behind the
  // seven tags, each with its zero byte.
  std::string HeaderBlock2() const {
    std::string payload;
    for (const std::string* text : {&design_.drive, &design_.directory, &design_.name}) {
      std::string field = text->substr(0, layout::kDesignTextSize - 1);
      field.resize(layout::kDesignTextSize, '\0');
      payload += field;
    }
    std::string block(layout::kHeaderBlockSize, ' ');
    std::size_t next = 0;
    for (std::size_t i = 0; i < block.size() && next < payload.size(); ++i) {
      if (i % kRec < layout::kTagSize) continue;
      block[i] = payload[next++];
    }
    for (int tag = 1; tag <= layout::kHeaderBlockRecords; ++tag) {
      block.replace(layout::HeaderRecordAt(tag), layout::kTagSize, layout::HeaderTag(tag));
    }
    return block;
  }

  const DesignDatabase& design_;
  const Element* component_;
  Point exactOrigin_{};
  Point origin_{};
  std::string body_;
  int count_ = layout::kHeaderRecords;
  int firstEnd_ = 0;
  int minorStart_ = 0;
  int minorEnd_ = 0;
  int lineStart_ = 0;
  int lineEnd_ = 0;
  int holeStart_ = 0;
  int holeEnd_ = 0;
};

std::optional<std::string> ComponentPath(const std::string& drive, const PartFileContext& context,
                                         const Element* component) {
  return ComponentFilePath(drive, context.rootDir, component->directory, ComponentFileName(component->name));
}

}  // namespace

std::string ComponentFileName(std::string_view name) {
  std::string out(name);
  AppendFileExtension(out, kComponentFileKind);
  return out;
}

std::string BuildComponentFileBytes(const DesignDatabase& design, const Element* component) {
  return ComponentWriter(design, component).Build();
}

int WriteComponentFile(DesignDatabase& design, const Element* component, PartFileContext& context) {
  const std::optional<std::string> path = ComponentPath(design.drive, context, component);
  const std::string shown =
      path.value_or(ShownComponentFilePath(design.drive, context.rootDir, component->directory, component->name));
  const std::string bytes = BuildComponentFileBytes(design, component);
  std::optional<std::filesystem::path> host;
  for (;;) {
    if (path) host = HostFileFor(*path);
    if (host) {
      // An existing file is held without sharing while the new file
      // replaces it, so no reader sees it in between; a new one is not made
      // under its name until it is written whole, so a failed first save
      // leaves no empty component behind.
      SharedFile file;
      const bool held = file.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting);
      if ((held || file.error() == OpenError::NotFound) && WriteFileAtomically(*host, bytes)) return 1;
    }
    MessageSink* messages = design.program->messages;
    std::string text = FormatText(kCantOpenFileText, shown);
    if (host) text = WithLinkOrNotAFileLine(text, *host);
    const int answer = messages == nullptr
                           ? IDABORT
                           : messages->ShowMessageBox(text, kSaveComponentCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP);
    if (answer != IDRETRY && answer != IDIGNORE) return 0;
  }
}

std::string LeftOutProfilesQuestion(const std::string& component, std::size_t count) {
  const bool one = count == 1;
  const std::string them = one ? "it" : "them";
  return "The major profile of component " + component + " encloses " + std::to_string(count) +
         (one ? " closed profile that is not in it: it will not be cut."
              : " closed profiles that are not in it: they will not be cut.") +
         "\nTo add " + them + ", choose Component/Minor profile and click each, then save again.\n\nSave " +
         component + " without " + them + "?";
}

namespace {

// The closed profiles within the component's major profile that no
// component holds.
std::size_t LeftOutProfiles(const DesignDatabase& design, const Element* component) {
  const Element* first = component->cmp.first;
  if (first == nullptr || (first->cmpElem.role != kRoleClosedMajor && first->cmpElem.role != kRoleMajorWithPreCut)) {
    return 0;
  }
  std::size_t count = 0;
  for (const Element* profile : ClosedProfilesWithin(design, first->cmpElem.target)) {
    if (profile->profile.users <= 0) ++count;
  }
  return count;
}

}  // namespace

void SaveAllComponents(DesignDatabase& design, PartFileContext& context) {
  MessageSink* messages = design.program->messages;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind != kComponentKind) continue;
    ShowStatusText(design, FormatText(kSavingComponentText, e->name));
    if (e->cmp.first == nullptr) {
      ShowStatusText(design, FormatText(kComponentWithoutProfileText, e->name));
      continue;
    }
    // A part cut without its holes is a fault: the user says whether to
    // save it so, No being the default; nothing is added without a pick.
    if (const std::size_t leftOut = LeftOutProfiles(design, e); leftOut > 0) {
      const int answer = messages == nullptr ? IDNO
                                             : messages->ShowMessageBox(LeftOutProfilesQuestion(e->name.str(), leftOut),
                                                                        kSaveComponentCaption,
                                                                        MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
      if (answer != IDYES) {
        ShowStatusText(design, FormatText(kComponentNotSavedText, e->name));
        continue;
      }
    }
    WriteComponentFile(design, e, context);
  }
}

// ---------------------------------------------------------------------------
// Reading. The file is decoded and checked whole first; only then is
// anything built in the design.

namespace {

struct GeometryRecord {
  Point at{};
  std::uint8_t code = 0;
  int type = 0;
  Point centre{};
  double radius = 0.0;
};

struct ElementGroup {
  int leadInRecord = 0;
  struct LeadInRecord leadIn {};
  struct LeadOutRecord leadOut {};
  char side = '0';
  double area = 0.0;
  double perimeter = 0.0;
  std::vector<GeometryRecord> geometry;
};

struct HoleGroup {
  bool makesSet = false;
  HoleSetParameterBlock block{};
  std::vector<Point> holes;
};

struct ComponentPlan {
  int version = 0;
  std::string headerText;
  std::int16_t plateType = 0;
  std::string description;
  double scale = 1.0;
  double width = 0.0;
  double height = 0.0;
  int minorStart = 0;
  int minorEnd = 0;
  int lineStart = 0;
  int lineEnd = 0;
  std::vector<ElementGroup> groups;
  std::vector<HoleGroup> sets;
};

std::string_view Tag(std::string_view record) { return record.substr(0, layout::kTagSize); }

// A record number kept as an MBF single: a whole number from 0 up to the
// file's record count.
bool RecordNumber(const RecordFields& f, std::size_t offset, int records, int& out) {
  const double value = GetMbfSingle(f, offset);
  if (!(value >= 0.0) || value > records || value != std::floor(value)) return false;
  out = static_cast<int>(value);
  return true;
}

// Coordinates in a file marked "M" are millimetres, in any other file inches;
// a design holds them in its own units, so a file is scaled only when its
// units and the reading design's differ.
double FileScale(char fileUnits, std::int32_t designUnits) {
  const bool fileInches = fileUnits != layout::kMillimetres;
  const bool designInches = designUnits != kUnitsMillimetres;
  if (fileInches == designInches) return 1.0;
  return fileInches ? kMillimetresPerInch : 1.0 / kMillimetresPerInch;
}

// Why the file's first header block is refused, or empty when it is a
// component file's of a version this reader knows.
std::string HeaderRefusal(std::string_view bytes) {
  if (bytes.size() < layout::kHeaderBlockSize) return "shorter than its header";
  RecordFields h(bytes.substr(0, layout::kHeaderBlockSize));
  if (h.Raw(layout::HeaderRecordAt(1), layout::kTagSize) != layout::HeaderTag(1) ||
      h.Raw(layout::HeaderRecordAt(7), layout::kTagSize) != layout::HeaderTag(7)) {
    return "header tags missing";
  }
  const int version = h.I16(layout::kVersionAt);
  if (version < layout::kOldestVersion || version > layout::kVersion) return "unknown version";
  return {};
}

std::string Decode(std::string_view bytes, std::int32_t designUnits, ComponentPlan& plan) {
  if (std::string refusal = HeaderRefusal(bytes); !refusal.empty()) return refusal;
  const int records = static_cast<int>(bytes.size() / kRec);
  RecordFields h(bytes.substr(0, layout::kHeaderBlockSize));
  plan.version = h.I16(layout::kVersionAt);
  std::string headerText(h.Raw(layout::kHeaderText, layout::kHeaderTextSize));
  while (!headerText.empty() && (headerText.back() == ' ' || headerText.back() == '\0')) headerText.pop_back();
  plan.headerText = headerText.substr(0, headerText.find('\0'));
  plan.plateType = h.I16(layout::kPlateType);
  // The second field is read whole, though the writer leaves its last two
  // bytes zero.
  std::string description = std::string(h.Raw(layout::kDescription1, layout::kDescriptionFieldSize)) +
                            std::string(h.Raw(layout::kDescription2, layout::kDescriptionFieldSize));
  plan.description = std::string(TrimTrailingBlanks(std::string_view(description).substr(0, description.find('\0'))));
  plan.scale = FileScale(static_cast<char>(h.U8(layout::kUnits)), designUnits);
  plan.width = GetMbfSingle(h, layout::kWidth) * plan.scale;
  plan.height = GetMbfSingle(h, layout::kHeight) * plan.scale;
  const double mm = designUnits == kUnitsMillimetres ? 1.0 : kMillimetresPerInch;
  if (!SaneLength(plan.width, mm) || !SaneLength(plan.height, mm)) return "extents out of range";
  int first = 0, firstEnd = 0, holeStart = 0, holeEnd = 0;
  // The first element record follows the header even when no element does
  // (an empty component): it may name the record after the file's last.
  auto run = [](int i) { return layout::kRuns + 4 * static_cast<std::size_t>(i); };
  if (!RecordNumber(h, run(0), records + 1, first) || !RecordNumber(h, run(1), records, firstEnd) ||
      !RecordNumber(h, run(2), records, plan.minorStart) || !RecordNumber(h, run(3), records, plan.minorEnd) ||
      !RecordNumber(h, run(4), records, holeStart) || !RecordNumber(h, run(5), records, holeEnd) ||
      !RecordNumber(h, run(6), records, plan.lineStart) || !RecordNumber(h, run(7), records, plan.lineEnd)) {
    return "record numbers out of range";
  }
  const int firstElement = plan.version == layout::kVersion ? layout::kFirstElementRecord : layout::kFirstElementRecordOld;
  if (plan.version == layout::kVersion && bytes.size() < 2 * layout::kHeaderBlockSize) return "second header block missing";
  const int lastElement = std::max(firstEnd, plan.minorEnd);
  if (lastElement > records) return "element records beyond the file";

  const double s = plan.scale;
  auto record = [&](int n) { return bytes.substr(static_cast<std::size_t>(n - 1) * kRec, kRec); };
  int n = firstElement;
  while (n <= lastElement) {
    std::string_view rec = record(n);
    if (Tag(rec) != layout::kHeadTag) return "element group does not start with its lead records";
    ElementGroup group;
    group.leadInRecord = n;
    const int leadRecords = (plan.version >= 0 ? 1 : 0) + (plan.version >= 1 ? 1 : 0);
    if (n + leadRecords > lastElement) return "lead records cut short";
    group.leadOut.type = kLeadOutNone;
    if (plan.version >= 0) {
      RecordFields f(record(n++));
      group.leadIn.type =
          static_cast<std::uint16_t>(f.U8(layout::kLeadType) | ((f.U8(layout::kLeadFlag) & 0x07) << 8));
      group.leadIn.angle = GetMbfSingle(f, layout::kLeadAngle);
      group.leadIn.entry = {GetMbfSingle(f, layout::kLeadPoint) * s, GetMbfSingle(f, layout::kLeadPoint + 4) * s};
      group.leadIn.length = GetMbfSingle(f, layout::kLeadLength) * s;
      if (!SanePoint(group.leadIn.entry, mm) || !SaneLength(group.leadIn.length, mm)) return "lead-in out of range";
    }
    if (plan.version >= 1) {
      RecordFields f(record(n++));
      if (Tag(f.Raw(0, layout::kTagSize)) != layout::kHeadTag) return "lead-out record missing";
      group.leadOut.type = f.U8(layout::kLeadType);
      group.leadOut.extension = f.U8(layout::kLeadFlag);
      group.leadOut.angle = GetMbfSingle(f, layout::kLeadAngle);
      group.leadOut.end = {GetMbfSingle(f, layout::kLeadPoint) * s, GetMbfSingle(f, layout::kLeadPoint + 4) * s};
      group.leadOut.length = GetMbfSingle(f, layout::kLeadLength) * s;
      group.leadOut.overrun = GetMbfSingle(f, layout::kLeadOverrun) * s;
      if (!SanePoint(group.leadOut.end, mm) || !SaneLength(group.leadOut.length, mm) ||
          !SaneLength(group.leadOut.overrun, mm)) {
        return "lead-out out of range";
      }
    }
    RecordFields count(record(n++));
    if (Tag(count.Raw(0, layout::kTagSize)) != layout::kHeadTag || count.U8(layout::kCountMark) != layout::kCountMarkValue) return "count record missing";
    group.side = static_cast<char>(count.U8(layout::kCountSide));
    group.area = GetMbfSingle(count, layout::kCountArea) * s * s;
    group.perimeter = GetMbfSingle(count, layout::kCountPerimeter) * s;
    // The group's geometry records are counted first, so its list takes the
    // room they need and no more.
    int end = n;
    while (end <= lastElement && Tag(record(end)) == layout::kGeometryTag) ++end;
    group.geometry.reserve(static_cast<std::size_t>(end - n));
    while (n <= lastElement && Tag(record(n)) == layout::kGeometryTag) {
      RecordFields f(record(n++));
      GeometryRecord g;
      g.at = {GetMbfDouble(f, layout::kGeometryX) * s, GetMbfDouble(f, layout::kGeometryY) * s};
      if (plan.version >= 2) {
        g.code = f.U8(layout::kGeometryCode);
        g.type = g.code & 0x0F;
      } else {
        g.type = static_cast<int>(std::lround(GetMbfDouble(f, layout::kGeometryCode) / 1000.0));
        g.code = static_cast<std::uint8_t>(g.type & 0x0F);
      }
      if (g.type < kClosingCode || g.type > kPointCode) return "unknown geometry record";
      g.centre = {GetMbfDouble(f, layout::kGeometryCentreX) * s, GetMbfDouble(f, layout::kGeometryCentreY) * s};
      g.radius = GetMbfDouble(f, layout::kGeometryRadius) * s;
      if (g.type == kArcCode && g.radius == 0.0) return "arc without radius";
      if (!SanePoint(g.at, mm) || !SanePoint(g.centre, mm) || !SaneLength(g.radius, mm)) {
        return "geometry out of range";
      }
      group.geometry.push_back(g);
    }
    if (n <= lastElement && Tag(record(n)) != layout::kHeadTag) return "unknown element record";
    // A record gives where its element starts; the element ends where the
    // next one starts. A closing record ends the chain, and a point runs on
    // only where it stands, so neither leaves a gap inside the chain.
    const std::vector<GeometryRecord>& g = group.geometry;
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
      if (g[i].type == kClosingCode) return "closing record inside a profile";
      if (g[i].type == kPointCode && PointDistance(g[i].at, g[i + 1].at) > kCoincidenceTolerance) {
        return "gap after a point record";
      }
    }
    plan.groups.push_back(std::move(group));
  }

  if (holeStart != 0 && holeEnd != 0 && holeStart < holeEnd) {
    if (holeEnd + 1 > records) return "hole records beyond the file";
    HoleGroup* current = nullptr;
    for (int r = holeStart + 1; r <= holeEnd + 1; ++r) {
      RecordFields f(record(r));
      if (f.Raw(0, layout::kTagSize) == layout::kHeadTag) {
        plan.sets.emplace_back();
        current = &plan.sets.back();
        const int kind = f.U8(layout::kHoleKind);
        current->makesSet = kind >= kRoundHole && kind <= kRectangleHole;
        HoleSetParams& p = current->block.params;
        p.setKind = kRandomSet;
        p.holeKind = static_cast<std::int8_t>(kind);
        // Sizes are lengths in the file's units; angles are not.
        const double a = GetMbfSingle(f, layout::kHoleSizes) * s;
        const double b = GetMbfSingle(f, layout::kHoleSizes + 4) * s;
        const double c = GetMbfSingle(f, layout::kHoleSizes + 8);
        if (!SaneLength(a, mm) || !SaneLength(b, mm) || !SaneLength(c * s, mm)) return "hole size out of range";
        if (kind == kRoundHole) {
          p.hole.round.diameter = static_cast<float>(a);
          p.hole.round.markOnly = a == 0.0 ? 1 : 0;
          p.hole.round.countersink = b != 0.0 ? 1 : 0;
          p.hole.round.countersinkDiameter = static_cast<float>(b);
          p.hole.round.countersinkDepth = static_cast<float>(c * s);
          const double depth = GetMbfSingle(f, layout::kHoleFourthSize) * s;
          p.hole.round.depth = a != 0.0 && depth > 0 && SaneLength(depth, mm) ? static_cast<float>(depth) : 0.0f;
          p.hole.round.tapped = a != 0.0 && f.U8(layout::kHoleCorner) != 0 ? 1 : 0;
        } else if (kind == kSlotHole) {
          p.hole.slot = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), 0};
        } else if (kind == kRectangleHole) {
          p.hole.rectangle = {static_cast<float>(a), static_cast<float>(b), 0.0f, static_cast<float>(c),
                              f.U8(layout::kHoleCorner), 0};
        }
      } else if (f.Raw(0, layout::kTagSize) == layout::kGeometryTag) {
        if (current == nullptr) return "hole record before its header";
        if (!current->makesSet) continue;
        for (int place = 0; place < layout::kHolePlacesPerRecord; ++place) {
          const std::size_t at = layout::kHolePlaces + layout::kHolePlaceSize * static_cast<std::size_t>(place);
          const double x = GetMbfDouble(f, at);
          if (x == layout::kUnusedHolePosition) break;
          const Point hole{x * s, GetMbfDouble(f, at + 8) * s};
          if (!SanePoint(hole, mm)) return "hole position out of range";
          current->holes.push_back(hole);
        }
      } else {
        return "unknown hole record";
      }
    }
  }
  return {};
}

int SideValue(char c) {
  if (c == '+') return 1;
  if (c == '0') return 0;
  return -1;
}

// Builds the profiles of a component read from a file: geometry appended to
// the design, profile elements added to the profile being built.
class ProfileBuilder {
 public:
  explicit ProfileBuilder(DesignDatabase& design) : design_(design) {}

  Element* Build(const ElementGroup& group) {
    profile_ = CreateProfile(design_);
    const std::vector<GeometryRecord>& g = group.geometry;
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
      const GeometryRecord& cur = g[i];
      const GeometryRecord& next = g[i + 1];
      switch (cur.type) {
        case kLineCode:
          if (Element* line = CreateLineTwoPoints(design_, cur.at, next.at, 1)) {
            Add(line, cur.at, next.at, 1, cur.code);
          }
          break;
        case kArcCode: {
          Element* circle = AppendElement(design_, kCircleKind);
          const bool clockwise = cur.radius < 0;
          CircleData& c = circle->circle;
          c.radius = std::fabs(cur.radius);
          c.centre = cur.centre;
          c.start = clockwise ? next.at : cur.at;
          c.end = clockwise ? cur.at : next.at;
          c.arc = PointDistance(cur.at, next.at) <= kCoincidenceTolerance ? 0 : 1;
          Add(circle, cur.at, next.at, clockwise ? -1 : 1, cur.code);
          break;
        }
        case kPointCode:
          Add(CreatePoint(design_, cur.at), cur.at, cur.at, 1, 0);
          break;
        default:
          break;
      }
      const Element* head = profile_->profile.first;
      if (i + 2 == g.size() && next.type == kPointCode && head != nullptr && head->pfElem.base->kind == kPointKind) {
        Add(CreatePoint(design_, next.at), next.at, next.at, 1, 0);
      }
    }
    return Finish();
  }

 private:
  void Add(Element* base, const Point& start, const Point& end, int direction, std::uint8_t code) {
    const bool geometry = base->kind != kPointKind;
    Element* pe = AddProfileElement(design_, profile_, base, start, end, kProfileElemKind,
                                    geometry && (code & kPreCutBit) != 0 ? 1 : 0);
    pe->pfElem.direction = static_cast<std::int8_t>(direction);
    if (geometry) pe->pfElem.fileWord = (code & kCornerKindBit) != 0 ? 1 : 0;
  }

  Element* Finish() {
    ProfileData& p = profile_->profile;
    if (p.first == nullptr) {
      DeleteProfile(design_, profile_);
      return nullptr;
    }
    const bool pointEnds = p.first->pfElem.base->kind == kPointKind && p.last->pfElem.base->kind == kPointKind;
    if (p.count > 2 && pointEnds) {
      CompleteOpenProfile(nullptr, design_, profile_, p.last->pfElem.destination);
      return profile_;
    }
    const Point closing = p.startPoint;
    const int count = p.count;
    if (PointDistance(closing, p.last->pfElem.destination) > kCoincidenceTolerance ||
        CloseProfile(nullptr, design_, profile_, &closing, kCoincidenceTolerance) == 0) {
      DeleteProfile(design_, profile_);
      return nullptr;
    }
    if (p.count == count) {
      // Closing meets the last element with the first at their crossing,
      // computed afresh; the corner stays where the file puts it, so the
      // profile saves back as it was read.
      p.last->pfElem.destination = closing;
      p.startPoint = closing;
      RecomputeProfileMeasures(profile_);
    }
    return profile_;
  }

  DesignDatabase& design_;
  Element* profile_ = nullptr;
};

// The lead-in side a count record's kerf character stands for. A closed
// major (and the outline of a major cut in pieces) stores its major
// direction, which is minus the side; closed minor and line-marked profiles
// and open profiles store the side itself.
int LeadInSideOf(const ElementGroup& group, const Element* profile, std::int8_t role) {
  const int value = SideValue(group.side);
  const bool open = (profile->profile.flags & kProfileOpen) != 0;
  return !open && role > 0 ? -value : value;
}

// What leading a profile adds to the component: a major its area, a minor
// takes its area off; every profile adds its perimeter.
void AddProfileMeasures(Element* component, const Element* profile, std::int8_t role) {
  ComponentData& c = component->cmp;
  if (role > 0) c.area += std::fabs(profile->profile.area);
  if (role == kRoleMinor) c.area -= std::fabs(profile->profile.area);
  c.perimeter += std::fabs(profile->profile.perimeter);
}

// A profile read from the file led as the design leads it: its pierce
// point, arc centres, exit and end points are built again from the stored
// entry point, types, lengths, angles and overrun. A lead the design would
// refuse (a hand-made or damaged group) keeps the file's records as they are,
// so nothing read is dropped.
Element* AddLedProfile(DesignDatabase& design, Element* component, Element* profile, const ElementGroup& group,
                       std::int8_t role, int side) {
  Element* made = role > 0 ? RebuildStoredMajorLead(design, component, profile, group.leadIn, group.leadOut, side)
                           : RebuildStoredMinorLead(design, component, profile, group.leadIn, group.leadOut, side,
                                                    role);
  if (made != nullptr) return made;
  made = CreateComponentElement(design, component, profile, role, &group.leadIn, &group.leadOut);
  made->cmpElem.leadIn.side = static_cast<std::int8_t>(side);
  AddProfileMeasures(component, profile, role);
  return made;
}

// Places where, going round the chain, a run of pre-cut elements ends.
int PreCutPieceCount(const Element* profile) {
  std::vector<bool> cuts;
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) cuts.push_back(pe->pfElem.preCut != 0);
  int pieces = 0;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    if (cuts[i] && !cuts[(i + 1) % cuts.size()]) ++pieces;
  }
  return pieces;
}

bool AllPreCut(const Element* profile) {
  for (const Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    if (pe->pfElem.preCut == 0) return false;
  }
  return true;
}

// One open piece of a major cut in pieces, led in the cutting direction its
// kerf character (the piece's sense) gives against the outline's side.
void AddPreCutPiece(DesignDatabase& design, Element* component, Element* outline, Element* profile,
                    const ElementGroup& group) {
  const int sense = SideValue(group.side);
  const std::int8_t outlineSide = outline->cmpElem.leadIn.side;
  Element* piece = AddLedProfile(design, component, profile, group, kRoleOpenMajorPiece, outlineSide * sense);
  piece->cmpElem.role = kRoleOpenMajorPiece;  // also for a closed group a damaged file puts here
  piece->cmpElem.sense = static_cast<std::int8_t>(sense);
  piece->cmpElem.leadIn.side = outlineSide;
  profile->hidden = 1;
  if (component->cmp.count == 2) {
    // The outline is entered where its first piece is, and the cut length
    // of the component is that of its pieces.
    outline->cmpElem.leadIn = piece->cmpElem.leadIn;
    outline->cmpElem.leadOut = piece->cmpElem.leadOut;
    component->cmp.perimeter = std::fabs(profile->profile.perimeter);
  }
}

// Builds the plan's component in the design; false when one of its element
// groups makes no profile (that group is left out).
bool Apply(DesignDatabase& design, Element* component, const ComponentPlan& plan) {
  SetComponentHeaderText(*component, plan.headerText);
  component->cmp.plateType = plan.plateType;
  if (component->cmp.description == nullptr) {
    component->cmp.description = AllocateElement(design, kComponentDescKind);
  }
  component->cmp.description->description = plan.description;
  // Area and perimeter are those of the profiles as they are led again.
  component->cmp.area = 0.0;
  component->cmp.perimeter = 0.0;
  component->cmp.lowerLeft = {0.0, 0.0};
  component->cmp.upperRight = {plan.width, plan.height};

  ProfileBuilder builder(design);
  Element* outline = nullptr;
  int pieces = 0;
  std::int8_t previousRole = kRoleClosedMajor;
  bool everyProfile = true;
  for (std::size_t i = 0; i < plan.groups.size(); ++i) {
    const ElementGroup& group = plan.groups[i];
    Element* profile = builder.Build(group);
    if (profile == nullptr) {
      everyProfile = false;
      continue;
    }
    if (i == 0) {
      pieces = AllPreCut(profile) ? 0 : PreCutPieceCount(profile);
      if (pieces > 0) {
        // The outline keeps the file's records until its first piece is led.
        outline = CreateComponentElement(design, component, profile, kRoleMajorWithPreCut, &group.leadIn,
                                         &group.leadOut);
        outline->cmpElem.leadIn.side = static_cast<std::int8_t>(LeadInSideOf(group, profile, kRoleMajorWithPreCut));
        component->cmp.area = std::fabs(profile->profile.area);
        component->cmp.perimeter = std::fabs(profile->profile.perimeter);
        previousRole = kRoleMajorWithPreCut;
      } else {
        AddLedProfile(design, component, profile, group, kRoleClosedMajor,
                      LeadInSideOf(group, profile, kRoleClosedMajor));
        previousRole = kRoleClosedMajor;
      }
      continue;
    }
    if (pieces > 0) {
      --pieces;
      AddPreCutPiece(design, component, outline, profile, group);
      previousRole = kRoleOpenMajorPiece;
      continue;
    }
    std::int8_t role = previousRole;
    const int at = group.leadInRecord;
    if (plan.lineStart == 0 || (at >= plan.minorStart && at <= plan.minorEnd && plan.minorStart != 0)) {
      role = kRoleMinor;
    } else if (at >= plan.lineStart && at <= plan.lineEnd) {
      role = kRoleLineMarked;
    }
    AddLedProfile(design, component, profile, group, role, LeadInSideOf(group, profile, role));
    previousRole = role;
  }

  for (const HoleGroup& holes : plan.sets) {
    if (!holes.makesSet || holes.holes.empty()) continue;
    Element* set = CreateHoleSetEntity(design, holes.block);
    for (const Point& p : holes.holes) {
      // A hole read from the file lies at the angle its header gave.
      Element* hole = CreateHoleElement(design, set, p.x, p.y);
      hole->setElem.angle = HoleKindAngle(set->set.params);
    }
    UpdateSetExtents(set);
    AddDrillProfileRecord(design, component, set);
  }
  // Widen the box the header gave to cover what was read.
  const Point lowerLeft{0.0, 0.0};
  const Point upperRight{plan.width, plan.height};
  UpdateComponentExtents(component);
  WidenBox(component->cmp.lowerLeft, component->cmp.upperRight, lowerLeft);
  WidenBox(component->cmp.lowerLeft, component->cmp.upperRight, upperRight);
  // The writer measured the geometry from its lower-left corner rounded to
  // single precision, so elements may lie that little beyond the file's
  // corner; the corner stays at the file's origin, which a save keeps.
  Point& corner = component->cmp.lowerLeft;
  if (corner.x < 0.0 && corner.x > -kCoincidenceTolerance) corner.x = 0.0;
  if (corner.y < 0.0 && corner.y > -kCoincidenceTolerance) corner.y = 0.0;
  return everyProfile;
}

// A decoded file is tried on a scratch design before the reading design is
// touched: every element group must make a profile (one whose outline does
// not close, or that holds no geometry, is damage like any other), and the
// component it makes must write back as a file this reader takes.
// The bytes the plan's component writes back, built on a scratch design;
// nothing when a group makes no profile. A plan nobody needs after this
// (`spent`) is let go once the component is built, before its bytes are
// made: a large part is held in full only once at a time.
std::optional<std::string> WrittenBack(const ComponentPlan& plan, std::int32_t designUnits,
                                       ComponentPlan* spent = nullptr) {
  ProgramContext program;
  DesignDatabase scratch;
  ConstructDesign(scratch, &program);
  scratch.units = designUnits;
  Element* probe = AppendElement(scratch, kComponentKind);
  if (!Apply(scratch, probe, plan)) return std::nullopt;
  if (spent != nullptr) *spent = ComponentPlan{};
  return BuildComponentFileBytes(scratch, probe);
}

// Where a component file's bytes are: decoded into a plan (empty, or why
// the bytes were refused) as often as the reading needs one, and compared
// with the bytes a plan writes back.
struct ComponentSource {
  std::function<std::string(ComponentPlan& plan)> decode;
  std::function<bool(std::string_view written)> holds;
};

// Reads the component the source holds into the design; empty when read,
// else why it was refused (nothing is then changed). The plan is tried on a
// scratch design first and let go there, and decoded again for the design
// itself: a large part is held in full once at a time.
std::string ReadFromSource(DesignDatabase& design, Element* component, const ComponentSource& source) {
  ComponentPlan plan;
  if (std::string error = source.decode(plan); !error.empty()) return error;
  std::optional<std::string> once = WrittenBack(plan, design.units, &plan);
  if (!once) return "profile outline does not close";
  // Closing may fold a degenerate outline onto itself, so the first save can
  // differ from the file; that save must read back and save the same again,
  // or the part would change with every save. A save that gives the file's
  // own bytes reads back as the file's plan, and saves as these bytes again.
  if (!source.holds(*once)) {
    ComponentPlan again;
    if (!Decode(*once, design.units, again).empty() || WrittenBack(again, design.units, &again) != once) {
      return "component does not read back as written";
    }
  }
  once.reset();
  ComponentPlan tried;
  if (std::string error = source.decode(tried); !error.empty()) return error;
  Apply(design, component, tried);
  return {};
}

}  // namespace

std::string ReadComponentFileBytes(DesignDatabase& design, Element* component, std::string_view bytes) {
  const std::int32_t units = design.units;
  return ReadFromSource(design, component,
                        {[bytes, units](ComponentPlan& plan) { return Decode(bytes, units, plan); },
                         [bytes](std::string_view written) { return written == bytes; }});
}

int ReadComponentFile(DesignDatabase& design, Element* component, PartFileContext& context) {
  const std::optional<std::string> path = ComponentPath(component->drive, context, component);
  const std::string shown =
      path.value_or(ShownComponentFilePath(component->drive, context.rootDir, component->directory, component->name));
  for (;;) {
    std::optional<std::filesystem::path> host;
    if (path) host = HostFileFor(*path);
    if (host) {
      SharedFile file;
      if (OpenPartFileToRead(file, *host, context)) {
        // The header first: a file it refuses is not read further. The
        // bytes go once they are decoded; what is written back is compared
        // with the file itself, which this open holds unchanged.
        const int fd = file.fd();
        const std::int32_t units = design.units;
        const ComponentSource source{[fd, units](ComponentPlan& plan) -> std::string {
                                       std::string bytes;
                                       if (ReadDescriptorHead(fd, layout::kHeaderBlockSize, bytes) != 0) return "cannot read";
                                       if (std::string refusal = HeaderRefusal(bytes); !refusal.empty()) return refusal;
                                       if (ReadWholeDescriptor(fd, bytes) != 0) return "cannot read";
                                       return Decode(bytes, units, plan);
                                     },
                                     [fd](std::string_view written) { return DescriptorHolds(fd, written); }};
        if (ReadFromSource(design, component, source).empty()) return 1;
      }
    }
    // What stands there and what to do, when that is why it was refused.
    const std::string text =
        host ? WithLinkOrNotAFileLine(FormatText(kCantOpenFileText, shown), *host) : FormatText(kCantOpenFileText, shown);
    if (context.nestingProgram) {
      if (context.ignoreAllComponentErrors) return 0;
      const int answer = context.loadComponentError ? context.loadComponentError(text) : kLoadComponentCancel;
      if (answer == kLoadComponentRetry) continue;
      if (answer == kLoadComponentIgnoreAll) context.ignoreAllComponentErrors = true;
      if (answer != kLoadComponentIgnore && answer != kLoadComponentIgnoreAll) context.loadCancelled = true;
      return 0;
    }
    MessageSink* messages = design.program->messages;
    const int answer = messages == nullptr ? IDABORT
                                           : messages->ShowMessageBox(text, context.programTitle,
                                                                      MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL);
    if (answer != IDRETRY && answer != IDIGNORE) return 0;
  }
}

}  // namespace korv
