/*
 * Connects the editing commands to the real window: it answers their questions about view, cursor
 * and picking, and draws their previews. Most methods convert between the commands' Pixel and
 * Point types and the window types, then call the free function in korv. Command, step and
 * feedback live in shared program state, while the object itself holds the window handles and the
 * metafile image. That image is recorded first and can then be played repeatedly at different
 * offsets.
 */
#include "common/edit/window_frame.h"

#include <cmath>
#include <vector>

#include "common/draw/dc_sink.h"
#include "common/edit/value_window.h"
#include "common/frame/pick/pick.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/frame_state.h"
#include "common/model/empty_box.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

POINT ToPoint(const Pixel& p) { return POINT{p.x, p.y}; }

Pixel ToPixel(const PixelPoint& p) { return {p.x, p.y}; }

// The point starts at zero, so a failed GetCursorPos yields 0, 0 and not random values.
POINT CursorPoint() {
  POINT p{};
  GetCursorPos(&p);
  return p;
}

}  // namespace

WindowFrameServices::WindowFrameServices(HWND drawingWindow) : window_(drawingWindow) {}

WindowFrameServices::~WindowFrameServices() {
  // Never leave the commands pointing at services that are gone.
  if (&Frame() == this) SetFrameServices(nullptr);
  DeleteImage();
  // An open recording must be closed first, because DeleteMetaFile takes the handle that
  // CloseMetaFile returns and not the device context.
  if (recordingDc_ != nullptr) DeleteMetaFile(CloseMetaFile(recordingDc_));
  delete recordingSink_;
}

double WindowFrameServices::Scale() { return View().scale; }

// The korv:: prefix is needed here and below, since the member of the same name hides the free
// function.
Pixel WindowFrameServices::WorldToScreen(const Point& p) { return ToPixel(korv::WorldToScreen(p)); }

Point WindowFrameServices::ScreenToWorld(const Pixel& p) {
  return korv::ScreenToWorld(PixelPoint{p.x, p.y});
}

int WindowFrameServices::DrawingAreaHeight() { return View().clientHeight; }

void WindowFrameServices::ComputeElementExtents(DesignDatabase& design, Point& lowerLeft,
                                                Point& upperRight) {
  // An empty design gets the fixed empty box and skips the extents calculation.
  const Element* first = design.first;
  if (first == nullptr) {
    lowerLeft = kEmptyBoxLowerLeft;
    upperRight = kEmptyBoxUpperRight;
    return;
  }
  InitExtents(0.0, 0.0);
  korv::ComputeElementExtents(design, lowerLeft, upperRight, false);
}

// Worked out from the current scale on each call, so the pick distance follows a zoom.
double WindowFrameServices::GravityField() { return PickTolerance(gravityPixels_, Scale()); }

// This is the cursor at the time of the call, in client coordinates of the drawing window, and not
// the position stored in the message being handled.
Pixel WindowFrameServices::CursorPixel() {
  POINT p = CursorPoint();
  ScreenToClient(window_, &p);
  return {p.x, p.y};
}

Point WindowFrameServices::CursorWorld() { return ScreenToWorld(CursorPixel()); }

// GetKeyState sets the high bit for a held key, which makes the result negative.
bool WindowFrameServices::ShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

Pixel WindowFrameServices::MeasureTextPixels(const std::string& text, double height, double angle,
                                             unsigned flags) {
  HDC dc = GetDC(window_);
  // Without a device context the base class supplies the measure.
  if (dc == nullptr) return FrameServices::MeasureTextPixels(text, height, angle, flags);
  HFONT font = CreateWorldFont(height, angle);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT rect{0, 0, 1, 1};
  // The flags must include DT_CALCRECT: only then does DrawText write the size into rect and draw
  // nothing.
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
  // The old font goes back first, as a font must not be deleted while it is selected into a device
  // context.
  if (old != nullptr) SelectObject(dc, old);
  if (font != nullptr) DeleteObject(font);
  ReleaseDC(window_, dc);
  return {rect.right, rect.bottom};
}

