#pragma once
// frmView: one tape in a child window of the viewer's frame. It loads its
// tape, shows all of it, and lets the user zoom and pan with single keys,
// zoom to a dragged rectangle, measure a distance and step through the tool
// path; the mouse position goes to the frame's status bar.
#include <string>

#include "platform/forms/form.h"
#include "tapetools/tape/tape_entities.h"
#include "tapetools/tape/view_port.h"
#include "tapetools/viewer/form_surface.h"

namespace korv {

class StatusBar;

enum ViewModes : int { kViewIdle = 0, kViewZoomWindow = 1, kViewSimulation = 2, kViewMeasuring = 3 };

class FrmView : public Form {
 public:
  // `status` is the frame's status bar (panels 1 and 2 are written).
  explicit FrmView(StatusBar* status);

  // The tape's path; set before the window is loaded.
  std::string strTapeFile;

  int ViewMode() const { return viewMode_; }
  int StepIndex() const { return stepIndex_; }
  CViewPort& ViewPort() { return view_; }
  const TapeEntityList& Entities() const { return entities_; }

  void Redraw(bool clearFirst);
  void StepNext();
  void ZoomAll();

 private:
  void LoadView();
  void KeyPress(int& keyAscii);
  void MouseDown();
  void MouseMoved(double x, double y);
  void MouseUp();
  void Paint();
  void Resized();
  void ShowMessage(const std::string& text);

  StatusBar* status_;
  FormSurface surface_{*this};
  CViewPort view_;
  TapeEntityList entities_;
  int viewMode_ = kViewIdle;
  int stepIndex_ = 0;
  bool painting_ = false;
  bool resizing_ = false;
  bool loading_ = false;
  // "UnKnown G-Code:" and similar texts already shown during this load.
  std::vector<std::string> messagesShown_;
};

}  // namespace korv
