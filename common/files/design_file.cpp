#include "common/files/design_file.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "common/annot/dimension_values.h"
#include "common/annot/dimensions.h"
#include "common/annot_core/text_frame.h"
#include "common/component/lead_records.h"
#include "common/files/component_file.h"
#include "common/files/design_file_layout.h"
#include "common/files/record_fields.h"
#include "common/geom/sane_length.h"
#include "common/holes/hole_set.h"
#include "common/model/lead_types.h"
#include "common/model/point_io.h"
#include "common/paths/folder_origin.h"
#include "common/tables/material_tables.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/win/win_types.h"

namespace korv {

namespace {

constexpr std::int32_t kNone = -1;

namespace layout = designfile;
namespace legacy = designfile::legacy;

std::int32_t Num(const Element* e) { return e != nullptr ? static_cast<std::int32_t>(e->number) : kNone; }

bool IsTopLevelKind(int kind) {
  return kind == kPointKind || kind == kLineKind || kind == kCircleKind || kind == kProfileKind ||
         kind == kComponentKind || kind == kTextKind || IsDimensionKind(kind) || kind == kSetKind;
}

bool IsRandomSet(const Element* e) { return e->set.params.setKind == kRandomSet; }

// ---------------------------------------------------------------------------
// The blocks of the records, each listed once for the writer and the reader
// (FieldWriter or FieldReader; `Data` is const when writing).

// The set parameters, byte for byte in the set's own field order.
template <typename Fields, typename Params>
void SetParamsFields(Fields&& f, Params& p) {
  switch (p.setKind) {
    case kRectangularSet:
      f.F32(p.set.rectangular.length);
      f.F32(p.set.rectangular.height);
      f.F32(p.set.rectangular.angle);
      f.U8(p.set.rectangular.origin);
      break;
    case kCircularSet:
      f.I16(p.set.circular.quantity);
      f.F32(p.set.circular.radius);
      f.F32(p.set.circular.startAngle);
      f.F32(p.set.circular.pitch);
      f.U8(p.set.circular.origin);
      break;
    case kLinearSet:
      f.I16(p.set.linear.quantity);
      f.F32(p.set.linear.pitch);
      f.F32(p.set.linear.angle);
      f.U8(p.set.linear.origin);
      break;
    case kGridSet:
      f.I16(p.set.grid.quantity1);
      f.I16(p.set.grid.quantity2);
      f.F32(p.set.grid.pitch1);
      f.F32(p.set.grid.pitch2);
      f.F32(p.set.grid.angle1);
      f.F32(p.set.grid.angle2);
      f.U8(p.set.grid.origin);
      break;
    default:
      f.U8(p.set.random);
      break;
  }
}

template <typename Fields, typename Params>
void HoleParamsFields(Fields&& f, Params& p) {
  switch (p.holeKind) {
    case kRoundHole:
      f.F32(p.hole.round.diameter);
      f.F32(p.hole.round.countersinkDiameter);
      f.F32(p.hole.round.countersinkDepth);
      f.U8(p.hole.round.tapped);
      f.U8(p.hole.round.countersink);
      f.U8(p.hole.round.markOnly);
      break;
    case kSlotHole:
      f.F32(p.hole.slot.centreDistance);
      f.F32(p.hole.slot.width);
      f.F32(p.hole.slot.angle);
      f.U8(p.hole.slot.rotateWithSet);
      break;
    case kRectangleHole:
      f.F32(p.hole.rectangle.length);
      f.F32(p.hole.rectangle.height);
      f.F32(p.hole.rectangle.cornerSize);
      f.F32(p.hole.rectangle.angle);
      f.U8(p.hole.rectangle.cornerType);
      f.U8(p.hole.rectangle.rotateWithSet);
      break;
    default:
      f.U8(p.hole.points);
      break;
  }
}

template <typename Fields, typename Line>
void LineFields(Fields&& f, Line& l) {
  f.U8(l.segment);
  f.F64(l.d);
  f.F64(l.t1);
  f.F64(l.t2);
  f.F64(l.sin);
  f.F64(l.cos);
  f.XY(l.start);
  f.XY(l.end);
}

// The 57-byte circle block, also a hole's geometry.
template <typename Fields, typename Circle>
void CircleFields(Fields&& f, Circle& c) {
  f.U8(c.arc);
  f.F64(c.radius);
  f.XY(c.centre);
  f.XY(c.start);
  f.XY(c.end);
}

// The dimension values as doubles, in the order both part formats keep.
template <typename Fields>
void DimensionFields(Fields&& f, const DimensionValues& d) {
  for (int i = 0; i < d.count; ++i) f.F64(*d.values[static_cast<std::size_t>(i)]);
}

// A random set's hole. The older layout keeps the same fields `shift`
// bytes earlier.
template <typename Record, typename Hole>
void HoleFields(Record&& rec, Hole& h, std::size_t shift) {
  rec.At(layout::kHolePosition - shift).XY(h.position);
  rec.At(layout::kHoleGeometryKind - shift).U8(h.geometryKind);
  if (h.geometryKind == kPointSourceHole) {
    rec.At(layout::kHoleGeometry - shift).XY(h.geometry.point.position);
  } else if (h.geometryKind == kCircleSourceHole) {
    CircleFields(rec.At(layout::kHoleGeometry - shift), h.geometry.circle);
  }
}

// A hole set; `first` and `last` are the numbers of a random set's holes.
template <typename Record, typename Set, typename Link>
void SetFields(Record&& rec, Set& s, Link& first, Link& last) {
  rec.At(layout::kSetBasePoint).XY(s.basePoint);
  rec.At(layout::kSetKind).I8(s.params.setKind);
  SetParamsFields(rec.At(layout::kSetParams), s.params);
  rec.At(layout::kSetHoleKind).I8(s.params.holeKind);
  HoleParamsFields(rec.At(layout::kSetHoleParams), s.params);
  rec.At(layout::kSetUsers).I32(s.users);
  rec.At(layout::kSetFirst).I32(first);
  rec.At(layout::kSetLast).I32(last);
  auto excluded = rec.At(layout::kSetExcluded);
  for (auto& index : s.excluded) excluded.I16(index);
}

// ---------------------------------------------------------------------------
// Writing

void WriteHead(RecordBuilder& rec, int kind, const Element* e) {
  rec.At(layout::kKind).U16(static_cast<std::uint16_t>(kind));
  rec.At(layout::kNumber).I32(Num(e));
  rec.At(layout::kNext).I32(Num(e->next));
  rec.At(layout::kPrev).I32(Num(e->prev));
  rec.At(layout::kUseCount).I32(e->useCount);
  rec.At(layout::kHidden).U16(static_cast<std::uint16_t>(e->hidden & 0xFFFF));
}

class RecordSink {
 public:
  void Add(std::string record) { bytes_.append(record); }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

void WriteSimple(RecordSink& out, Element* e) {
  RecordBuilder rec(layout::kRecordSize);
  WriteHead(rec, e->kind, e);
  BinaryWriter& w = rec.At(layout::kData);
  switch (e->kind) {
    case kPointKind:
      WritePoint(w, e->point.position);
      break;
    case kLineKind:
      LineFields(FieldWriter(w), std::as_const(e->line));
      break;
    case kCircleKind:
      CircleFields(FieldWriter(w), std::as_const(e->circle));
      break;
    default:
      DimensionFields(FieldWriter(w), DimensionValuesOf(*e));
      break;
  }
  out.Add(rec.Finish());
}

void WriteProfile(RecordSink& out, Element* profile) {
  for (Element* pe = profile->profile.first; pe != nullptr; pe = pe->next) {
    RecordBuilder rec(layout::kRecordSize);
    WriteHead(rec, pe->kind, pe);
    rec.At(layout::kElemBase).I32(Num(pe->pfElem.base));
    rec.At(layout::kElemDirection).I8(pe->pfElem.direction);
    WritePoint(rec.At(layout::kElemDestination), pe->pfElem.destination);
    rec.At(layout::kElemCornerSize).F64(pe->pfElem.cornerSize);
    rec.At(layout::kElemPreCut).I16(static_cast<std::int16_t>(pe->pfElem.preCut));
    out.Add(rec.Finish());
  }
  const ProfileData& p = profile->profile;
  RecordBuilder rec(layout::kRecordSize);
  WriteHead(rec, kProfileKind, profile);
  rec.At(layout::kProfileFirst).I32(Num(p.first));
  rec.At(layout::kProfileLast).I32(Num(p.last));
  rec.At(layout::kProfileUsers).I32(p.users);
  rec.At(layout::kProfileCount).I32(p.count);
  rec.At(layout::kProfileFlags).U8(p.flags);
  BinaryWriter& w = rec.At(layout::kProfileMeasures);
  WritePoint(w, p.lowerLeft);
  WritePoint(w, p.upperRight);
  WritePoint(w, p.startPoint);
  WritePoint(w, p.firstJoint);
  WritePoint(w, p.lastJoint);
  w.F64(p.area);
  w.F64(p.perimeter);
  out.Add(rec.Finish());
}

void WriteComponent(RecordSink& out, Element* component) {
  const ComponentData& c = component->cmp;
  if (Element* desc = c.description) {
    RecordBuilder rec(layout::kRecordSize);
    WriteHead(rec, kComponentDescKind, desc);
    rec.At(layout::kDescText).FixedText(desc->description.substr(0, layout::kDescTextSize - 1), layout::kDescTextSize);
    rec.At(layout::kDescFlag).U8(desc->cmpDesc.flagByte);
    WritePoint(rec.At(layout::kDescDatum), desc->cmpDesc.drillDatum);
    out.Add(rec.Finish());
  }
  for (Element* ce = c.first; ce != nullptr; ce = ce->next) {
    const ComponentElemData& d = ce->cmpElem;
    RecordBuilder first(layout::kRecordSize);
    WriteHead(first, kComponentElemKind, ce);
    first.At(layout::kCmpElemTarget).I32(Num(d.target));
    first.At(layout::kCmpElemRole).I8(d.role);
    first.At(layout::kCmpElemLeadIn).Bytes(PackLeadIn(d.leadIn));
    first.At(layout::kCmpElemSense).I8(d.sense);
    out.Add(first.Finish());
    if (d.role == kRoleHoleSet) continue;
    RecordBuilder second(layout::kRecordSize);
    WriteHead(second, layout::kLeadOutRecordKind, ce);
    second.At(layout::kLeadOut).Bytes(PackLeadOut(d.leadOut));
    out.Add(second.Finish());
  }
  RecordBuilder first(layout::kRecordSize);
  WriteHead(first, kComponentKind, component);
  first.At(layout::kCmpDrive).FixedText(component->drive.substr(0, layout::kCmpTextSize - 1), layout::kCmpTextSize);
  first.At(layout::kCmpDirectory)
      .FixedText(component->directory.substr(0, layout::kCmpTextSize - 1), layout::kCmpTextSize);
  first.At(layout::kCmpFirst).I32(Num(c.first));
  first.At(layout::kCmpLast).I32(Num(c.last));
  first.At(layout::kCmpCount).I32(c.count);
  first.At(layout::kCmpDescription).I32(Num(c.description));
  out.Add(first.Finish());

  RecordBuilder second(layout::kRecordSize);
  WriteHead(second, kComponentKind, component);
  second.At(layout::kCmpName).FixedText(component->name.substr(0, layout::kCmpTextSize - 1), layout::kCmpTextSize);
  second.At(layout::kCmpHeaderText).FixedText(ComponentHeaderText(*component), layout::kCmpHeaderTextSize);
  BinaryWriter& v = second.At(layout::kCmpMeasures);
  WritePoint(v, c.lowerLeft);
  WritePoint(v, c.upperRight);
  v.F64(c.area);
  v.F64(c.perimeter);
  v.I16(static_cast<std::int16_t>(c.plateType & 0xFFFF));
  out.Add(second.Finish());
}

void WriteText(RecordSink& out, Element* text) {
  const std::string& body = text->text;
  const std::size_t withTerminator = body.size() + 1;
  const std::size_t pieces = (withTerminator + layout::kRecordSize - 1) / layout::kRecordSize;
  RecordBuilder rec(layout::kRecordSize);
  WriteHead(rec, kTextKind, text);
  rec.At(layout::kTextPieces).U16(static_cast<std::uint16_t>(pieces));
  BinaryWriter& w = rec.At(layout::kTextPosition);
  WritePoint(w, text->textData.position);
  w.F64(text->textData.angle);
  w.F64(text->textData.height);
  out.Add(rec.Finish());
  std::string padded = body;
  padded.resize(pieces * layout::kRecordSize, '\0');
  out.Add(padded);
}

void WriteSet(RecordSink& out, Element* set) {
  const SetData& s = set->set;
  const bool random = IsRandomSet(set);
  if (random) {
    for (Element* hole = s.first; hole != nullptr; hole = hole->next) {
      RecordBuilder rec(layout::kRecordSize);
      WriteHead(rec, kSetElemKind, hole);
      HoleFields(RecordFieldWriter(rec), std::as_const(hole->setElem), 0);
      rec.At(layout::kHoleSourceLine).I32(hole->setElem.sourceLine);
      out.Add(rec.Finish());
    }
  }
  RecordBuilder rec(layout::kRecordSize);
  WriteHead(rec, kSetKind, set);
  const std::int32_t first = random ? Num(s.first) : kNone;
  const std::int32_t last = random ? Num(s.last) : kNone;
  SetFields(RecordFieldWriter(rec), s, first, last);
  rec.At(layout::kSetRoundDepth).F32(s.params.holeKind == kRoundHole ? s.params.hole.round.depth : 0.0f);
  out.Add(rec.Finish());
}

}  // namespace

std::int32_t NumberDesignElements(DesignDatabase& design) {
  std::uint32_t n = 0;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kProfileKind:
        for (Element* pe = e->profile.first; pe != nullptr; pe = pe->next) pe->number = n++;
        e->number = n++;
        break;
      case kComponentKind:
        if (e->cmp.description != nullptr) e->cmp.description->number = n++;
        for (Element* ce = e->cmp.first; ce != nullptr; ce = ce->next) ce->number = n++;
        e->number = n++;
        break;
      case kSetKind:
        if (IsRandomSet(e)) {
          for (Element* h = e->set.first; h != nullptr; h = h->next) h->number = n++;
        }
        e->number = n++;
        break;
      default:
        if (IsTopLevelKind(e->kind)) e->number = n++;
        break;
    }
  }
  const std::uint32_t stored = n;
  // Holes of regular sets are made again on reading; they follow unwritten.
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind != kSetKind || IsRandomSet(e)) continue;
    for (Element* h = e->set.first; h != nullptr; h = h->next) h->number = n++;
  }
  design.elementCount = static_cast<std::int32_t>(n);
  return static_cast<std::int32_t>(stored);
}

