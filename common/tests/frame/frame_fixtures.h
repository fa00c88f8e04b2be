// A document with builders of the elements the frame's searches meet, and
// snap services that record what the snap code asks of the window.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/frame/pick/pick.h"
#include "common/frame/pick/snap.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "common/model/hole_sets.h"
#include "common/profile/profile.h"

namespace korv::testing {

// The objects behind Picking() and Snaps() live outside this struct, so both are set to defaults
// on construction and again on destruction. A test can switch off Picking().showDimensions, for
// instance, without passing that on to the next one.
struct FrameDoc {
  // Declared ahead of design, which is constructed with its address: members are destroyed in
  // reverse order, so the context outlives the design.
  ProgramContext program;
  DesignDatabase design;
  FrameDoc() {
    ConstructDesign(design, &program);
    Picking() = PickEnvironment{};
    Snaps() = SnapState{};
  }
  ~FrameDoc() {
    Picking() = PickEnvironment{};
    Snaps() = SnapState{};
  }

  Element* Line(double x1, double y1, double x2, double y2) {
    return CreateLineTwoPoints(design, {x1, y1}, {x2, y2}, 1);
  }
  Element* Circle(double cx, double cy, double r) { return CreateCircle(design, {cx, cy}, r); }
  // Makes a full circle first, then marks it as an arc and sets its end points from the angles in
  // degrees. Arc(0, 0, 10, 0, 90) starts at (10, 0) and ends near (0, 10); pi is rounded to nine
  // decimals, so compare the ends with a tolerance.
  Element* Arc(double cx, double cy, double r, double a1Deg, double a2Deg) {
    double a1 = a1Deg * 3.141592654 / 180.0;
    double a2 = a2Deg * 3.141592654 / 180.0;
    Element* c = CreateCircle(design, {cx, cy}, r);
    c->circle.arc = 1;
    c->circle.start = {cx + r * std::cos(a1), cy + r * std::sin(a1)};
    c->circle.end = {cx + r * std::cos(a2), cy + r * std::sin(a2)};
    return c;
  }
  Element* PointAt(double x, double y) {
    Element* e = AppendElement(design, kPointKind);
    e->point.position = {x, y};
    return e;
  }
  // A closed profile of segment lines through the corners.
  Element* Polygon(const std::vector<Point>& corners) {
    Element* p = CreateProfile(design);
    std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = corners[i];
      // The modulo joins the last corner back to the first: with four corners, side 3 runs from
      // corner 3 to corner 0.
      const Point& b = corners[(i + 1) % n];
      Element* line = Line(a.x, a.y, b.x, b.y);
      // The middle of the side is clear of both corners, where the neighbouring sides meet it.
      Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      JoinElementToProfile(nullptr, design, p, line, mid, true);
    }
    // The address of the first corner is taken here, so corners must not be empty.
    CloseProfile(nullptr, design, p, &corners[0], 0.0005);
    return p;
  }
  // A text whose frame is the box from (x, y - h) to (x + w, y).
  Element* Text(double x, double y, double w, double h) {
    Element* t = AppendElement(design, kTextKind);
    t->text = "T";
    t->textData.position = {x, y};
    t->textData.height = h;
    t->textData.width = w;
    // The four corners are offsets from position, which is the top left of the frame. Text(40, 30,
    // 20, 10) therefore covers 40..60 by 20..30.
    t->textData.bottomLeft = {0.0, -h};
    t->textData.bottomRight = {w, -h};
    t->textData.topLeft = {0.0, 0.0};
    t->textData.topRight = {w, 0.0};
    return t;
  }
  // A line dimension whose text box is given.
  Element* Dimension(double x0, double y0, double x1, double y1) {
    Element* d = AppendElement(design, kDimLineKind);
    d->dimLine.textBox[0] = x0;
    d->dimLine.textBox[1] = y0;
    d->dimLine.textBox[2] = x1;
    d->dimLine.textBox[3] = y1;
    return d;
  }
  // A random hole set of round holes at the positions.
  Element* HoleSet(const std::vector<Point>& holes, std::int8_t holeKind = kRoundHole) {
    HoleSetParameterBlock block{};
    block.params.setKind = kRandomSet;
    block.params.holeKind = holeKind;
    block.params.hole.round.diameter = 2.0f;
    Element* set = CreateHoleSetEntity(design, block);
    set->set.params.holeKind = holeKind;
    for (const Point& h : holes) CreateHoleElement(design, set, h.x, h.y);
    // Runs after the last hole has been added, so that it works on the complete set.
    RestoreHoleSet(set);
    return set;
  }
};

// Answers questions from the public fields and logs what it is told to show or send. Nothing
// clears the logs between calls, so a test that checks several steps has to clear them itself.
class RecordingSnapServices : public SnapServices {
 public:
  double Tolerance() override { return tolerance; }
  int CurrentCommand() override { return command; }
  int CommandStep() override { return step; }
  void ShowError(int id) override { errors.push_back(id); }
  void ShowPrompt(int id) override { prompts.push_back(id); }
  void Beep() override { ++beeps; }
  void SendCommand(int c) override { commands.push_back(c); }
  // A null coordinateAnswer gives 0 and leaves p as it was; otherwise p takes the answer and the
  // result is 1. Only the pointer is held, so the point must outlive the calls.
  int RunCoordinateDialog(DesignDatabase&, Point& p) override {
    ++coordinateDialogs;
    if (coordinateAnswer) p = *coordinateAnswer;
    return coordinateAnswer ? 1 : 0;
  }
  bool RunDimensionEntry(int, double& value, bool& relative) override {
    // Both outputs are written even when dimensionOk is false, so the result alone tells whether
    // the entry succeeded.
    value = dimensionValue;
    relative = dimensionRelative;
    return dimensionOk;
  }
  double tolerance = 1.0;
  int command = 5050;
  int step = 0;
  std::vector<int> errors;
  std::vector<int> prompts;
  std::vector<int> commands;
  int beeps = 0;
  int coordinateDialogs = 0;
  const Point* coordinateAnswer = nullptr;
  double dimensionValue = 0.0;
  bool dimensionRelative = false;
  bool dimensionOk = true;
};

// Compares each axis on its own, with the bound included, so the accepted area is a square around
// b and not a circle. A NaN coordinate makes it false.
inline bool Near(const Point& a, const Point& b, double tol = 1e-6) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

}  // namespace korv::testing
