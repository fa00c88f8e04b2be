/*
 * Shows a post-processing run to the user, either over the nest in the main window or on a printed
 * page. PrepareOutput settles the target, and the drawing methods then reach it through Dc(),
 * which prefers the printer's device context and falls back to the window's; with neither they
 * draw nothing. ReleaseOutput gives the pens and contexts back and either ends or abandons the
 * print job, depending on whether the tape is in place. The path methods share SelectPathPen,
 * while nest entities are moved to their drawn position for the length of one call.
 */
#include "nest/postproc/post_window_ui.h"

#include "common/device/printout.h"
#include "common/draw/draw_element.h"
#include "common/draw/primitives.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/status_window.h"
#include "common/settings/job_queue_value.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "common/view/view_mapping.h"
#include "nest/path/nest_order.h"
#include "nest/postproc/post_dialogs.h"
#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Moves the position fields of an entity by `offset` (and back with the
// negated offset): what a group member is drawn at.
void Shift(Element* e, const Point& offset) {
  auto move = [&offset](Point& p) {
    p.x += offset.x;
    p.y += offset.y;
  };
  // Kinds without a case here keep their position, so an offset has no effect on where they are
  // drawn.
  switch (e->kind) {
    case kNestElemKind:
      move(e->nestElem.position);
      break;
    case kTextKind:
      move(e->textData.position);
      break;
    case kStopKind:
    case kStartKind:
      move(e->marker.position);
      break;
    case kIcmKind:
      move(e->icm.start);
      move(e->icm.end);
      break;
    default:
      break;
  }
}

// Archived or hidden entities of the kinds the nest places.
bool IsSetAside(const Element* e) {
  // A hidden entity is decided by its kind alone; the archive test is reached only by entities
  // that are not hidden.
  if (e->hidden != 0) return e->kind == kNestElemKind || e->kind == kTextKind || e->kind == kHeadSpacingKind ||
                             e->kind == kStopKind || e->kind == kStartKind || e->kind == kIcmKind;
  return IsArchivedElement(e);
}

// Holds an entity at its offset for one scope. The entity itself is changed, not a copy, so the
// destructor has to move it back on every way out, early returns included. Copying is barred
// because a second destructor would apply the negated offset twice.
class Shifted {
 public:
  Shifted(Element* e, const Point& offset) : e_(e), offset_(offset) { Shift(e_, offset_); }
  ~Shifted() { Shift(e_, {-offset_.x, -offset_.y}); }
  Shifted(const Shifted&) = delete;
  Shifted& operator=(const Shifted&) = delete;

 private:
  Element* e_;
  Point offset_;
};

}  // namespace

NestWindowPostUi::NestWindowPostUi(HWND mainWindow, DesignDatabase& document)
    : main_(mainWindow), document_(document) {}

// Covers a run that ended without ReleaseOutput. After a normal release the job is no longer
// running and the window context is null, so neither is ended or released twice.
NestWindowPostUi::~NestWindowPostUi() {
  CloseVerifyWindow(main_);
  EndPrintJob();
  if (windowDc_ != nullptr) ReleaseDC(main_, windowDc_);
}

int NestWindowPostUi::ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  return korv::MessageBox(main_, text.c_str(), caption.c_str(), style);
}

bool NestWindowPostUi::ConfirmTapeReplace(const std::string& question) {
  // The print job's Cancel box is not left up beside the question: its
  // paper waits for the tape the answer decides.
  printout_.ShowCancelBox(false);
  const bool yes =
      korv::MessageBox(main_, question.c_str(), Interaction().programTitle.c_str(), kTapeReplaceQuestionStyle) == IDYES;
  if (yes) printout_.ShowCancelBox(true);
  return yes;
}

void NestWindowPostUi::ShowStatusText(const std::string& text) { korv::ShowStatusText(text.c_str()); }

void NestWindowPostUi::ShowStringMessage(int id) { WarningBoxById(static_cast<unsigned>(id)); }

int NestWindowPostUi::RunOptions(NestPostProcessor& pp) { return RunPostOptionsDialog(main_, pp); }