std::string BuildDesignFileBytes(DesignDatabase& design, const ViewWindow& view) {
  const std::int32_t stored = NumberDesignElements(design);
  RecordBuilder header(layout::kHeaderSize);
  header.At(layout::kHeaderPlateThickness).F64(design.plateThickness);
  header.At(layout::kHeaderPlateGrade)
      .FixedText(design.plateGrade.substr(0, layout::kHeaderPlateGradeSize - 1), layout::kHeaderPlateGradeSize);
  header.At(layout::kHeaderFirst).I32(stored > 0 ? Num(design.first) : kNone);
  header.At(layout::kHeaderLast).I32(stored > 0 ? Num(design.last) : kNone);
  header.At(layout::kHeaderCount).I32(stored);
  BinaryWriter& v = header.At(layout::kHeaderView);
  v.F64(view.left);
  v.F64(view.bottom);
  v.F64(view.right);
  v.F64(view.top);
  header.At(layout::kHeaderUnits).I16(static_cast<std::int16_t>(design.units));
  header.At(layout::kHeaderVersion).I16(layout::kVersion);
  const DimensionStyle& style = design.dimensionStyle;
  BinaryWriter& d = header.At(layout::kHeaderStyle);
  d.F64(style.textSize);
  d.F64(style.leaderOffset);
  d.F64(style.leaderExtension);
  d.F64(style.arrowSize);
  d.F64(style.arrowAngle);
  header.At(layout::kHeaderDecimals).I16(static_cast<std::int16_t>(style.decimalPlaces));
  constexpr std::size_t kText = layout::kHeaderTextSize;
  header.At(layout::kHeaderDrive).FixedText(design.drive.substr(0, kText - 1), kText);
  header.At(layout::kHeaderDirectory).FixedText(design.directory.substr(0, kText - 1), kText);
  header.At(layout::kHeaderName).FixedText(design.name.substr(0, kText - 1), kText);

  RecordSink out;
  out.Add(header.Finish());
  for (Element* e = design.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kProfileKind:
        WriteProfile(out, e);
        break;
      case kComponentKind:
        WriteComponent(out, e);
        break;
      case kTextKind:
        WriteText(out, e);
        break;
      case kSetKind:
        WriteSet(out, e);
        break;
      default:
        if (IsTopLevelKind(e->kind)) WriteSimple(out, e);
        break;
    }
  }
  return std::move(out.bytes());
}

