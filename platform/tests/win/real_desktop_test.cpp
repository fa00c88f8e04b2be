// What a person at a real desktop meets, offscreen: toolkit dialogs opened
// for a window of ours, and input that the toolkit delivers itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/print.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

// Mouse events as the toolkit delivers them from a real mouse: to the
// widget under the pointer, at a point of it.
void ToolkitMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void ToolkitClick(QWidget* widget, QPoint at) {
  ToolkitMouse(widget, QEvent::MouseButtonPress, at);
  ToolkitMouse(widget, QEvent::MouseButtonRelease, at);
}

// A double click as the toolkit delivers it: the second press comes as a
// press and a double click.
void ToolkitDoubleClick(QWidget* widget, QPoint at) {
  ToolkitClick(widget, at);
  ToolkitMouse(widget, QEvent::MouseButtonPress, at);
  ToolkitMouse(widget, QEvent::MouseButtonDblClick, at);
  ToolkitMouse(widget, QEvent::MouseButtonRelease, at);
}

// Lets the toolkit and the queue run for a while, as the time between a
// person's clicks.
void Wait(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) PumpMessages();
}

// The notifications of the list dialog, each with the selected line's text
// as the parent reads it when the notification comes.
struct Notified {
  int id;
  int code;
  std::string selected;
  bool operator==(const Notified&) const = default;
};
void PrintTo(const Notified& n, std::ostream* out) { *out << n.id << " code " << n.code << " " << n.selected; }
std::vector<Notified> gNotified;

std::string SelectedText(HWND control, UINT getSelection, UINT getText) {
  LRESULT index = SendMessage(control, getSelection, 0, 0);
  if (index < 0) return "(none)";
  char text[64] = "";
  SendMessage(control, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

LRESULT ListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return 1;
  if (message != WM_COMMAND) return 0;
  int id = LOWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  std::string selected = id == 201   ? SelectedText(control, LB_GETCURSEL, LB_GETTEXT)
                         : id == 202 ? SelectedText(control, CB_GETCURSEL, CB_GETLBTEXT)
                                     : "";
  gNotified.push_back({id, static_cast<int>(HIWORD(wParam)), selected});
  (void)dialog;
  return 1;
}

class RealDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "RealDesktopOwner";
    RegisterClass(wc);
    owner_ = CreateWindow("RealDesktopOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                          nullptr, nullptr, nullptr);
    PumpMessages();
  }
  void TearDown() override {
    DestroyWindow(owner_);
    PumpMessages();
  }
  // A modeless dialog with a list and a drop-down list.
  HWND ShowListDialog() {
    HWND dialog = CreateDialogParam(Module(), "LISTDLG", owner_, ListDialogProc, 0);
    if (dialog) ShowWindow(dialog, SW_SHOW);
    return dialog;
  }
  template <class Widget>
  static Widget* ToolkitControl(HWND control) {
    return IsWindow(control) ? qobject_cast<Widget*>(control->control.data()) : nullptr;
  }
  testing::ScratchInstall dir_{""};
  HWND owner_ = nullptr;
};

// What a toolkit dialog was like while it was up.
struct SeenDialog {
  bool shown = false;
  bool enabled = false;
  bool transientForOwner = false;
  bool ownerEnabled = true;
};

// Looks at the modal toolkit dialog once it is up, then closes it.
void InspectModalDialog(HWND owner, SeenDialog* seen) {
  QTimer::singleShot(20, [owner, seen] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
      InspectModalDialog(owner, seen);
      return;
    }
    seen->shown = true;
    seen->enabled = dialog->isEnabled();
    seen->transientForOwner = dialog->windowHandle() &&
                              dialog->windowHandle()->transientParent() == owner->frame->windowHandle();
    seen->ownerEnabled = IsWindowEnabled(owner);
    if (auto* box = qobject_cast<QDialog*>(dialog)) box->reject();
  });
}

// What a file dialog answered: whether a file was chosen, its path and
// where its name starts.
struct FileChoice {
  bool chosen = false;
  std::string path;
  unsigned short nameOffset = 0;
};

