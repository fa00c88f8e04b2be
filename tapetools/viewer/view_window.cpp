/*
 * Shows one tape in a window and turns keys and mouse actions into changes of the view. LoadView
 * fills entities_ and ends in ZoomAll; later zooms and pans change view_ and then call Redraw,
 * which draws the entities whose boxes meet the view. viewMode_ decides what a key or a mouse
 * button means, and stepIndex_ keeps the simulation's place in entities_.
 */
#include "tapetools/viewer/view_window.h"

#include <algorithm>
#include <new>

#include "platform/forms/app.h"
#include "platform/forms/status_bar.h"
#include "platform/text/ansi_case.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/viewer/tape_path.h"
#include "tapetools/viewer/view_logic.h"
#include "tapetools/viewer/zoom_cursor.h"

namespace korv {

namespace {

constexpr const char* kViewCaption = "View";
constexpr const char* kCannotOpenTapeText = "Cannot open the tape file ";
constexpr const char* kTapeOutOfMemoryText = "Not enough memory to load the tape";

// Keeps the window's pointer and shows the hourglass while drawing.
class HourglassScope {
 public:
  explicit HourglassScope(Form& form) : form_(form), kept_(form.MousePointer()) {
    form_.SetMousePointer(kPointerHourglass);
  }
  // Scopes nest: inside ZoomAll, the one in Redraw keeps and restores the hourglass, and the
  // user's pointer comes back when the outer one ends.
  ~HourglassScope() { form_.SetMousePointer(kept_); }