int SaveDesignFile(DesignDatabase& design, DesignDataFile& dataFile, PartFileContext& context) {
  MessageSink* messages = design.program->messages;
  const std::optional<std::string> path =
      DesignFilePath(design.drive, context.rootDir, design.directory, design.name);
  std::optional<std::filesystem::path> host;
  if (path) host = HostFileFor(*path);
  const std::string shown =
      path.value_or(ShownDesignFilePath(design.drive, context.rootDir, design.directory, design.name));
  // Saved under another name: the file held so far is given back when the
  // save fails.
  DesignDataFile previous;
  std::string systemError;
  auto cannotSave = [&] {
    if (previous.IsOpen()) dataFile = std::move(previous);
    const std::string text = FormatText(kCantOpenDesignText, shown);
    ShowStatusText(design, text);
    if (messages != nullptr) {
      // The box says why, and where a folder the user did not choose came
      // from, so the user knows what to change.
      std::string box = text;
      const std::string reason = CannotWriteReason(shown, systemError);
      if (!reason.empty()) box += "\n" + reason;
      if (design.folderFromSettings) box += "\n" + DesignFolderOriginText(design.drive, design.directory);
      messages->ShowMessageBox(box, context.programTitle, MB_OK | MB_ICONSTOP);
    }
    SaveAllComponents(design, context);
    return 0;
  };
  if (!host) return cannotSave();

  if (dataFile.IsOpen() && dataFile.HostPath() != *host) {
    previous = std::move(dataFile);
    dataFile = DesignDataFile{};
  }
  if (!dataFile.IsOpen()) {
    // An existing file is held first, so a design another program holds is
    // refused; a new one is not made under its name until it is written
    // whole, so a failed first save leaves no empty design behind.
    SharedFile file;
    if (file.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting)) {
      dataFile.Hold(std::move(file), *host);
    } else if (file.error() == OpenError::SharingViolation) {
      if (previous.IsOpen()) dataFile = std::move(previous);
      if (messages != nullptr) {
        messages->ShowMessageBox(kFileInUseText, context.programTitle, MB_OK | MB_ICONSTOP);
      }
      return 0;
    } else if (file.error() != OpenError::NotFound) {
      if (file.error() == OpenError::AccessDenied) systemError = "Access denied";
      return cannotSave();
    }
  }

  const std::string bytes = BuildDesignFileBytes(design, context.view);
  if (!WriteFileAtomically(*host, bytes, &systemError)) return cannotSave();
  previous.Close();
  // The held handle still names the replaced file: hold the new one.
  SharedFile reopened;
  if (reopened.Open(*host, FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting)) {
    dataFile.Hold(std::move(reopened), *host);
  } else {
    dataFile.Close();
  }
  ShowStatusText(design, FormatText(kDesignSavedText, shown));
  SaveAllComponents(design, context);
  design.modified = 0;
  return 1;
}