void NestWindowPostUi::MarkDocumentModified() { document_.modified = 1; }

void NestWindowPostUi::PrepareOutput(NestPostProcessor& pp) {
  // The print job is started only when the printer was chosen. If it does not start, control falls
  // through to the window branch below, which clears the printer option so that the rest of the
  // run sees no printer.
  if (pp.output.printer != 0 && StartPrintJob()) {
    HDC printer = printout_.Dc();
    // The cutting analysis comes first, on its own page.
    if (pp.output.analysis != 0 && printAnalysis) {
      printAnalysis(printer, document_, printout_.Font());
      NextPrintedPage(printer, printout_.Font());
    }
    if (printHeading) printHeading(printer, pp.Nest(), kPostPrintHeadingString);
    boldPens_ = BoldPrintPenWidths();
    if (boldPens_) {
      // The cutting pen is four times the width OldElementWidth gives, so 2 becomes 8. It exists
      // only with bold pens; otherwise SelectPathPen keeps to the shared pen.
      boldCutPen_ = CreatePen(PS_SOLID, 4 * boldPens_->OldElementWidth(),
                              ProgramConfiguration().user.Colours[static_cast<int>(ColourIndex::PostProc)]);
    }
    // The printing branch returns early, so the export is called here as well as in the window
    // branch.
    if (pp.output.exportAnalysis != 0 && exportAnalysis) exportAnalysis(main_, document_);
    return;
  }
  pp.output.printer = 0;
  if (pp.output.exportAnalysis != 0 && exportAnalysis) exportAnalysis(main_, document_);
  // The context is fetched once and kept until ReleaseOutput or the destructor returns it to the
  // window.
  if (windowDc_ == nullptr) windowDc_ = GetDC(main_);
  // With the hollow brush, shapes that GDI would fill leave the nest beneath them visible.
  SelectObject(windowDc_, GetStockObject(NULL_BRUSH));
}

void NestWindowPostUi::ReleaseOutput(NestPostProcessor& pp) {
  CloseVerifyWindow(main_);
  boldPens_.reset();
  // The pen is cleared as well as deleted, since SelectPathPen takes any non-null pen here before
  // the shared one.
  if (boldCutPen_ != nullptr) {
    DeleteObject(boldCutPen_);
    boldCutPen_ = nullptr;
  }
  // Paper belongs to a tape that was written: a run that wrote none
  // (declined, cancelled, failed) prints nothing.
  if (pp.OutputInPlace()) {
    EndPrintJob();
  } else if (printout_.Running()) {
    printout_.Abandon();
    InvalidateRect(main_, nullptr, true);
  }
  if (windowDc_ != nullptr) {
    ReleaseDC(main_, windowDc_);
    windowDc_ = nullptr;
  }
}

bool NestWindowPostUi::StartPrintJob() {
  if (!printout_.Choose(main_)) {
    ReportPrintFailure(main_, Interaction().programTitle.c_str(), printout_.Failure());
    return false;
  }
  // A document inside a container prints under the container's name, otherwise under its own.
  const std::string nestName = document_.container != nullptr ? document_.container->name : document_.name;
  printout_.Start(main_, {.title = PrintJobTitle(Interaction().programTitle, nestName),
                          .cancelText = kPostPrintCancelText,
                          .mapView = FitViewToPrinterPage,
                          .printerFont = true});
  return true;
}

void NestWindowPostUi::EndPrintJob() {
  // Makes the call harmless when nothing was printed or the job has already ended, as both
  // ReleaseOutput and the destructor call it.
  if (!printout_.Running()) return;
  printout_.End();
  InvalidateRect(main_, nullptr, true);
  // The failure is read after End, so trouble in finishing the job can be reported too.
  ReportPrintFailure(main_, Interaction().programTitle.c_str(), printout_.Failure());
}

// Cutting moves take the bold pen if one was made, else the shared solid choice; moves that do not
// cut take the dot pen. It is called before each path shape because drawing an entity or label in
// between may have selected another pen.
void NestWindowPostUi::SelectPathPen(int cutting) {
  const UiPens& pens = UiResources().pens;
  HPEN pen = cutting != 0 ? (boldCutPen_ != nullptr ? boldCutPen_ : pens.PostProcPen) : pens.PostProcDotPen;
  if (pen != nullptr && Dc() != nullptr) SelectObject(Dc(), pen);
}

