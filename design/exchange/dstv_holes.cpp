// The BO block of a DSTV file: holes as hole sets of the drilling module,
// or as drawn figures when that module is off.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/holes/hole_set.h"
#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "common/model/tolerances.h"
#include "design/exchange/dstv_hole_index.h"
#include "design/exchange/dstv_importer.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// A point given in the frame turned by `angle` (radians) about `origin`.
Point InFrame(const Point& origin, double angle, double x, double y) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {origin.x + x * c - y * s, origin.y + x * s + y * c};
}

}  // namespace

void DstvImporter::WarnHoleOffFrontView(const DstvFields& fields) {
  if (view_ == 'v') return;
  if (fields.flags[2] == 'm') ReportDstvProblem(kDstvPunchFront);
  if (fields.flags[2] == 's') ReportDstvProblem(kDstvCountersinkFront);
}

std::string DstvImporter::HoleNotInPlate(const DstvFields& fields) const {
  const char type = fields.flags[2];
  const char shape = fields.flags[4];
  const double d = fields.values[2];
  const double depth = fields.values[3];
  if (type == 's' && header_.thickness > 0 && depth > header_.thickness + kCoincidenceTolerance) {
    return FormatC(kDstvCountersinkTooDeepFormat, depth, header_.thickness);
  }
  const bool outlined = outline_.HasOuter();
  const Point& low = outline_.LowerLeft();
  const Point& high = outline_.UpperRight();
  const double across =
      outlined ? std::min(high.x - low.x, high.y - low.y) : std::min(header_.length, header_.width);
  if (type == 's' && across > 0 && d + 2 * depth > across + kCoincidenceTolerance) {
    return FormatC(kDstvCountersinkTooWideFormat, d + 2 * depth, across);
  }
  if (type == ' ' && shape == 'l') {
    const bool slot = std::fabs(fields.values[5]) <= kCoincidenceTolerance;
    if (slot ? !(fields.values[4] > kCoincidenceTolerance) : (fields.values[4] < 0 || fields.values[5] < 0)) {
      return kDstvSlotNoLength;
    }
  }
  const Point& p = current_;
  if (outlined) {
    if (!outline_.Holds(p, kCoincidenceTolerance)) {
      return FormatC(kDstvHoleOffOutlineFormat, p.x, p.y, low.x, high.x, low.y, high.y);
    }
  } else if (header_.length > 0 && header_.width > 0) {
    if (p.x < -kCoincidenceTolerance || p.y < -kCoincidenceTolerance || p.x > header_.length + kCoincidenceTolerance ||
        p.y > header_.width + kCoincidenceTolerance) {
      return FormatC(kDstvHoleOffPlateFormat, p.x, p.y, header_.length, header_.width);
    }
  }
  return {};
}

void DstvImporter::TakeHoleLine(const DstvFields& fields, long line) {
  current_ = {fields.values[0], fields.values[1]};
  holeLine_ = line;
  if (const std::string cannot = HoleNotInPlate(fields); !cannot.empty()) {
    ReportDstvProblemAt(line, cannot.c_str());
    return;
  }
  if (drilling_) {
    ReadHole(fields);
  } else {
    DrawDstvHole(fields);
  }
}

void DstvImporter::TakeHeldHoles() {
  if (heldHoles_.empty()) return;
  std::vector<HeldHole> held;
  held.swap(heldHoles_);
  // Each block's holes are said once it ends, as they are when read at once.
  for (std::size_t i = 0; i < held.size(); ++i) {
    TakeHoleLine(held[i].fields, held[i].line);
    if (i + 1 == held.size() || held[i + 1].block != held[i].block) ReportHolePlaces();
  }
}

void DstvImporter::KeepContourInOutline(const Element* profile) {
  if (block_ == kDstvOuter && !outline_.HasOuter()) {
    outline_.SetOuter(ContourOfProfile(profile));
  } else if (block_ == kDstvInner) {
    outline_.AddOpening(ContourOfProfile(profile));
  }
}

