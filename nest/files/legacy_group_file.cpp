/*
 * Rebuilds a component from a group file of the older layout. The header names two runs of
 * fixed-size records; each run is decoded into points, and neighbouring records are joined into
 * lines, arcs or circles that make up profiles. Profiles of the first run become closed major
 * ones, those of the second minor ones. The header's text, extents and two further values are
 * copied to the component after or around that, and the file reader asks the user again whenever
 * opening, reading or decoding fails.
 */
#include <cmath>
#include <filesystem>
#include <string>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/instances/extents.h"
#include "common/mbf/mbf.h"
#include "common/model/lead_types.h"
#include "common/model/tolerances.h"
#include "common/profile/profile.h"
#include "common/profile/profile_area.h"
#include "nest/files/group_file.h"
#include "nest/files/mbf_fields.h"
#include "nest/files/nest_file_layout.h"
#include "nest/model/nest_model.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/shared_open.h"
#include "platform/fs/whole_file_read.h"
#include "platform/text/blanks.h"

namespace korv {

using namespace nestfile;

namespace {

// Millimetres in an inch; a coordinate of 2 in an inch file becomes 50.8.
constexpr double kInch = 25.4;

// A field that would reach past the end of the record reads as 0.
double MbfDoubleAt(std::string_view record, std::size_t offset) {
  if (offset + 8 > record.size()) return 0.0;
  double value = 0.0;
  MbfToIeeeDouble(record.data() + offset, &value);
  return value;
}

struct LegacyRecord {
  Point point;
  int code = 0;
  Point centre;
  double radius = 0.0;
  char direction = 0;
};

LegacyRecord Decode(std::string_view r, double factor) {
  LegacyRecord d;
  d.point = {MbfDoubleAt(r, legacy::kX) * factor, MbfDoubleAt(r, legacy::kY) * factor};
  // The code is the number of whole thousands, without the sign: 2500 and -2500 both give 2, and
  // 999 gives 0.
  d.code = static_cast<int>(std::floor(std::fabs(MbfDoubleAt(r, legacy::kPathCode) * 0.001)));
  d.centre = {MbfDoubleAt(r, legacy::kCentreX) * factor, MbfDoubleAt(r, legacy::kCentreY) * factor};
  d.radius = MbfDoubleAt(r, legacy::kRadius) * factor;
  d.direction = r.size() > legacy::kDirection ? r[legacy::kDirection] : 0;
  return d;
}

// Each axis is compared on its own, so the points may lie slightly further apart than the
// tolerance along a diagonal.
bool Near(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kCoincidenceTolerance && std::fabs(a.y - b.y) < kCoincidenceTolerance;
}

// One profile of a run: the records from `from` up to the next code 1.
class RunBuilder {
 public:
  // firstRun holds for the whole run, so every profile finished by one builder gets the same role.
  RunBuilder(DesignDatabase& design, Element* component, bool firstRun)
      : design_(design), component_(component), firstRun_(firstRun) {}

  // Joins record a to the one after it. The code and arc data of a describe the piece, while b
  // gives only its end point. A code that is neither line nor arc adds nothing.
  void Add(const LegacyRecord& a, const LegacyRecord& b) {
    if (profile_ == nullptr) profile_ = CreateProfile(design_);
    Element* base = nullptr;
    Point start = a.point;
    Point end = b.point;
    std::int8_t direction = 1;
    if (a.code == legacy::kPathLine) {
      base = CreateLineTwoPoints(design_, start, end, 1);
    } else if (a.code == legacy::kPathArc) {
      const double r = std::fabs(a.radius);
      // A negative radius marks an arc travelled against its base. For radius -10 from (0,0) to
      // (10,10) the base arc has radius 10 and runs from (10,10) to (0,0) with direction -1, while
      // the profile element still goes from a to b.
      if (a.radius < 0) {
        std::swap(start, end);
        direction = -1;
      }
      // An arc whose ends coincide has no extent of its own to build from, so it is taken as a
      // full circle.
      base = Near(a.point, b.point) ? CreateCircle(design_, a.centre, r)
                                    : CreateArcThreePoints(design_, a.centre, start, end, r);
    }
    if (base == nullptr) return;
    if (profile_->profile.first == nullptr) profile_->profile.startPoint = a.point;
    Element* element = AddProfileElement(design_, profile_, base, a.point, b.point, kProfileElemKind, 0);
    if (element != nullptr) element->pfElem.direction = direction;
  }
  // Closes the current profile and hands it to the component; the next Add starts a new one. A
  // profile without elements is not added. The sense, 1 or -1, becomes the lead-in side, and -1
  // turns the sign of the area.
  void Finish(int sense) {
    if (profile_ == nullptr || profile_->profile.first == nullptr) {
      profile_ = nullptr;
      return;
    }
    ProfileData& p = profile_->profile;
    p.flags = kProfileComplete;
    p.area = GetProfileArea(profile_) * (sense < 0 ? -1.0 : 1.0);
    LeadInRecord in{};
    in.type = kLeadInNone;
    in.side = static_cast<std::int8_t>(sense);
    LeadOutRecord out{};
    out.type = kLeadOutNone;
    CreateComponentElement(design_, component_, profile_, firstRun_ ? kRoleClosedMajor : kRoleMinor, &in, &out);
    profile_ = nullptr;
  }