 private:
  Form& form_;
  int kept_;
};

// Matches a letter in either case. The range is checked before the cast, which would otherwise cut
// a larger code down to a letter: 0x141 would pass as 'A'.
bool IsKey(int key, char upper) { return key >= 0 && key <= 0xFF && UpperAnsiChar(static_cast<char>(key)) == upper; }

}  // namespace

// The status bar may be null; the mouse handlers then write no texts.
FrmView::FrmView(StatusBar* status) : Form("frmView"), status_(status) {
  SetCaption(kViewCaption);
  BackColor = 0xFFFFFF;
  Move(0, 0, 7200, 5400);
  view_.SetBeep([] { Beep(); });
  OnLoad = [this] { LoadView(); };
  OnPaint = [this] { Paint(); };
  OnResize = [this] { Resized(); };
  OnKeyPress = [this](int& key) { KeyPress(key); };
  OnMouseDown = [this](int, int, double, double) { MouseDown(); };
  OnMouseMove = [this](int, int, double x, double y) { MouseMoved(x, y); };
  OnMouseUp = [this](int, int, double, double) { MouseUp(); };
}

void FrmView::ShowMessage(const std::string& text) {
  // A tape can repeat the same complaint on every line: each text once.
  if (std::find(messagesShown_.begin(), messagesShown_.end(), text) != messagesShown_.end()) return;
  messagesShown_.push_back(text);
  MsgBox(text);
}

void FrmView::LoadView() {
  // Makes Redraw return at once, so a paint that arrives during the load does not walk entities_
  // while the loader is still adding to it.
  loading_ = true;
  SetCaption(strTapeFile);
  entities_.clear();
  view_.SetDevice(&surface_);
  // The datum goes in before the tape is read, so ZoomAll has something to fit even when the read
  // fails.
  entities_.push_back(std::make_unique<CDatum>());
  viewMode_ = kViewIdle;
  messagesShown_.clear();
  // A tape that cannot be read loads as an unknown format, and the user is
  // told why the window stays empty.
  std::string dialect = kDialectUnknown;
  try {
    std::optional<std::filesystem::path> hostPath = TapeHostPath(strTapeFile);
    std::string bytes;
    if (!hostPath || !ReadTextFile(hostPath->string(), bytes)) ShowMessage(kCannotOpenTapeText + strTapeFile);
    dialect = LoadTapeText(std::move(bytes), entities_, view_.Switches,
                           [this](const std::string& text) { ShowMessage(text); });
  } catch (const std::bad_alloc&) {
    // A tape too big for the memory at hand shows nothing of it, as one
    // that cannot be read; the other windows keep their tapes.
    entities_.clear();
    // Clearing destroys the entities but keeps the list's own storage; this asks for that back
    // too, before the datum and the message need memory.
    entities_.shrink_to_fit();
    entities_.push_back(std::make_unique<CDatum>());
    ShowMessage(kTapeOutOfMemoryText);
  }
  SetCaption(strTapeFile + " (" + dialect + ")");
  // Must come before ZoomAll, whose Redraw would otherwise draw nothing.
  loading_ = false;
  ZoomAll();
}

void FrmView::Redraw(bool clearFirst) {
  if (!Loaded() || loading_) return;
  HourglassScope hourglass(*this);
  // A large tape has hundreds of thousands of entities: drawn as one batch.
  DrawingBatch batch(*this);
  FormSurface::SizeHold size(surface_);
  // The band comes off before the tape is drawn and goes back on after it: an XOR line vanishes
  // only when drawn again over the pixels it left.
  view_.ClearRubberBand();
  if (clearFirst) surface_.Clear();
  CPoint vbl, vtr;
  view_.GetExtents(vbl, vtr);
  for (const auto& entity : entities_) {
    if (EntityVisible(*entity, vbl, vtr)) entity->Draw(view_);
  }
  view_.DrawRubberBand();
}

void FrmView::ZoomAll() {
  HourglassScope hourglass(*this);
  CPoint min, max;
  ZoomAllRectangle(entities_, min, max);
  view_.SetExtents(min, max);
  Redraw(true);
}

void FrmView::StepNext() {
  // Drawn in a batch: a drawing outside one has the window repaint, and the
  // repaint would draw the whole tape over the steps.
  DrawingBatch batch(*this);
  FormSurface::SizeHold size(surface_);
  CPoint vbl, vtr;
  view_.GetExtents(vbl, vtr);
  for (;;) {
    // The index counts from one. With three entities, steps 1 to 3 draw elements 0 to 2, and step
    // 4 ends the simulation. Entities outside the view are passed over, so one call draws one
    // visible entity or finishes the run.
    ++stepIndex_;
    if (stepIndex_ > static_cast<int>(entities_.size())) {
      viewMode_ = kViewIdle;
      return;
    }
    const TapeEntity& entity = *entities_[static_cast<std::size_t>(stepIndex_ - 1)];
    if (EntityVisible(entity, vbl, vtr)) {
      entity.Draw(view_);
      return;
    }
  }
}

void FrmView::KeyPress(int& keyAscii) {
  const int key = keyAscii;
  // Tested ahead of the mode, so R redraws the whole tape in every mode and leaves the mode as it
  // was.
  if (IsKey(key, 'R')) {
    Redraw(true);
    return;
  }
  switch (viewMode_) {
    case kViewIdle:
      if (IsKey(key, 'S')) {
        DrawingBatch batch(*this);
        surface_.Clear();
        // Zero means nothing is drawn yet: the first Space tries entity 1, the datum.
        stepIndex_ = 0;
        viewMode_ = kViewSimulation;
      } else if (IsKey(key, 'A')) {
        ZoomAll();
      } else if (IsKey(key, 'O')) {
        view_.SetCentre(CPoint{0, 0});
        Redraw(true);
      } else if (IsKey(key, 'P')) {
        CPoint p;
        view_.GetMousePosition(p);
        view_.SetCentre(p);
        Redraw(true);
      } else if (IsKey(key, 'I')) {
        view_.VScale = std::min(view_.VScale * 2, kMaxViewScale);
        Redraw(true);
      } else if (IsKey(key, 'U')) {
        view_.VScale = view_.VScale / 2;
        Redraw(true);
      } else if (IsKey(key, 'Z')) {
        DrawingBatch batch(*this);
        view_.ClearRubberBand();
        SetMouseIcon(ZoomCursor());
        SetMousePointer(kPointerCustom);
        viewMode_ = kViewZoomWindow;
      } else {
        Beep();
      }
      break;
    case kViewZoomWindow:
      if (IsKey(key, 'Z')) {
        Beep();
      } else {
        // A key other than R or Z only cancels the zoom; it is not carried out as well, so A here
        // does not zoom to the whole tape.
        SetMousePointer(kPointerDefault);
        viewMode_ = kViewIdle;
      }
      break;
    case kViewSimulation:
      if (key == ' ') {
        StepNext();
      } else {
        viewMode_ = kViewIdle;
        // The entities already stepped through stay on the window and the tape is drawn over them,
        // so nothing is cleared.
        Redraw(false);
      }
      break;
    // While measuring, keys other than R do nothing, so no key changes the scale under a stretched
    // band.
    default:
      break;
  }
}

void FrmView::MouseDown() {
  DrawingBatch batch(*this);
  if (viewMode_ == kViewIdle) {
    // Only a press in the idle mode changes the mode; MouseUp later tells a measurement from a
    // zoom rectangle by it. During a simulation a press does nothing.
    viewMode_ = kViewMeasuring;
    view_.StartRubberBand(1, kStyleSolid);
  } else if (viewMode_ == kViewZoomWindow) {
    view_.StartRubberBand(2, kStyleSolid);
  }
}

void FrmView::MouseMoved(double x, double y) {
  {
    // The rubber band moves without a repaint of the tape.
    DrawingBatch batch(*this);
    view_.MouseMove(static_cast<float>(x), static_cast<float>(y));
  }
  CPoint p;
  view_.CV(CPoint{x, y}, p);
  if (status_) status_->SetPanelText(2, MousePositionText(p));
}

void FrmView::MouseUp() {
  if (viewMode_ == kViewZoomWindow) {
    {
      DrawingBatch batch(*this);
      view_.EndRubberBand();
    }
    viewMode_ = kViewIdle;
    SetMousePointer(kPointerDefault);
    CPoint s, e;
    view_.GetRubberBandExtents(s, e);
    view_.SetExtents(s, e);
    Redraw(true);
  } else if (viewMode_ == kViewMeasuring) {
    {
      DrawingBatch batch(*this);
      view_.EndRubberBand();
    }
    viewMode_ = kViewIdle;
    CPoint s, e;
    view_.GetRubberBandExtents(s, e);
    // The measurement has panel 1 to itself, so the position that MouseMoved writes into panel 2
    // does not overwrite it.
    if (status_) status_->SetPanelText(1, MeasureText(s, e));
  }
}

void FrmView::Paint() {
  // A paint set off by the drawing below is turned away here instead of recursing.
  if (painting_) return;
  painting_ = true;
  Redraw(false);
  painting_ = false;
}

void FrmView::Resized() {
  if (resizing_) return;
  resizing_ = true;
  // Points are mapped through the client size, so a new size moves them and the old picture must
  // be cleared, unlike in Paint.
  Redraw(true);
  resizing_ = false;
}

}  // namespace korv