void DstvImporter::ReadHole(const DstvFields& fields) {
  const char type = fields.flags[2];
  const char shape = fields.flags[4];
  const double d = fields.values[2];
  // The fourth field is the hole's depth, 0 through the plate; a hole at
  // least as deep as the plate goes through it. A countersink's is the
  // depth of its cone.
  const double depth = fields.values[3];
  if (depth < 0) {
    ReportDstvProblemAt(holeLine_, kDstvValueOutOfRange);
    return;
  }
  const bool blind = depth > 0 && !(header_.thickness > 0 && depth >= header_.thickness);
  HoleSetParams p{};
  p.setKind = kRandomSet;
  Point position = current_;
  if (type == ' ' && shape == ' ') {
    p.holeKind = kRoundHole;
    p.hole.round.diameter = static_cast<float>(d);
    p.hole.round.depth = blind ? static_cast<float>(depth) : 0.0f;
  } else if (type == 'g') {
    p.holeKind = kRoundHole;
    p.hole.round.diameter = static_cast<float>(d);
    p.hole.round.tapped = 1;
    p.hole.round.depth = blind ? static_cast<float>(depth) : 0.0f;
  } else if (type == 'm') {
    p.holeKind = kRoundHole;
    p.hole.round.markOnly = 1;
  } else if (type == 's') {
    // The diameter is the bore, drilled through; the countersink is a
    // cone of the standard 90 degrees as deep as the line says, so its
    // mouth is the bore widened by twice its depth.
    if (!(depth > 0)) {
      ReportDstvProblemAt(holeLine_, kDstvCountersinkNoDepth);
      return;
    }
    p.holeKind = kRoundHole;
    p.hole.round.diameter = static_cast<float>(d);
    p.hole.round.countersinkDiameter = static_cast<float>(d + 2 * depth);
    p.hole.round.countersinkDepth = static_cast<float>(depth);
    p.hole.round.countersink = 1;
  } else if (type == ' ' && shape == 'l' && blind) {
    // A slot or rectangle is made through the plate or not at all.
    ReportDstvProblemAt(holeLine_, kDstvBlindSlot);
    return;
  } else if (type == ' ' && shape == 'l' && std::fabs(fields.values[5]) <= kCoincidenceTolerance) {
    p.holeKind = kSlotHole;
    p.hole.slot.centreDistance = static_cast<float>(fields.values[4]);
    p.hole.slot.width = static_cast<float>(d);
    p.hole.slot.angle = static_cast<float>(fields.values[6]);
    const double angle = DegreesToRadians(fields.values[6]);
    position = InFrame(current_, angle, fields.values[4] / 2.0, 0.0);
  } else if (type == ' ' && shape == 'l') {
    p.holeKind = kRectangleHole;
    p.hole.rectangle.length = static_cast<float>(fields.values[4] + d);
    p.hole.rectangle.height = static_cast<float>(fields.values[5] + d);
    p.hole.rectangle.cornerSize = static_cast<float>(d / 2.0);
    p.hole.rectangle.angle = static_cast<float>(fields.values[6]);
    p.hole.rectangle.cornerType = d != 0.0 ? 1 : 0;
    const double angle = DegreesToRadians(fields.values[6]);
    position = InFrame(current_, angle, fields.values[4] / 2.0, fields.values[5] / 2.0);
  } else {
    ReportDstvProblemAt(holeLine_, kDstvUnknownDrilling);
    return;
  }
  AddDstvHoleToSet(p, position);
}

void DstvImporter::AddDstvHoleToSet(const HoleSetParams& params, const Point& position) {
  DesignDatabase& design = *design_;
  // Only sets this import made are joined.
  Element* set = holeIndex_.FindSet(params);
  if (set != nullptr) {
    if (const Element* same = holeIndex_.FindHoleAt(set, position)) {
      NoteMergedHole(same->setElem.position);
      return;
    }
  }
  NoteHolesSharingPlace(params, position);
  if (set == nullptr) {
    set = CreateHoleSetEntity(design, HoleSetParameterBlock{{0.0, 0.0}, params});
    set->set.lowerLeft = kEmptyBoxLowerLeft;
    set->set.upperRight = kEmptyBoxUpperRight;
    std::fill(std::begin(set->set.excluded), std::end(set->set.excluded), 0);
    holeIndex_.AddSet(set);
  }
  const bool circle = params.holeKind == kRoundHole && params.hole.round.markOnly == 0;
  Element* source = circle ? CreateCircle(design, position, params.hole.round.diameter / 2.0)
                           : CreatePoint(design, position);
  Element* hole = AddSetHole(design, nullptr, set, 0, position, 0.0, source);
  // The drilling post names the file's line of a hole it cannot make.
  if (hole != nullptr) hole->setElem.sourceLine = static_cast<std::int32_t>(std::min<long>(holeLine_, INT32_MAX));
  holeIndex_.AddHole(set, hole);
}

void DstvImporter::NoteMergedHole(const Point& at) {
  // The places said are told apart as holes are: one within the tolerance
  // of a place already said is that place.
  std::size_t first = mergedHoles_.size();
  mergedPlaces_.VisitAt(at, [&](std::size_t id) { first = std::min(first, id); });
  if (first == mergedHoles_.size()) {
    mergedPlaces_.Add(at, first);
    mergedHoles_.push_back({at, 1});
  }
  ++mergedHoles_[first].count;
}