 private:
  DesignDatabase& design_;
  Element* component_;
  bool firstRun_;
  Element* profile_ = nullptr;
};

// Reads one run of records; its first point, or none when it does not fit
// the file.
std::optional<Point> ReadRun(DesignDatabase& design, Element* component, std::string_view bytes, int first, int count,
                             double factor, bool firstRun) {
  // An empty run is no failure: it gives a zero point, so a file with only one run still loads.
  if (count <= 0) return Point{};
  if (first < 1) return std::nullopt;
  // Records are numbered from 1 and counted from the start of the file, not from the end of the
  // header: record 3 begins two record sizes in.
  const std::size_t start = static_cast<std::size_t>(first - 1) * legacy::kRecordSize;
  if (start + static_cast<std::size_t>(count) * legacy::kRecordSize > bytes.size()) return std::nullopt;
  std::vector<LegacyRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(Decode(bytes.substr(start + i * legacy::kRecordSize, legacy::kRecordSize), factor));
  }
  RunBuilder builder(design, component, firstRun);
  int sense = 1;
  // Finds the turning sense of the profile that begins at from: the first record with a known
  // direction decides, and 1 is used when none has one. The search stops at the next end record,
  // but from itself may be an end record, since the loop below calls it there.
  auto lookAhead = [&](std::size_t from) {
    for (std::size_t j = from; j < records.size(); ++j) {
      if (j > from && records[j].code == legacy::kPathEnd) break;
      if (records[j].direction == legacy::kAnticlockwise) return 1;
      if (records[j].direction == legacy::kClockwise) return -1;
    }
    return 1;
  };
  sense = lookAhead(0);
  // The last record serves only as an end point, so a run of one record builds nothing. With the
  // codes line, line, end, line, end, the pairs 0-1 and 1-2 form the first profile, record 2
  // closes it, and 3-4 starts the second. No piece joins 2 to 3.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    if (records[i].code == legacy::kPathEnd) {
      builder.Finish(sense);
      sense = lookAhead(i);
      continue;
    }
    builder.Add(records[i], records[i + 1]);
  }
  // The loop never looks at the code of the last record, so the last profile is closed here.
  builder.Finish(sense);
  return records.front().point;
}

}  // namespace

int ReadLegacyGroupBytes(DesignDatabase& design, Element* component, std::string_view bytes) {
  if (bytes.size() < legacy::kHeaderSize) return 0;
  // Any unit mark other than millimetres is read as inches. The factor applies to the run records
  // only.
  const double factor = bytes[legacy::kUnits] == kMillimetres ? 1.0 : kInch;
  const std::string_view text = bytes.substr(legacy::kText, legacy::kTextSize);
  SetComponentHeaderText(*component, TrimTrailingBlanks(text.substr(0, text.find('\0'))));
  const auto first = ReadRun(design, component, bytes, I16At(bytes, legacy::kFirstRunStart),
                             I16At(bytes, legacy::kFirstRunCount), factor, true);
  const auto second = ReadRun(design, component, bytes, I16At(bytes, legacy::kSecondRunStart),
                              I16At(bytes, legacy::kSecondRunCount), factor, false);
  if (!first || !second) return 0;
  for (Element* m = component->cmp.first; m != nullptr; m = m->next) {
    // The first major profile gets the first run's starting point as its lead-in entry. When the
    // first run is empty there is no such profile, and its zero point goes unused.
    if (m->cmpElem.role == kRoleClosedMajor) {
      m->cmpElem.leadIn.entry = *first;
      break;
    }
  }
  // The extents are stored as read (minimum X, maximum X, minimum Y,
  // maximum Y), also for an inch file.
  ComponentData& c = component->cmp;
  c.lowerLeft = {MbfAt(bytes, legacy::kMinX), MbfAt(bytes, legacy::kMinY)};
  c.upperRight = {MbfAt(bytes, legacy::kMaxX), MbfAt(bytes, legacy::kMaxY)};
  c.area = MbfAt(bytes, legacy::kValueA);
  c.perimeter = MbfAt(bytes, legacy::kValueB);
  return 1;
}

// A file that cannot be opened, one that cannot be read and one whose bytes do not hold together
// all lead to the same question. The host path is looked up anew on each attempt, and Abort, also
// assumed when there is no message sink, ends the loop.
int ReadLegacyGroupFile(DesignDatabase& design, Element* component, PartFileContext& files) {
  const auto path = GroupFilePath(component->drive, files.rootDir, component->directory, component->name);
  const std::string shown = path.value_or(component->name);
  for (;;) {
    std::optional<std::filesystem::path> host = path ? HostFileFor(*path) : std::nullopt;
    if (host) {
      SharedFile file;
      if (OpenPartFileToRead(file, *host, files)) {
        std::string bytes;
        if (ReadWholeDescriptor(file.fd(), bytes) == 0 && ReadLegacyGroupBytes(design, component, bytes) != 0) return 1;
      }
    }
    MessageSink* messages = design.program->messages;
    // What stands there and what to do, when that is why it was refused.
    std::string text = FormatText(kCantOpenFileText, shown);
    if (host) text = WithLinkOrNotAFileLine(text, *host);
    const int answer = messages == nullptr ? IDABORT
                                           : messages->ShowMessageBox(text, files.programTitle,
                                                                      MB_ABORTRETRYIGNORE | MB_ICONSTOP | MB_TASKMODAL);
    if (answer == IDABORT) return 0;
  }
}

}  // namespace korv
