// A frame stand-in for the annotation and editing tests: a fixed text size
// in pixels, a chosen scale, picks answered from a list, and a log of the
// rubber bands and image calls.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "common/annot_core/frame_services.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"
#include "common/program/scoped_install.h"

namespace korv::testing {

// Constructing one installs it as the frame services, so code under test reaches it without being
// handed a pointer. Tests set the public fields before a call and read the two logs after it.
class TestFrame : public FrameServices {
 public:
  // Needed because declaring the copy constructor below removes the implicit default one.
  TestFrame() = default;
  // installed_ is set up with this object's address, so a copy could not stand in for it.
  TestFrame(const TestFrame&) = delete;
  TestFrame& operator=(const TestFrame&) = delete;

  double Scale() override { return scale; }
  int DrawingAreaHeight() override { return areaHeight; }
  bool ShiftHeld() override { return shift; }
  Point CursorWorld() override { return cursor; }
  Pixel CursorPixel() override { return WorldToScreen(cursor); }
  Pixel MeasureTextPixels(const std::string& text, double height, double angle,
                          unsigned flags) override {
    // The x value alone switches the fixed size on; with {0, 10} the base class measures instead.
    if (fixedText.x > 0) return fixedText;
    return FrameServices::MeasureTextPixels(text, height, angle, flags);
  }
  Element* FindElementAtPoint(DesignDatabase&, const Point& p, int kind, int) override {
    // The first match in list order wins, even if a later one is nearer; an element of another
    // kind is passed over.
    for (Element* e : pickable) {
      if (e->kind != kind) continue;
      // A fresh copy for each candidate keeps one projection from changing the point tested
      // against the next.
      Point q = p;
      if (ProjectPointOnElement(e, q, GravityField()) != 0) return e;
    }
    return nullptr;
  }
  Element* SnapToAnyProfile(DesignDatabase&, const Point&) override { return profilePick; }
  void BeginRubberBand(int kind, const Pixel&) override { log.push_back("band " + std::to_string(kind)); }
  void EraseRubberBand() override { log.push_back("erase band"); }
  void PreviewLineDimension(const Pixel&, const Pixel&) override { log.push_back("preview line"); }
  void PreviewRadiusDimension(const Pixel&, int) override { log.push_back("preview radius"); }
  void PreviewDiameterDimension(const Pixel&, int) override { log.push_back("preview diameter"); }
  void PreviewAngleDimension(const Pixel&, const Point&, const Point&) override {
    log.push_back("preview angle");
  }
  DrawSink* BeginImageRecording() override {
    log.push_back("record");
    return recorder;
  }
  void EndImageRecording() override { log.push_back("end record"); }
  void PlayImage(const Pixel& offset) override {
    log.push_back("play " + std::to_string(offset.x) + "," + std::to_string(offset.y));
  }
  void DeleteImage() override { log.push_back("delete image"); }
  void PostCommand(int command) override { posted.push_back(command); }

  // Pixels per world unit: at 2.0 a text of 20 pixels is 10 units wide.
  double scale = 1.0;
  int areaHeight = 500;
  bool shift = false;
  Point cursor{};
  Pixel fixedText{};  // nonzero: every text measures this many pixels
  std::vector<Element*> pickable;
  Element* profilePick = nullptr;
  // Null unless a test sets it; BeginImageRecording then returns null while still logging the
  // call.
  DrawSink* recorder = nullptr;
  std::vector<std::string> log;
  std::vector<int> posted;

 private:
  // Installed for the frame's lifetime; what was there comes back after.
  ScopedInstall<FrameServices*> installed_{&SetFrameServices, this};
};

}  // namespace korv::testing