void DstvImporter::NoteHolesSharingPlace(const HoleSetParams& params, const Point& position) {
  const double diameter = DrilledDiameter(params);
  if (diameter <= 0) return;
  const DstvHoleIndex::SetHole other = holeIndex_.FindOtherDiameterAt(diameter, position);
  if (other.hole != nullptr) {
    sharedPlaces_.push_back({other.hole->setElem.position, DescribeHole(other.set->set.params), DescribeHole(params)});
  }
}

void DstvImporter::ReportHolePlaces() {
  // A box of a line per place ran off the screen, its OK button with it:
  // the first places are named, the rest counted.
  std::string text;
  std::size_t named = 0;
  const auto name = [&](const std::string& line) {
    if (!text.empty()) text += "\r\n";
    text += line;
    ++named;
  };
  for (const MergedHoles& m : mergedHoles_) {
    if (named == kSummaryItemsNamed) break;
    name(FormatC(kDstvHolesMergedFormat, m.count, m.at.x, m.at.y));
  }
  for (const SharedPlace& p : sharedPlaces_) {
    if (named == kSummaryItemsNamed) break;
    name(FormatC(kDstvHolesSharePlaceFormat, p.first.c_str(), p.second.c_str(), p.at.x, p.at.y));
  }
  const std::size_t places = mergedHoles_.size() + sharedPlaces_.size();
  if (places > named) text += "\r\n" + FormatC(kDstvMorePlacesFormat, places - named);
  mergedHoles_.clear();
  mergedPlaces_.Clear();
  sharedPlaces_.clear();
  if (text.empty() || design_ == nullptr || design_->program->messages == nullptr) return;
  design_->program->messages->ShowMessageBox(text, kDstvCaption, MB_OK | MB_ICONEXCLAMATION);
}

void DstvImporter::DrawDstvHole(const DstvFields& fields) {
  DesignDatabase& design = *design_;
  const char type = fields.flags[2];
  const char shape = fields.flags[4];
  const Point p = current_;
  const double d = fields.values[2];
  double r = d / 2.0;
  const double theta = DegreesToRadians(fields.values[6]);
  if (type == ' ' && shape == ' ') {
    CreateCircle(design, p, r);
  } else if (type == ' ' && shape == 'l' && std::fabs(fields.values[5]) <= kCoincidenceTolerance) {
    const double a = fields.values[4] / 2.0;
    const Point m = InFrame(p, theta, a, 0.0);
    auto at = [&](double x, double y) { return InFrame(m, theta, x, y); };
    CreateLineTwoPoints(design, at(-a, -r), at(a, -r), 1);
    CreateArcThreePoints(design, at(a, 0), at(a, -r), at(a, r), r);
    CreateLineTwoPoints(design, at(a, r), at(-a, r), 1);
    CreateArcThreePoints(design, at(-a, 0), at(-a, r), at(-a, -r), r);
  } else if (type == ' ' && shape == 'l') {
    const double big = (fields.values[4] + d) / 2.0;
    const double small = (fields.values[5] + d) / 2.0;
    if (std::fabs(d) <= kCoincidenceTolerance) r = 0.0;
    const Point m = InFrame(p, theta, fields.values[4] / 2.0, fields.values[5] / 2.0);
    auto at = [&](double x, double y) { return InFrame(m, theta, x, y); };
    const double A = big;
    const double B = small;
    CreateLineTwoPoints(design, at(r - A, -B), at(A - r, -B), 1);
    if (r > 0) CreateArcThreePoints(design, at(A - r, r - B), at(A - r, -B), at(A, r - B), r);
    CreateLineTwoPoints(design, at(A, r - B), at(A, B - r), 1);
    if (r > 0) CreateArcThreePoints(design, at(A - r, B - r), at(A, B - r), at(A - r, B), r);
    CreateLineTwoPoints(design, at(A - r, B), at(r - A, B), 1);
    if (r > 0) CreateArcThreePoints(design, at(r - A, B - r), at(r - A, B), at(-A, B - r), r);
    CreateLineTwoPoints(design, at(-A, B - r), at(-A, r - B), 1);
    if (r > 0) CreateArcThreePoints(design, at(r - A, r - B), at(-A, r - B), at(r - A, -B), r);
  } else if (type == 'g') {
    const double big = 0.6 * d;
    const double up = DegreesToRadians(15.0);
    CreateArcThreePoints(design, p, {p.x + big * std::cos(up), p.y + big * std::sin(up)},
                         {p.x + big * std::cos(-up), p.y + big * std::sin(-up)}, big);
    CreateCircle(design, p, r);
  } else if (type == 'm') {
    CreatePoint(design, p);
  } else if (type == 's') {
    CreatePoint(design, p);
    CreateCircle(design, p, r);
  } else {
    ReportDstvProblemAt(holeLine_, kDstvUnknownDrilling);
  }
}

}  // namespace korv