int WindowFrameServices::OrthoMode() { return korv::OrthoMode(); }

void WindowFrameServices::SetOrthoMode(int mode) { korv::SetOrthoMode(mode); }

Point WindowFrameServices::OrthoConstrainPoint(const Point& p, const Point& reference) {
  // The free function changes its argument in place, so it works on a copy and the caller's point
  // stays as it was.
  Point q = p;
  korv::OrthoConstrainPoint(q, reference);
  return q;
}

void WindowFrameServices::BeginRubberBand(int kind, const Pixel& anchor) {
  korv::BeginRubberBand(window_, anchor.x, anchor.y, kind, 0);
}

void WindowFrameServices::EraseRubberBand() { korv::EraseRubberBand(window_); }

void WindowFrameServices::PreviewLineDimension(const Pixel& from, const Pixel& to) {
  korv::PreviewLineDimension(window_, ToPoint(from), ToPoint(to), 0);
}

void WindowFrameServices::PreviewRadiusDimension(const Pixel& centre, int radiusPixels) {
  // The second point is the live cursor, so a repeated call follows the mouse.
  korv::PreviewRadiusDimension(window_, ToPoint(centre), ToPoint(CursorPixel()), radiusPixels);
}

void WindowFrameServices::PreviewDiameterDimension(const Pixel& centre, int radiusPixels) {
  korv::PreviewDiameterDimension(window_, ToPoint(centre), ToPoint(CursorPixel()), radiusPixels);
}

void WindowFrameServices::PreviewAngleDimension(const Pixel& vertex, const Point& u1,
                                                const Point& u2) {
  // Pixel directions: y runs down the screen.
  korv::PreviewAngleDimension(window_, ToPoint(vertex), ToPoint(CursorPixel()),
                              Direction{u1.x, -u1.y}, Direction{u2.x, -u2.y});
}

void WindowFrameServices::DrawDimensionRubberBand(DesignDatabase&, Element* dimension,
                                                  const Pixel& at) {
  FeedbackState& feedback = Feedback();
  // The band is started only while no feedback is running; each call then draws the shape at the
  // given pixel.
  if (feedback.kind == 0) {
    korv::DrawDimensionRubberBand(window_, dimension, 1);
  }
  DrawElasticShape(window_, at.x, at.y);
}

void WindowFrameServices::EraseDimensionRubberBand() {
  korv::EraseRubberBand(window_);
  // Cleared so that the feedback state keeps no pointer to a dimension that may later be deleted.
  Feedback().dimensionElement = nullptr;
}

Element* WindowFrameServices::FindElementAtPoint(DesignDatabase& design, const Point& p, int kind,
                                                 int slot) {
  Point q = p;
  // Through profiles: the arcs and lines of drawn profiles can be dimensioned.
  return korv::FindElementAtPoint(design, q, GravityField(), 1, kind, slot);
}

Element* WindowFrameServices::SnapToAnyProfile(DesignDatabase& design, const Point& p) {
  Point q = p;
  return korv::SnapToAnyProfile(design, q, GravityField(), 0);
}

// The returned sink belongs to this object. Draw on it only until EndImageRecording, which closes
// its device context, and do not delete it; the next recording or the destructor does that.
DrawSink* WindowFrameServices::BeginImageRecording() {
  // A recording still running is finished first, so its device context is not lost.
  if (recordingDc_ != nullptr) EndImageRecording();
  recordingDc_ = CreateMetaFile(nullptr);
  if (recordingDc_ == nullptr) return nullptr;
  delete recordingSink_;
  recordingSink_ = new DcDrawSink(recordingDc_);
  return recordingSink_;
}

// Closing turns the device context into a metafile that can be played, and the handle is void
// afterwards. The previous image is deleted first, so one at most is held; without an open
// recording the current image stays.
void WindowFrameServices::EndImageRecording() {
  if (recordingDc_ == nullptr) return;
  DeleteImage();
  image_ = CloseMetaFile(recordingDc_);
  recordingDc_ = nullptr;
}