FileChoice ChooseFile(HWND owner, bool save, UINT flags = 0, const char* filter = "Designs (*.des)|*.des|") {
  char file[260] = "";
  OPENFILENAME ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFilter = filter;
  ofn.Flags = flags;
  FileChoice choice;
  choice.chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
  choice.path = file;
  choice.nameOffset = ofn.nFileOffset;
  return choice;
}

bool RunFileDialog(HWND owner, bool save) { return ChooseFile(owner, save).chosen; }

TEST_F(RealDesktopTest, CommonDialogsAndMessageBoxesOpenEnabledOverTheirDisabledOwner) {
  struct Case {
    const char* name;
    std::function<void(HWND)> open;
  } cases[] = {
      {"open", [](HWND owner) { EXPECT_FALSE(RunFileDialog(owner, false)); }},
      {"save as", [](HWND owner) { EXPECT_FALSE(RunFileDialog(owner, true)); }},
      {"print",
       [](HWND owner) {
         PRINTDLG pd;
         pd.hwndOwner = owner;
         EXPECT_FALSE(PrintDlg(&pd));
       }},
      {"message box", [](HWND owner) { MessageBox(owner, "Saved.", "Design", MB_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenDialog seen;
    InspectModalDialog(owner_, &seen);
    c.open(owner_);
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.enabled) << "the dialog was disabled with its owner";
    EXPECT_TRUE(seen.transientForOwner);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner_));
  }
}

TEST_F(RealDesktopTest, AClickedLineIsSelectedWhenTheListNotifiesAndADoubleClickFollows) {
  HWND dialog = ShowListDialog();
  HWND list = GetDlgItem(dialog, 201);
  auto* view = ToolkitControl<QListWidget>(list);
  ASSERT_NE(view, nullptr);
  auto lineCentre = [view](int row) { return view->visualItemRect(view->item(row)).center(); };
  for (const char* name : {"angle.des", "bracket.des", "gusset.des"}) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  PumpMessages();
  gNotified.clear();
  ToolkitClick(view->viewport(), lineCentre(1));
  PumpMessages();
  ToolkitClick(view->viewport(), lineCentre(2));
  PumpMessages();
  EXPECT_EQ(gNotified, (std::vector<Notified>{{201, static_cast<int>(LBN_SELCHANGE), "bracket.des"},
                                              {201, static_cast<int>(LBN_SELCHANGE), "gusset.des"}}));

  // A list of one line: a click selects it, a double click then follows.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("hanger.des"));
  PumpMessages();
  gNotified.clear();
  ToolkitDoubleClick(view->viewport(), lineCentre(0));
  PumpMessages();
  EXPECT_EQ(gNotified, (std::vector<Notified>{{201, static_cast<int>(LBN_SELCHANGE), "hanger.des"},
                                              {201, static_cast<int>(LBN_DBLCLK), "hanger.des"}}));
  DestroyWindow(dialog);
}