namespace {

// The version a file's first bytes name, and whether this reader knows it:
// 1 to 3 (the older layout) or 4.
int HeadVersion(std::string_view head) {
  return head.size() < legacy::kHeaderSize ? 0 : RecordFields(head.substr(0, legacy::kHeaderSize)).I16(layout::kHeaderVersion);
}
bool IsLegacyVersion(int version) { return version >= legacy::kFirstVersion && version <= legacy::kLastVersion; }
bool IsKnownVersion(int version) { return IsLegacyVersion(version) || version == layout::kVersion; }

}  // namespace

int LoadDesignFile(DesignDatabase& design, DesignDataFile& dataFile, PartFileContext& context) {
  const std::optional<std::string> path =
      DesignFilePath(design.drive, context.rootDir, design.directory, design.name);
  std::optional<std::filesystem::path> host;
  if (path) host = HostFileFor(*path);
  if (!host) throw DesignFileError(OpenError::PathNotFound, "invalid design path");

  dataFile.Close();
  SharedFile file;
  if (!file.Open(*host, FileAccess::Read, FileShare::None, FileDisposition::OpenExisting)) {
    throw DesignFileError(file.error(), file.errorText());
  }
  // The header first: a file of a version this reader does not know is
  // refused without its body being read.
  std::string bytes;
  int error = ReadDescriptorHead(file.fd(), legacy::kHeaderSize, bytes);
  if (error == 0 && IsKnownVersion(HeadVersion(bytes))) error = ReadWholeDescriptor(file.fd(), bytes);
  if (error != 0) {
    throw DesignFileError(OpenError::Other, "read failed", std::error_code(error, std::generic_category()));
  }

  StatusSink* status = design.program->status;
  if (status != nullptr) status->SetWaitCursor(true);
  bool versionRefused = false;
  const std::string refusal = LoadDesignFileBytes(design, bytes, context, &versionRefused);
  if (status != nullptr) status->SetWaitCursor(false);
  if (!refusal.empty()) {
    if (design.program->messages != nullptr) {
      design.program->messages->ShowMessageBox(kNotKorvalineFormatText, context.programTitle,
                                               MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    }
    file.Close();
    throw DesignFileError(OpenError::None, refusal);
  }
  dataFile.Hold(std::move(file), *host);
  ShowStatusText(design, FormatText(kDesignLoadedText, design.directory, design.name));
  return 1;
}

// ---------------------------------------------------------------------------
// Reading. The records are first decoded and checked as a whole; only a file
// whose every count, number and link holds together replaces the design.
// What the checks need of each element is kept while they run (its kind,
// its counts and its links by number); once the file has passed, the
// records are decoded again, one at a time, straight into the design's
// records, so a large design is never held a second time in full records.

namespace {

// One element as decoded: its record values and its links by number.
struct Decoded {
  Element e;
  std::int32_t next = kNone;
  std::int32_t prev = kNone;
  // Links inside the kind data: base (profile elements); first, last
  // (profiles, components, random sets); description (components); target
  // (component elements).
  std::int32_t ref[3] = {kNone, kNone, kNone};
};

// What the checks need of one element.
struct Linked {
  std::uint8_t kind = 0;
  std::int8_t role = 0;     // of a component element
  std::int32_t count = 0;   // of a profile or a component: its elements
  std::int32_t next = kNone;
  std::int32_t prev = kNone;
  std::int32_t ref[3] = {kNone, kNone, kNone};
};

struct DecodedFile {
  int version = 0;
  std::int32_t first = kNone;
  std::int32_t last = kNone;
  std::int32_t count = 0;
  ViewWindow view;
  std::int32_t units = kUnitsMillimetres;
  DimensionStyle style;
  double plateThickness = 0;
  std::string plateGrade;
  std::vector<Linked> elements;  // indexed by number
};

// Takes each element as it is decoded, with its number.
using DecodedTaker = std::function<void(std::int32_t number, Decoded& decoded)>;

// Largest number of holes a regular set may generate when read from a file.
constexpr long kMaxGeneratedHoles = kElementWarningLimit;

class Decoder {
 public:
  Decoder(std::string_view bytes, DecodedFile& out) : bytes_(bytes), out_(out) {}

  std::string Run(bool* versionRefused) {
    if (bytes_.size() < legacy::kHeaderSize) return "file shorter than a header";
    const int version = HeadVersion(bytes_);
    out_.version = version;
    legacy_ = IsLegacyVersion(version);
    if (!IsKnownVersion(version)) {
      *versionRefused = true;
      return "unknown version";
    }
    recordSize_ = legacy_ ? legacy::kRecordSize : layout::kRecordSize;
    const std::size_t headerSize = legacy_ ? legacy::kHeaderSize : layout::kHeaderSize;
    if (bytes_.size() < headerSize) return "file shorter than its header";
    RecordFields header(bytes_.substr(0, headerSize));
    if (legacy_) {
      out_.first = header.I16(legacy::kHeaderFirst);
      out_.last = header.I16(legacy::kHeaderLast);
      out_.count = header.I16(legacy::kHeaderCount);
    } else {
      out_.first = header.I32(layout::kHeaderFirst);
      out_.last = header.I32(layout::kHeaderLast);
      out_.count = header.I32(layout::kHeaderCount);
      // A thickness no plate has is no thickness.
      const double thickness = header.F64(layout::kHeaderPlateThickness);
      out_.plateThickness = thickness > 0 && SaneLength(thickness) ? thickness : 0;
      out_.plateGrade = header.Text(layout::kHeaderPlateGrade, layout::kHeaderPlateGradeSize - 1);
    }
    BinaryReader v = header.At(layout::kHeaderView);
    out_.view = {v.F64(), v.F64(), v.F64(), v.F64()};
    out_.units = header.I16(layout::kHeaderUnits);
    BinaryReader d = header.At(layout::kHeaderStyle);
    out_.style.textSize = d.F64();
    out_.style.leaderOffset = d.F64();
    out_.style.leaderExtension = d.F64();
    out_.style.arrowSize = d.F64();
    out_.style.arrowAngle = d.F64();
    out_.style.decimalPlaces = header.I16(layout::kHeaderDecimals);

    headerSize_ = headerSize;
    const std::size_t available = (bytes_.size() - headerSize) / recordSize_;
    if (out_.count < 0 || static_cast<std::size_t>(out_.count) > available) return "element count beyond the file";
    if (!InRange(out_.first) || !InRange(out_.last)) return "design list out of range";
    out_.elements.resize(static_cast<std::size_t>(out_.count));
    std::string error = Records([this](std::int32_t number, const Decoded& d) {
      Linked& l = out_.elements[static_cast<std::size_t>(number)];
      l.kind = d.e.kind;
      l.next = d.next;
      l.prev = d.prev;
      std::copy(std::begin(d.ref), std::end(d.ref), std::begin(l.ref));
      if (d.e.kind == kProfileKind) l.count = d.e.profile.count;
      if (d.e.kind == kComponentKind) l.count = d.e.cmp.count;
      if (d.e.kind == kComponentElemKind) l.role = d.e.cmpElem.role;
    });
    return error.empty() ? Check() : error;
  }

  // Decodes every record from the first, handing each element to `take`;
  // why the records were refused, or empty. After Run has passed the file,
  // this decodes the same elements again.
  std::string Records(const DecodedTaker& take) {
    pos_ = headerSize_;
    seen_.assign(static_cast<std::size_t>(out_.count), false);
    for (std::int32_t i = 0; i < out_.count; ++i) {
      std::string error = DecodeOne(take);
      if (!error.empty()) return error;
    }
    return {};
  }

 private:
  bool NextRecord(std::string_view& record) {
    if (pos_ + recordSize_ > bytes_.size()) return false;
    record = bytes_.substr(pos_, recordSize_);
    pos_ += recordSize_;
    return true;
  }

  bool InRange(std::int32_t n) const { return n == kNone || (n >= 0 && n < out_.count); }

  // A number inside legacy kind data: signed 16 with -1 for none.
  std::int32_t LegacyRef(const RecordFields& f, std::size_t offset) const { return f.I16(offset); }

  std::string DecodeOne(const DecodedTaker& take) {
    std::string_view record;
    if (!NextRecord(record)) return "records end early";
    RecordFields f(record);
    Decoded d;
    std::int32_t number = 0;
    const int kind = legacy_ ? DecodeLegacyHead(f, d, number) : DecodeHead(f, d, number);
    if (number < 0 || number >= out_.count || seen_[static_cast<std::size_t>(number)]) {
      return "element number out of order";
    }
    if (!InRange(d.next) || !InRange(d.prev)) return "list link out of range";
    d.e.kind = static_cast<std::uint8_t>(kind);
    d.e.number = static_cast<std::uint32_t>(number);
    d.e.activeIndex = -1;
    std::string error = DecodeKindData(f, kind, number, d);
    if (!error.empty()) return error;
    for (std::int32_t ref : d.ref) {
      if (!InRange(ref)) return "link out of range";
    }
    seen_[static_cast<std::size_t>(number)] = true;
    take(number, d);
    return {};
  }

  // The head of a record: its kind (returned), number and links.
  static int DecodeHead(const RecordFields& f, Decoded& d, std::int32_t& number) {
    number = f.I32(layout::kNumber);
    d.next = f.I32(layout::kNext);
    d.prev = f.I32(layout::kPrev);
    d.e.useCount = f.I32(layout::kUseCount);
    d.e.hidden = f.U16(layout::kHidden);
    return f.U16(layout::kKind);
  }

  // Older heads hold the kind, counts and flags first and the number and
  // links at the record's end, all in 16 bits.
  static int DecodeLegacyHead(const RecordFields& f, Decoded& d, std::int32_t& number) {
    d.e.useCount = f.I16(legacy::kUseCount);
    d.e.hidden = f.U16(legacy::kHidden);
    number = f.U16(legacy::kNumber);
    d.next = f.I16(legacy::kNext);
    d.prev = f.I16(legacy::kPrev);
    return f.U8(legacy::kKind);
  }

  // The kind data, one function per kind.
  std::string DecodeKindData(const RecordFields& f, int kind, std::int32_t number, Decoded& d) {
    switch (kind) {
      case kPointKind:
      case kLineKind:
      case kCircleKind:
        DecodeGeometry(f, kind, d.e);
        return {};
      case kProfileElemKind:
      case kFilletElemKind:
      case kChamferElemKind:
      case kFilletElem2Kind:
      case kFilletElem3Kind:
      case kChamferElem2Kind:
        DecodeProfileElement(f, d);
        return {};
      case kProfileKind:
        DecodeProfile(f, d);
        return {};
      case kComponentKind:
        return DecodeComponent(f, number, d);
      case kComponentElemKind:
        return DecodeComponentElement(f, number, d);
      case kTextKind:
        return DecodeText(f, d.e);
      case kDimLineKind:
      case kDimRadiusKind:
      case kDimAngleKind:
      case kDimDiameterKind:
        DecodeDimension(f, d.e);
        return {};
      case kComponentDescKind:
        DecodeDescription(f, d.e);
        return {};
      case kSetKind:
        return DecodeSet(f, d);
      case kSetElemKind:
        DecodeSetElement(f, d.e);
        return {};
      default:
        return "unknown element kind";
    }
  }

  std::size_t DataOffset() const { return legacy_ ? legacy::kData : layout::kData; }

  void DecodeGeometry(const RecordFields& f, int kind, Element& e) const {
    const std::size_t k = DataOffset();
    if (kind == kPointKind) {
      e.point.position = {f.F64(k), f.F64(k + 8)};
    } else if (kind == kLineKind) {
      e.line = LineData{};
      LineFields(FieldReader(f.At(k)), e.line);
    } else {
      e.circle = CircleData{};
      CircleFields(FieldReader(f.At(k)), e.circle);
    }
  }

  void DecodeProfileElement(const RecordFields& f, Decoded& d) const {
    ProfileElemData& pe = d.e.pfElem;
    if (legacy_) {
      d.ref[0] = LegacyRef(f, legacy::kElemBase);
      pe.direction = f.I8(legacy::kElemDirection);
      BinaryReader r = f.At(legacy::kElemDestination);
      pe.destination = ReadPoint(r);
      pe.cornerSize = f.F64(legacy::kElemCornerSize);
      pe.preCut = f.U16(legacy::kElemPreCut);
    } else {
      d.ref[0] = f.I32(layout::kElemBase);
      pe.direction = f.I8(layout::kElemDirection);
      BinaryReader r = f.At(layout::kElemDestination);
      pe.destination = ReadPoint(r);
      pe.cornerSize = f.F64(layout::kElemCornerSize);
      pe.preCut = static_cast<std::uint32_t>(static_cast<std::uint16_t>(f.I16(layout::kElemPreCut)));
    }
  }

  void DecodeProfile(const RecordFields& f, Decoded& d) const {
    ProfileData& p = d.e.profile;
    if (legacy_) {
      d.ref[0] = LegacyRef(f, legacy::kProfileFirst);
      d.ref[1] = LegacyRef(f, legacy::kProfileLast);
      p.users = f.I16(legacy::kProfileUsers);
      p.count = f.I16(legacy::kProfileCount);
      p.flags = f.U8(legacy::kProfileFlags);
    } else {
      d.ref[0] = f.I32(layout::kProfileFirst);
      d.ref[1] = f.I32(layout::kProfileLast);
      p.users = f.I32(layout::kProfileUsers);
      p.count = f.I32(layout::kProfileCount);
      p.flags = f.U8(layout::kProfileFlags);
    }
    BinaryReader r = f.At(legacy_ ? legacy::kProfileMeasures : layout::kProfileMeasures);
    p.lowerLeft = ReadPoint(r);
    p.upperRight = ReadPoint(r);
    p.startPoint = ReadPoint(r);
    p.firstJoint = ReadPoint(r);
    p.lastJoint = ReadPoint(r);
    p.area = r.F64();
    p.perimeter = r.F64();
  }

  // Box, area, perimeter and plate type, in both layouts.
  static void ReadComponentMeasures(BinaryReader r, ComponentData& c) {
    c.lowerLeft = ReadPoint(r);
    c.upperRight = ReadPoint(r);
    c.area = r.F64();
    c.perimeter = r.F64();
    c.plateType = r.I16();
  }

  std::string DecodeComponent(const RecordFields& f, std::int32_t number, Decoded& d) {
    Element& e = d.e;
    ComponentData& c = e.cmp;
    if (legacy_) {
      e.drive = f.Text(legacy::kCmpDrive, legacy::kCmpDriveSize);
      e.directory = f.Text(legacy::kCmpDirectory, legacy::kCmpDirectorySize);
      e.name = f.Text(legacy::kCmpName, legacy::kCmpNameSize);
      d.ref[0] = LegacyRef(f, legacy::kCmpFirst);
      d.ref[1] = LegacyRef(f, legacy::kCmpLast);
      std::size_t at = legacy::kCmpCountVersion1;
      if (out_.version >= legacy::kCmpDescriptionVersion) {
        d.ref[2] = LegacyRef(f, legacy::kCmpDescription);
        at = legacy::kCmpCount;
      }
      c.count = f.I16(at);
      ReadComponentMeasures(f.At(at + 2), c);
    } else {
      e.drive = f.Text(layout::kCmpDrive, layout::kCmpTextSize);
      e.directory = f.Text(layout::kCmpDirectory, layout::kCmpTextSize);
      d.ref[0] = f.I32(layout::kCmpFirst);
      d.ref[1] = f.I32(layout::kCmpLast);
      c.count = f.I32(layout::kCmpCount);
      d.ref[2] = f.I32(layout::kCmpDescription);
      std::string_view second;
      if (!NextRecord(second)) return "component's second record missing";
      RecordFields s(second);
      if (s.U16(layout::kKind) != kComponentKind || s.I32(layout::kNumber) != number) {
        return "component's second record out of place";
      }
      e.name = s.Text(layout::kCmpName, layout::kCmpTextSize);
      SetComponentHeaderText(e, s.Text(layout::kCmpHeaderText, layout::kCmpHeaderTextSize));
      ReadComponentMeasures(s.At(layout::kCmpMeasures), c);
    }
    if (c.count < 0 || c.count > out_.count) return "component element count out of range";
    return {};
  }

  std::string DecodeComponentElement(const RecordFields& f, std::int32_t number, Decoded& d) {
    ComponentElemData& c = d.e.cmpElem;
    const std::size_t leadIn = legacy_ ? legacy::kCmpElemLeadIn : layout::kCmpElemLeadIn;
    d.ref[0] = legacy_ ? LegacyRef(f, legacy::kCmpElemTarget) : f.I32(layout::kCmpElemTarget);
    c.role = f.I8(legacy_ ? legacy::kCmpElemRole : layout::kCmpElemRole);
    UnpackLeadIn(f.Raw(leadIn, kLeadInRecordSize), c.leadIn);
    c.sense = f.I8(leadIn + kLeadInRecordSize);
    const bool hasLeadOut = c.role != kRoleHoleSet && (!legacy_ || out_.version >= legacy::kLeadOutVersion);
    if (!hasLeadOut) {
      c.leadOut = LeadOutRecord{};
      c.leadOut.type = kLeadOutNone;
      return {};
    }
    std::string_view second;
    if (!NextRecord(second)) return "lead-out record missing";
    RecordFields s(second);
    if (!legacy_ && (s.U16(layout::kKind) != layout::kLeadOutRecordKind || s.I32(layout::kNumber) != number)) {
      return "lead-out record out of place";
    }
    UnpackLeadOut(s.Raw(legacy_ ? legacy::kLeadOut : layout::kLeadOut, kLeadOutRecordSize), c.leadOut);
    return {};
  }

  std::string DecodeText(const RecordFields& f, Element& e) {
    const std::int32_t pieces = legacy_ ? f.I16(legacy::kTextPieces) : f.U16(layout::kTextPieces);
    BinaryReader r = f.At(legacy_ ? legacy::kTextPosition : layout::kTextPosition);
    e.textData.position = ReadPoint(r);
    e.textData.angle = r.F64();
    e.textData.height = r.F64();
    if (pieces < 0) return "text record count out of range";
    const std::size_t length = static_cast<std::size_t>(pieces) * recordSize_;
    if (pos_ + length > bytes_.size()) return "text records end early";
    std::string_view body = bytes_.substr(pos_, length);
    pos_ += length;
    e.text = std::string(body.substr(0, body.find('\0')));
    return {};
  }

  void DecodeDimension(const RecordFields& f, Element& e) const {
    DimensionFields(FieldReader(f.At(DataOffset())), DimensionValuesOf(e));
  }

  void DecodeDescription(const RecordFields& f, Element& e) const {
    if (legacy_) {
      e.description = f.Text(legacy::kDescText, legacy::kDescTextSize);
      e.cmpDesc.flagByte = f.U8(legacy::kDescFlag);
      BinaryReader r = f.At(legacy::kDescDatum);
      e.cmpDesc.drillDatum = ReadPoint(r);
    } else {
      e.description = f.Text(layout::kDescText, layout::kDescTextSize);
      e.cmpDesc.flagByte = f.U8(layout::kDescFlag);
      BinaryReader r = f.At(layout::kDescDatum);
      e.cmpDesc.drillDatum = ReadPoint(r);
    }
  }

  std::string DecodeSet(const RecordFields& f, Decoded& d) const {
    SetData& s = d.e.set;
    if (legacy_) {
      BinaryReader base = f.At(legacy::kSetBasePoint);
      s.basePoint = ReadPoint(base);
      s.params.setKind = f.I8(legacy::kSetKind);
      ReadLegacySetParams(f, s.params);
      s.params.holeKind = f.I8(legacy::kSetHoleKind);
      ReadLegacyHoleParams(f, s.params);
      BinaryReader excluded = f.At(legacy::kSetExcluded);
      for (auto& index : s.excluded) index = excluded.I16();
      s.users = f.I16(legacy::kSetUsers);
      d.ref[0] = LegacyRef(f, legacy::kSetFirst);
      d.ref[1] = LegacyRef(f, legacy::kSetLast);
    } else {
      SetFields(RecordFieldReader(f), s, d.ref[0], d.ref[1]);
      if (s.params.holeKind == kRoundHole) {
        const float depth = f.F32(layout::kSetRoundDepth);
        s.params.hole.round.depth = std::isfinite(depth) && depth > 0 ? depth : 0.0f;
      }
    }
    if (s.params.setKind < kRectangularSet || s.params.setKind > kRandomSet) return "unknown set kind";
    if (s.params.holeKind < kPointHoles || s.params.holeKind > kRectangleHole) return "unknown hole kind";
    if (s.params.setKind != kRandomSet) d.ref[0] = d.ref[1] = kNone;
    if (GeneratedHoleCount(s.params) > kMaxGeneratedHoles) return "hole set too large";
    return {};
  }

  void DecodeSetElement(const RecordFields& f, Element& e) const {
    SetElemData& h = e.setElem;
    // The older layout keeps the same fields, its head's bytes earlier.
    HoleFields(RecordFieldReader(f), h, legacy_ ? layout::kData - legacy::kData : 0);
    h.sourceLine = legacy_ ? 0 : std::max(f.I32(layout::kHoleSourceLine), 0);
    if (h.geometryKind != kPointSourceHole && h.geometryKind != kCircleSourceHole) h.geometryKind = kGeneratedHole;
  }

  static long GeneratedHoleCount(const HoleSetParams& p) {
    switch (p.setKind) {
      case kCircularSet:
        return p.set.circular.quantity;
      case kLinearSet:
        return p.set.linear.quantity;
      case kGridSet:
        return static_cast<long>(p.set.grid.quantity1) * p.set.grid.quantity2;
      default:
        return 4;
    }
  }

  // Older files keep the set parameters in their own field order.
  // Their fields one after another from the block's start; braced lists
  // read them in order.
  static void ReadLegacySetParams(const RecordFields& f, HoleSetParams& p) {
    BinaryReader r = f.At(legacy::kSetParams);
    switch (p.setKind) {
      case kRectangularSet:
        p.set.rectangular = {r.F32(), r.F32(), r.F32(), r.U8()};
        break;
      case kCircularSet:
        p.set.circular.radius = r.F32();
        p.set.circular.startAngle = r.F32();
        p.set.circular.pitch = r.F32();
        p.set.circular.quantity = r.I16();
        p.set.circular.origin = r.U8();
        break;
      case kLinearSet:
        p.set.linear.pitch = r.F32();
        p.set.linear.angle = r.F32();
        p.set.linear.quantity = r.I16();
        p.set.linear.origin = r.U8();
        break;
      case kGridSet:
        SetParamsFields(FieldReader(r), p);
        p.set.grid.origin = f.U8(legacy::kSetGridOrigin);
        break;
      default:
        p.set.random = r.U8();
        break;
    }
  }

  static void ReadLegacyHoleParams(const RecordFields& f, HoleSetParams& p) {
    BinaryReader r = f.At(legacy::kSetHoleParams);
    switch (p.holeKind) {
      case kRoundHole:
        p.hole.round = {r.F32(), r.F32(), r.F32(), r.U8(), r.U8(), r.U8(), 0.0f};
        break;
      case kSlotHole:
        p.hole.slot = {r.F32(), r.F32(), r.F32(), r.U8()};
        break;
      case kRectangleHole:
        p.hole.rectangle = {r.F32(), r.F32(), r.F32(), r.F32(), r.U8(), r.U8()};
        break;
      default:
        p.hole.points = r.U8();
        break;
    }
  }

  // Every element must be reached exactly once: from the design's list, or
  // from the one owner that holds it, along lists whose links agree.
  std::string Check() {
    std::vector<Linked>& d = out_.elements;
    visited_.assign(d.size(), false);
    auto kindOf = [&](std::int32_t n) { return static_cast<int>(d[static_cast<std::size_t>(n)].kind); };

    std::vector<std::int32_t> top;
    if (!Walk(out_.first, out_.last, top)) return "design list broken";
    for (std::int32_t n : top) {
      if (!IsTopLevelKind(kindOf(n))) return "element of the wrong kind in the design list";
    }
    for (std::int32_t n : top) {
      Linked& owner = d[static_cast<std::size_t>(n)];
      std::vector<std::int32_t> members;
      switch (owner.kind) {
        case kProfileKind:
          if (!Walk(owner.ref[0], owner.ref[1], members)) return "profile chain broken";
          if (static_cast<std::int64_t>(members.size()) != owner.count) return "profile count wrong";
          for (std::int32_t m : members) {
            if (!IsProfileElementKind(kindOf(m))) return "profile holds a foreign element";
            const std::int32_t base = d[static_cast<std::size_t>(m)].ref[0];
            if (base == kNone) return "profile element without base";
            const int baseKind = kindOf(base);
            if (baseKind != kLineKind && baseKind != kCircleKind && baseKind != kPointKind) {
              return "profile element on a foreign base";
            }
          }
          break;
        case kComponentKind: {
          if (owner.ref[2] != kNone) {
            if (kindOf(owner.ref[2]) != kComponentDescKind || visited_[static_cast<std::size_t>(owner.ref[2])]) {
              return "component description out of place";
            }
            visited_[static_cast<std::size_t>(owner.ref[2])] = true;
          }
          if (!Walk(owner.ref[0], owner.ref[1], members)) return "component chain broken";
          if (static_cast<std::int64_t>(members.size()) != owner.count) return "component count wrong";
          for (std::int32_t m : members) {
            if (kindOf(m) != kComponentElemKind) return "component holds a foreign element";
            const Linked& ce = d[static_cast<std::size_t>(m)];
            const std::int32_t target = ce.ref[0];
            const int want = ce.role == kRoleHoleSet ? kSetKind : kProfileKind;
            if (target == kNone || kindOf(target) != want) return "component element target out of place";
          }
          break;
        }
        case kSetKind:
          if (!Walk(owner.ref[0], owner.ref[1], members)) return "hole chain broken";
          for (std::int32_t m : members) {
            if (kindOf(m) != kSetElemKind) return "hole set holds a foreign element";
          }
          break;
        default:
          break;
      }
    }
    for (bool v : visited_) {
      if (!v) return "element reached by no list";
    }
    return {};
  }

  bool Walk(std::int32_t first, std::int32_t last, std::vector<std::int32_t>& members) {
    if (first == kNone || last == kNone) return first == last;
    std::int32_t previous = kNone;
    std::int32_t current = first;
    while (current != kNone) {
      const auto index = static_cast<std::size_t>(current);
      if (visited_[index]) return false;
      visited_[index] = true;
      if (out_.elements[index].prev != previous) return false;
      members.push_back(current);
      previous = current;
      current = out_.elements[index].next;
    }
    return previous == last;
  }

  std::string_view bytes_;
  DecodedFile& out_;
  bool legacy_ = false;
  std::size_t recordSize_ = layout::kRecordSize;
  std::size_t headerSize_ = layout::kHeaderSize;
  std::size_t pos_ = 0;
  std::vector<bool> seen_;
  std::vector<bool> visited_;
};

bool MaterialExists(PartFileContext& context, const std::string& drive, const std::string& dir, int number) {
  if (context.materialExists) return context.materialExists(drive, dir, number);
  return !GetMaterialProcess(drive, dir, number).empty();
}

// The use counts of geometry and the user counts of profiles and hole sets
// are counted again from the links the file holds, whatever the file says:
// deleting and clearing trust them, and a count below its links would free
// a record still linked, one above them would keep a record for ever.
void RecountUses(DesignDatabase& design) {
  for (Element* e = design.first; e != nullptr; e = e->next) {
    e->useCount = 0;
    if (e->kind == kProfileKind) e->profile.users = 0;
    if (e->kind == kSetKind) e->set.users = 0;
  }
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kProfileKind) {
      for (Element* pe = e->profile.first; pe != nullptr; pe = pe->next) ++pe->pfElem.base->useCount;
    } else if (e->kind == kComponentKind) {
      for (Element* ce = e->cmp.first; ce != nullptr; ce = ce->next) {
        Element* target = ce->cmpElem.target;
        if (target->kind == kSetKind) {
          ++target->set.users;
        } else {
          ++target->profile.users;
        }
      }
    }
  }
}