void NestWindowPostUi::ShowReclampShift(const Point& from, const Point& to) { DrawPathLine(from, to, 0); }

void NestWindowPostUi::DrawPathLine(const Point& from, const Point& to, int cutting) {
  if (Dc() == nullptr) return;
  SelectPathPen(cutting);
  DrawLineWorld(Dc(), from, to);
}

void NestWindowPostUi::DrawPathArc(const Point& centre, const Point& start, const Point& end, double radius,
                                   int cutting) {
  if (Dc() == nullptr) return;
  SelectPathPen(cutting);
  DrawArcWorld(Dc(), centre, start, end, radius);
}

void NestWindowPostUi::DrawPathCircle(const Point& centre, double radius, int cutting) {
  if (Dc() == nullptr) return;
  SelectPathPen(cutting);
  DrawCircleWorld(Dc(), centre, radius);
}

void NestWindowPostUi::DrawPathPunch(const Point& point) {
  if (Dc() == nullptr) return;
  SelectPathPen(1);
  DrawPointCross(Dc(), point);
}

void NestWindowPostUi::DrawPathText(const Point& at, const std::string& text, int boxed) {
  if (Dc() == nullptr) return;
  // A boxed text is read as a number and drawn as a cut order label: "12" becomes label 12. Other
  // text is written as it stands at the point's pixel position.
  if (boxed != 0) {
    DrawCutOrderLabel(Dc(), at, AtoiIntC(text), false);
    return;
  }
  const PixelPoint pixel = WorldToScreen(at);
  TextOut(Dc(), pixel.x, pixel.y, text.c_str(), static_cast<int>(text.size()));
}

void NestWindowPostUi::DrawNestEntity(Element* entity, int pen, const Point& offset) {
  if (Dc() == nullptr) return;
  Shifted shifted(entity, offset);
  // Without a drawPlaced handler, set aside entities are drawn like the others.
  if (IsSetAside(entity) && drawPlaced) {
    drawPlaced(Dc(), entity);
    return;
  }
  // Only the background pen is told apart: it draws with the erase pen, and any other value passes
  // no pen.
  DrawElement(Dc(), entity, pen == kPenBackground ? UiResources().pens.ErasePen : nullptr);
}

void NestWindowPostUi::DrawMarkingText(Element* text, const Point& offset) {
  if (Dc() == nullptr) return;
  Shifted shifted(text, offset);
  DrawElement(Dc(), text, UiResources().pens.PostProcPen);
}

void NestWindowPostUi::OpenVerify(NestPostProcessor& pp) { OpenVerifyWindow(main_, pp); }

int NestWindowPostUi::PumpVerify(NestPostProcessor& pp) { return PumpVerifyMessages(pp); }

int NestWindowPostUi::SelectPostProcessor() { return RunSelectPostProcessorDialog(main_); }

// Only marks the window for repainting; UpdateView has a pending repaint done at once.
void NestWindowPostUi::InvalidateView() { InvalidateRect(main_, nullptr, true); }

void NestWindowPostUi::UpdateView() { UpdateWindow(main_); }

// SendMessage returns after the window has handled the command, so the refresh is done when the
// caller goes on.
void NestWindowPostUi::RefreshView() { SendMessage(main_, WM_COMMAND, kCommandRefresh, 0); }

void NestWindowPostUi::ShowWarning(const std::string& text) {
  korv::MessageBox(main_, text.c_str(), Interaction().programTitle.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The cutter is built from the document held here, not from the element passed in. The result is
// null when no maker is set, and the previous cursor returns once the maker is done.
std::unique_ptr<CutSegmentSource> NestWindowPostUi::MakeSkeletonCutter(Element*) {
  if (!makeSkeleton) return nullptr;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  std::unique_ptr<CutSegmentSource> cutter = makeSkeleton(document_);
  SetCursor(previous);
  return cutter;
}

}  // namespace korv