void WindowFrameServices::PlayImage(const Pixel& offset) {
  if (image_ == nullptr) return;
  HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  // Drawing the same pixels twice in this mode restores them. An image is therefore moved by
  // playing it at the old offset and then at the new one.
  int oldRop = SetROP2(dc, R2_NOTXORPEN);
  POINT oldOrigin{};
  // The origin is negated to shift the picture the right way: with offset 10 the origin is -10,
  // and a recorded x of 5 lands on 15.
  SetWindowOrgEx(dc, -offset.x, -offset.y, &oldOrigin);
  PlayMetaFile(dc, image_);
  SetWindowOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetROP2(dc, oldRop);
  ReleaseDC(window_, dc);
}

void WindowFrameServices::DeleteImage() {
  if (image_ != nullptr) DeleteMetaFile(image_);
  // Set to null so that a second call, or the destructor, does not delete the same handle again.
  image_ = nullptr;
}

void WindowFrameServices::DrawFramePolyline(DrawSink* dc, const Pixel* points, int count) {
  // Only a DcDrawSink has a device context to draw on; with another sink, a null one or fewer than
  // two points nothing is drawn.
  auto* sink = dynamic_cast<DcDrawSink*>(dc);
  if (sink == nullptr || sink->dc() == nullptr || count < 2) return;
  std::vector<POINT> line;
  for (int i = 0; i < count; ++i) line.push_back(ToPoint(points[i]));
  HPEN pen = UiResources().pens.BlackDotPen;
  HGDIOBJ old = pen != nullptr ? SelectObject(sink->dc(), pen) : nullptr;
  Polyline(sink->dc(), line.data(), count);
  if (old != nullptr) SelectObject(sink->dc(), old);
}

PenRef WindowFrameServices::BoundaryPen() { return RefOf(UiResources().pens.GreyPen); }

PenRef WindowFrameServices::MovePen(bool feed) {
  const UiPens& pens = UiResources().pens;
  return RefOf(feed ? pens.IcmPen : pens.IcmDotPen);
}

// The handle may be null; showing and hiding both return at once then.
void WindowFrameServices::ShowValueWindow() { ShowValueEditWindow(valueWindow_); }

void WindowFrameServices::HideValueWindow() { HideValueEditWindow(valueWindow_); }

int WindowFrameServices::CurrentCommand() { return Interaction().currentCommand; }

// This only records the command. To have one run, use PostCommand.
void WindowFrameServices::SetCurrentCommand(int command) { Interaction().currentCommand = command; }

int WindowFrameServices::CommandStep() { return Interaction().commandStep; }

void WindowFrameServices::SetCommandStep(int step) { Interaction().commandStep = step; }

void WindowFrameServices::PostCommand(int command) {
  HWND main = Interaction().mainWindow != nullptr ? Interaction().mainWindow : window_;
  // Posted and not sent, so the calling command finishes before the new one starts. The drawing
  // window receives it while no main window is set.
  PostMessage(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
}

void WindowFrameServices::CaptureMouse() {
  HWND active = GetActiveWindow();
  // The active window gets the mouse if this thread has one; the drawing window is the fallback.
  SetCapture(active != nullptr ? active : window_);
}

void WindowFrameServices::ReleaseMouse() { ReleaseCapture(); }

// Copies the values once, so a later change of the user settings takes effect only after another
// call. Fields not assigned here keep what they had.
void ApplyUserSettings(EditSettings& settings, const UserSettings& user) {
  settings.fullDrag = user.FullDrag;
  settings.holdDragRestrict = user.Nest.HoldDragRestrict;
  settings.clearance = user.Nest.Clearance;
  settings.initTextSize = user.InitTextSize;
  settings.componentNameMark = user.ComponentNameMark;
  settings.allowKerfProg = user.Nest.AllowKerfProg;
  settings.dimensionTextSize = user.Dimensions.TextSize;
}

}  // namespace korv