void Build(DesignDatabase& design, Decoder& decoder, DecodedFile& file, PartFileContext& context) {
  const std::string drive = design.drive;
  const std::string directory = design.directory;
  const std::string name = design.name;
  ResetDesign(design);
  design.drive = drive;
  design.directory = directory;
  design.name = name;
  design.units = file.units;
  design.dimensionStyle = file.style;
  design.plateThickness = file.plateThickness;
  design.plateGrade = file.plateGrade;
  context.view = file.view;
  if (context.zoomToWindow) context.zoomToWindow(file.view);
  BuildNumberFormat(design);

  std::vector<Element*> made(file.elements.size(), nullptr);
  for (std::size_t n = 0; n < file.elements.size(); ++n) {
    made[n] = AllocateElement(design, file.elements[n].kind);
  }
  // What the checks kept is not needed any more.
  file.elements = {};
  auto at = [&](std::int32_t n) { return n == kNone ? nullptr : made[static_cast<std::size_t>(n)]; };

  // The file has passed every check, so decoding it again cannot fail.
  decoder.Records([&](std::int32_t number, Decoded& d) {
    const auto n = static_cast<std::size_t>(number);
    Element* e = made[n];
    *e = std::move(d.e);
    e->number = static_cast<std::uint32_t>(n);
    e->activeIndex = -1;
    e->next = at(d.next);
    e->prev = at(d.prev);
    switch (e->kind) {
      case kProfileKind:
        e->profile.first = at(d.ref[0]);
        e->profile.last = at(d.ref[1]);
        break;
      case kComponentKind:
        e->cmp.first = at(d.ref[0]);
        e->cmp.last = at(d.ref[1]);
        e->cmp.description = at(d.ref[2]);
        e->drive = design.drive;
        if (!MaterialExists(context, e->drive, e->directory, e->cmp.plateType)) e->cmp.plateType = 0;
        break;
      case kComponentElemKind: {
        ComponentElemData& c = e->cmpElem;
        c.target = at(d.ref[0]);
        // Also for the lead-out an old file does not store: the exit a save
        // writes is then the one the next load reads.
        if (c.role != kRoleHoleSet && c.leadOut.type != 0 && c.leadOut.overrun == 0 &&
            c.role != kRoleMajorWithPreCut && c.role != kRoleOpenMajorPiece) {
          c.leadOut.exit = c.leadIn.entry;
        }
        break;
      }
      case kComponentDescKind:
        e->next = e->prev = nullptr;
        break;
      case kSetKind:
        e->set.first = at(d.ref[0]);
        e->set.last = at(d.ref[1]);
        e->set.lowerLeft = e->set.upperRight = e->set.basePoint;
        ++design.setCount;
        break;
      default:
        if (IsProfileElementKind(e->kind)) e->pfElem.base = at(d.ref[0]);
        break;
    }
  });
  design.first = at(file.first);
  design.last = at(file.last);

  for (Element* e = design.first; e != nullptr; e = e->next) {
    // Texts and dimensions are measured again at the current view.
    switch (e->kind) {
      case kTextKind:
        MeasureText(e);
        break;
      case kDimLineKind:
        MeasureLineDimension(design, e);
        break;
      case kDimRadiusKind:
        MeasureRadiusDimension(design, e);
        break;
      case kDimDiameterKind:
        MeasureDiameterDimension(design, e);
        break;
      case kDimAngleKind:
        MeasureAngleDimension(design, e);
        break;
      default:
        break;
    }
    if (e->kind == kComponentKind && file.version == 1 && e->cmp.description == nullptr) {
      Element* desc = AllocateElement(design, kComponentDescKind);
      desc->description = kNoDescriptionText;
      e->cmp.description = desc;
    }
  }
  RecountUses(design);
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind != kSetKind) continue;
    e->set.showExcluded = 0;
    if (e->set.params.setKind == kRandomSet) {
      // The set's own block applied again: hole angles, boxes and extents.
      ApplyRandomSetParameters(e, GetHoleSetBlock(e));
    } else {
      GenerateSetHoles(design, e);
    }
  }
  design.modified = 0;
}

}  // namespace

std::string LoadDesignFileBytes(DesignDatabase& design, std::string_view bytes, PartFileContext& context,
                                bool* versionRefused) {
  bool refusedVersion = false;
  DecodedFile file;
  Decoder decoder(bytes, file);
  std::string error = decoder.Run(&refusedVersion);
  if (versionRefused != nullptr) *versionRefused = refusedVersion;
  if (refusedVersion) {
    // An unknown version leaves an empty design behind.
    const std::string drive = design.drive;
    const std::string directory = design.directory;
    const std::string name = design.name;
    ResetDesign(design);
    design.drive = drive;
    design.directory = directory;
    design.name = name;
    design.modified = 0;
  }
  if (!error.empty()) return error;
  Build(design, decoder, file, context);
  return {};
}

}  // namespace korv