TEST_F(RealDesktopTest, ALineClickedInADroppedComboListIsChosenAndTheListCloses) {
  HWND dialog = ShowListDialog();
  HWND combo = GetDlgItem(dialog, 202);
  auto* box = ToolkitControl<QComboBox>(combo);
  ASSERT_NE(box, nullptr);
  for (const char* name : {"MS Mild steel", "SS Stainless", "AL Aluminium"}) {
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  PumpMessages();
  gNotified.clear();
  // A click on the combo box drops its list.
  ToolkitClick(box, box->rect().center());
  PumpMessages();
  QAbstractItemView* dropped = box->view();
  ASSERT_TRUE(dropped->isVisible()) << "the click did not drop the list";
  // A moment later, the user clicks the second line of the list.
  Wait(QApplication::doubleClickInterval() + 100);
  QPoint second = dropped->visualRect(dropped->model()->index(1, 0)).center();
  ToolkitMouse(dropped->viewport(), QEvent::MouseMove, second);
  ToolkitClick(dropped->viewport(), second);
  PumpMessages();
  EXPECT_FALSE(dropped->isVisible()) << "the list stayed open";
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(gNotified, (std::vector<Notified>{{202, static_cast<int>(CBN_SELCHANGE), "SS Stainless"}}));
  DestroyWindow(dialog);
}

TEST_F(RealDesktopTest, AModalDialogIsADialogOfItsOwnerWithoutMinimiseOrMaximiseBox) {
  BeginUiScript();
  bool seen = false;
  ScriptDialog("LISTDLG", [&](HWND dialog) {
    seen = true;
    QWidget* frame = dialog->frame;
    EXPECT_EQ(frame->windowType(), Qt::Dialog);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->transientParent(), owner_->frame->windowHandle());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize()) << "a dialog frame is not sized by the user";
    PressDialogButton(dialog, IDCANCEL);
  });
  DialogBoxParam(Module(), "LISTDLG", owner_, [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return message == WM_INITDIALOG ? 1 : 0;
  }, 0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(UiScriptFailures().empty());
  EndUiScript();
  // The owner, an overlapped window, keeps its boxes.
  EXPECT_EQ(owner_->frame->windowType(), Qt::Window);
  EXPECT_TRUE(owner_->frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(owner_->frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(owner_->frame->minimumSize(), owner_->frame->maximumSize());
}

// Runs `steps` on the toolkit's file dialog once it is up.
void OnModalFileDialog(const std::function<void(QFileDialog*)>& steps) {
  QTimer::singleShot(20, [steps] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      OnModalFileDialog(steps);
      return;
    }
    steps(dialog);
  });
}

// While it lives, closes each message box that comes up, keeping its text.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts_.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start(20);
  }
  std::string Texts() const {
    std::string all;
    for (const std::string& text : texts_) all += text;
    return all;
  }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
};

// Types `text` into the dialog's name field and presses Enter; the text of
// a warning that comes (closed again), or empty.
std::string TypeIntoFileDialog(QFileDialog* dialog, const QString& text) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (!edit) return "no name field";
  edit->setText(text);
  BoxCloser boxes;
  static_cast<QDialog*>(dialog)->accept();
  return boxes.Texts();
}

// The file dialog speaks the installation's paths: the drives are offered
// by their letters, and a drive path typed in full (in any case) shows its
// folder, named by its drive path, or opens its file; a drive that is not
// mapped and a file that is not there are said so with the dialog still up.
TEST_F(RealDesktopTest, TheFileDialogTakesADrivePathTypedInFullAndOffersTheDrivesByTheirLetters) {
  dir_.Map("C:", (dir_ / "c").string());
  dir_.Map("D:", (dir_ / "d").string());
  std::filesystem::create_directories(dir_ / "c" / "Nest" / "Prod");
  std::filesystem::create_directories(dir_ / "d");
  testing::WriteFileBytes(dir_ / "c" / "Nest" / "Prod" / "A.DES", "x");
  std::vector<std::string> places, warnings;
  std::string folderShown, lookInShows;
  bool stillUp = false;
  OnModalFileDialog([&](QFileDialog* dialog) {
    if (auto* sidebar = dialog->findChild<QListView*>("sidebar")) {
      for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
        places.push_back(sidebar->model()->index(row, 0).data().toString().toStdString());
      }
    }
    warnings.push_back(TypeIntoFileDialog(dialog, "c:\\nest\\prod"));
    folderShown = std::filesystem::weakly_canonical(dialog->directory().absolutePath().toStdString()).string();
    if (auto* lookIn = dialog->findChild<QComboBox*>("lookInCombo")) lookInShows = lookIn->currentText().toStdString();
    warnings.push_back(TypeIntoFileDialog(dialog, "q:\\nest\\a.des"));
    warnings.push_back(TypeIntoFileDialog(dialog, "c:\\nest\\prod\\b.des"));
    stillUp = dialog->isVisible();
    warnings.push_back(TypeIntoFileDialog(dialog, "C:\\NEST\\PROD\\a.des"));
  });
  const FileChoice choice = ChooseFile(owner_, false, OFN_FILEMUSTEXIST);
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(choice.path, "C:\\NEST\\PROD\\a.des");
  EXPECT_EQ(choice.nameOffset, 13);
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[0], "C:");
  EXPECT_EQ(places[1], "D:");
  EXPECT_EQ(folderShown, std::filesystem::weakly_canonical(dir_ / "c" / "Nest" / "Prod").string());
  EXPECT_EQ(lookInShows, "C:\\Nest\\Prod");
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "",
                          "q:\\nest\\a.des\nis not on one of the configured drives.",
                          "c:\\nest\\prod\\b.des\nFile not found.\nPlease verify the correct file name was given.",
                          "",
                      }));
}

