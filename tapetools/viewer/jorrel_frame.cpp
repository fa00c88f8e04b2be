/*
 * Runs the viewer's frame, whose menu handlers are wired up in the constructor. The command line
 * and the Open dialog both lead to LoadFile, which hands the path to a new tape window and shows
 * it. The frame owns these windows through views_; one that has been closed stays there, unloaded,
 * until the next LoadFile drops it, so Views filters by Loaded.
 */
#include "tapetools/viewer/jorrel_frame.h"

#include <cmath>

#include "platform/forms/app.h"
#include "tapetools/viewer/about_form.h"
#include "tapetools/viewer/view_window.h"

namespace korv {

namespace {

constexpr const char* kOpenTitle = "Open Tape File";
constexpr const char* kOpenFilter = "Tape Files (*.tap)|*.tap|All Files (*.*)|*.*";

}  // namespace

FrmJorrel::FrmJorrel(JorrelState& state) : MdiForm("frmJorrel"), state_(state) {
  Move(0, 0, 12000, 9000);
  StatusBar1.AddPanel(6000);
  StatusBar1.AddPanel(4000);
  OnLoad = [this] { FrameLoad(); };
  mnuOpen.OnClick = [this] { OpenClick(); };
  mnuClose.OnClick = [this] { CloseClick(); };
  mnuExit.OnClick = [] { End(); };
  mnuTileHorizontally.OnClick = [this] { Arrange(kMdiTileHorizontal); };
  mnuTileVertically.OnClick = [this] { Arrange(kMdiTileVertical); };
  mnuCascade.OnClick = [this] { Arrange(kMdiCascade); };
  mnuArrangeIcons.OnClick = [this] { Arrange(kMdiArrangeIcons); };
  mnuAbout.OnClick = [this] { AboutClick(); };
  // Closing the frame ends the program with every tape window.
  OnUnload = [](int&) { End(); };
}

FrmJorrel::~FrmJorrel() = default;

void FrmJorrel::FrameLoad() {
  state_.Pi = 4 * std::atan(1.0);
  if (PrevInstance()) Beep();
  // Message boxes carry the viewer's name rather than its file name.
  SetAppTitle(kViewerTitle);
  SetCaption(kViewerTitle);
}

void FrmJorrel::LoadCommandLineTape() {
  if (!Command().empty()) LoadFile(Command());
}

// A later call destroys this window if it has been closed by then, so neither this reference nor a
// pointer from Views may be kept past that.
FrmView& FrmJorrel::LoadFile(const std::string& strFileSpec) {
  DropClosedViews();
  views_.push_back(std::make_unique<FrmView>(&StatusBar1));
  FrmView& view = *views_.back();
  view.SetMdiFrame(this);
  // The window's load handler reads the path, so it is set before Show.
  view.strTapeFile = strFileSpec;
  view.Show();
  return view;
}

std::vector<FrmView*> FrmJorrel::Views() const {
  std::vector<FrmView*> loaded;
  for (const auto& view : views_) {
    if (view->Loaded()) loaded.push_back(view.get());
  }
  return loaded;
}

void FrmJorrel::DropClosedViews() {
  std::erase_if(views_, [](const std::unique_ptr<FrmView>& view) { return !view->Loaded(); });
}

void FrmJorrel::OpenClick() {
  CommonDialog1.DialogTitle = kOpenTitle;
  // Emptied so that a name left from an earlier choice is not opened again when the dialog returns
  // without one.
  CommonDialog1.FileName.clear();
  CommonDialog1.Filter = kOpenFilter;
  // A tape is only read: one the user picks anywhere is shown.
  CommonDialog1.Flags = kOfnFileMustExist | kOfnOutsideDrives;
  CommonDialog1.ShowOpen();
  if (!CommonDialog1.FileName.empty()) LoadFile(CommonDialog1.FileName);
}

void FrmJorrel::CloseClick() {
  if (Form* child = ActiveChild()) child->Unload();
}

void FrmJorrel::AboutClick() {
  FrmAbout about;
  about.Load();
  about.lblAbout.SetCaption(std::string(kViewerTitle) + " - Version " + kViewerVersion);
  // The form lives on this function's stack, so it is shown modal: Show must not return while the
  // box is still open.
  about.Show(kModal);
}

}  // namespace korv