// A file only read may be picked off the drives: it comes back by its host
// path. Without leave, such a choice is refused by name.
TEST_F(RealDesktopTest, AFileOffTheDrivesComesBackByItsHostPathOnlyWhenItMay) {
  dir_.Map("C:", (dir_ / "c").string());
  std::filesystem::create_directories(dir_ / "c");
  testing::TempDir elsewhere;
  testing::WriteFileBytes(elsewhere / "part.dxf", "0\r\nEOF\r\n");
  const std::string host = std::filesystem::weakly_canonical(elsewhere / "part.dxf").string();
  for (bool mayLieAnywhere : {true, false}) {
    SCOPED_TRACE(mayLieAnywhere);
    BoxCloser refused;
    OnModalFileDialog([&](QFileDialog* dialog) { TypeIntoFileDialog(dialog, QString::fromStdString(host)); });
    const FileChoice choice =
        ChooseFile(owner_, false, OFN_FILEMUSTEXIST | (mayLieAnywhere ? OFN_OUTSIDEDRIVES : 0), nullptr);
    EXPECT_EQ(choice.chosen, mayLieAnywhere);
    if (mayLieAnywhere) {
      EXPECT_EQ(choice.path, host);
      EXPECT_EQ(choice.path.substr(choice.nameOffset), "part.dxf");
    } else {
      EXPECT_EQ(refused.Texts(), host + "\nis not on one of the configured drives.");
    }
  }
}

// A host path typed in full opens its file though the list still has one of
// its folders selected: the toolkit's completion selects each folder of a
// path as it is typed and lets go of it again only while the name field
// holds the keys, which it can lose for a moment on a busy desktop.
TEST_F(RealDesktopTest, TheFileTypedInFullIsOpenedThoughTheListStillHasAFolderSelected) {
  dir_.Map("C:", (dir_ / "c").string());
  std::filesystem::create_directories(dir_ / "c");
  testing::TempDir elsewhere;
  std::filesystem::create_directories(elsewhere / "drawings");
  testing::WriteFileBytes(elsewhere / "drawings" / "PART.DXF", "0\r\nEOF\r\n");
  const std::string above = std::filesystem::weakly_canonical(elsewhere.path()).string();
  const std::string folder = above + "/drawings";
  const std::string host = folder + "/PART.DXF";
  bool folderSelected = false;
  bool stillUp = false;
  OnModalFileDialog([&](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(above));
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* list = dialog->findChild<QListView*>("listView");
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(model && list && edit);
    QModelIndex row = model->index(QString::fromStdString(folder));
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model())) row = proxy->mapFromSource(row);
    list->selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    folderSelected = list->selectionModel()->isRowSelected(row.row(), row.parent());
    edit->clearFocus();
    BoxCloser boxes;
    edit->setText(QString::fromStdString(host));
    static_cast<QDialog*>(dialog)->accept();
    stillUp = dialog->isVisible();
    if (stillUp) dialog->reject();
  });
  const FileChoice choice = ChooseFile(owner_, false, OFN_FILEMUSTEXIST | OFN_OUTSIDEDRIVES, nullptr);
  EXPECT_TRUE(folderSelected);
  EXPECT_FALSE(stillUp) << "the dialog went into the folder selected";
  EXPECT_TRUE(choice.chosen);
  EXPECT_EQ(choice.path, host);
}

}  // namespace
}  // namespace korv
