/*
 * Drives the import and export commands end to end on a scratch drive tree, with dialog and
 * message box answers queued beforehand and what was shown read back afterwards. A typical test
 * writes its input files, queues the answers, calls ImportFile or ExportDesign, then checks the
 * return value, the boxes, the design and the disk. Answers have to be queued before the command
 * that uses them, and an answer left unused fails the test in TearDown. Interface resources,
 * configuration, exchange state and interaction state are reached through global accessors, so the
 * fixture resets them. A few tests call the error reporters directly to pin their texts.
 */
#include "design/import/exchange_commands.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "design/exchange/detect_file_type.h"
#include "design/exchange/exchange_state.h"
#include "design/tests/exchange/dxf_fixtures.h"
#include "design/tests/exchange/file_size_limit.h"
#include "platform/fs/win_path.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Label and pattern pairs, each part ended by '|'. The filterIndex numbers in the tests count
// these pairs from 1: DSTV is 1, DXF 2, tapes 3 and all files 4. A module that is off drops its
// pair and moves the later ones up, so reordering this list changes the meaning of those numbers.
constexpr char kGeometryFilter[] = "DSTV Files(*.nc*)|*.nc*|DXF Files(*.dxf)|*.dxf|Tape Files(*.tap)|*.tap|"
                                   "All Files(*.*)|*.*|";

// A data tree on drive C, a second drive D, the common resource library,
// an owner window and scripted message boxes and dialogs.
class ExchangeCommandsTest : public ::testing::Test {
 protected:
  // The resets come before the set-up that fills the same state: storing main_ in Interaction()
  // before clearing it would lose the window again.
  void SetUp() override {
    // The top folders stand for drives, so "c/DATA" is what the commands see as C:\DATA.
    for (const char* folder : {"c/DATA", "c/DXF", "c/MACRO", "c/OUT", "c/NEST", "d"}) {
      fs::create_directories(dir_ / folder);
    }
    UiResources() = UiResourceSet{};
    BeginUiScript();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    ProgramConfiguration() = Configuration{};
    ExchangeFiles() = ExchangeState{};
    Interaction() = InteractionState{};
    Progress() = ProgressState{};
    main_ = CreateWindow("STATIC", "Design", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                         nullptr);
    Interaction().mainWindow = main_;
  }
  // The script's failures and leftovers are read before EndUiScript closes it. The globals are put
  // back to their defaults so that a folder or file type remembered here does not reach the next
  // test.
  void TearDown() override {
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    // Catches a command that showed fewer boxes or dialogs than the test queued, even where the
    // test body does not count them.
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EndUiScript();
    DestroyWindow(main_);
    FreeUiResources();
    Interaction() = InteractionState{};
    ProgramConfiguration() = Configuration{};
    ExchangeFiles() = ExchangeState{};
  }
  // Gives the host path of a file named relative to drive C, with forward slashes:
  // Host("DATA/PART7.TAP") is the file the commands know as C:\DATA\PART7.TAP.
  fs::path Host(const std::string& relative) const { return dir_ / "c" / relative; }

  testing::ScratchInstall dir_{"CD"};
  HWND main_ = nullptr;
  // GoogleTest builds a new fixture for each test, so the design starts empty there, but it
  // carries over between several imports within one test.
  DesignDatabase design_;
};

// Each dialog is cancelled, so ImportFile returns 0 and nothing is read; the check is on how the
// dialog was set up. The macro row shows that a nonzero third argument replaces the geometry
// filter and brings its own default extension.
TEST_F(ExchangeCommandsTest, FilterFollowsTheModules) {
  struct Case {
    const char* name;
    bool dxf;
    bool dstv;
    int macro;
    const char* filter;
  };
  const Case cases[] = {
      {"both on", true, true, 0, kGeometryFilter},
      {"DXF off", false, true, 0, "DSTV Files(*.nc*)|*.nc*|Tape Files(*.tap)|*.tap|All Files(*.*)|*.*|"},
      {"DSTV off", true, false, 0, "DXF Files(*.dxf)|*.dxf|Tape Files(*.tap)|*.tap|All Files(*.*)|*.*|"},
      {"both off", false, false, 0, "Tape Files(*.tap)|*.tap|All Files(*.*)|*.*|"},
      {"macro files", false, false, 1, "GTL Files(*.gtl)|*.gtl|All Files(*.*)|*.*|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiResources().plugins[kModuleDxf].available = c.dxf;
    UiResources().plugins[kModuleDstv].available = c.dstv;
    ScriptFileDialog(false, "");
    EXPECT_EQ(ImportFile(main_, design_, c.macro), 0);
    ASSERT_FALSE(ShownFileDialogs().empty());
    // The shown dialogs pile up over the loop, so the last entry is the one for this row.
    const ShownFileDialog shown = ShownFileDialogs().back();
    EXPECT_EQ(shown.filter, c.filter);
    EXPECT_EQ(shown.title, "Import");
    EXPECT_EQ(shown.defaultExtension, c.macro ? "GTL" : "");
    // Masking tests one flag at a time and leaves the dialog free to carry others.
    EXPECT_EQ(shown.flags & OFN_FILEMUSTEXIST, static_cast<UINT>(OFN_FILEMUSTEXIST));
    EXPECT_EQ(shown.flags & OFN_HIDEREADONLY, static_cast<UINT>(OFN_HIDEREADONLY));
  }
  EXPECT_EQ(design_.first, nullptr);
}

// The three imports build on one another: the folder, file name and file type that one leaves
// behind are what the next dialog must open with, so their order cannot be changed.
TEST_F(ExchangeCommandsTest, EssiImportNamesTheDesignAndKeepsTheFolders) {
  UserSettings& user = ProgramConfiguration().user;
  user.CurrentDxfDir = "C:\\DXF";
  user.CurrentMacroDir = "C:\\MACRO";
  WriteFileBytes(Host("DATA/PART7.TAP"), "91\r\n7\r\n+1000+0\r\n+0+500\r\n8\r\n");
  WriteFileBytes(Host("DATA/PLATE.V2.NC1"), "P1\r\n9\r\n");

  // A Windows file dialog can move the process's current folder to the one picked, which would
  // change what relative paths mean elsewhere; the folder is noted here to compare after the
  // import.
  const std::string currentFolder = GetCurrentDirectory();
  // The tape: chosen under "*.tap" (the third file type).
  ScriptFileDialog(true, "C:\\DATA\\PART7.TAP", 3);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  // Asking for the file with no sharing fails while another handle to it is open, so this open
  // succeeds only if the import has closed its own.
  SharedFile after;
  EXPECT_TRUE(after.Open(Host("DATA/PART7.TAP"), FileAccess::ReadWrite, FileShare::None,
                         FileDisposition::OpenExisting))
      << "nothing stays open after the command";
  after.Close();
  EXPECT_EQ(GetCurrentDirectory(), currentFolder) << "the process's current folder is not moved";
  ASSERT_EQ(ShownFileDialogs().size(), 1u);
  EXPECT_EQ(ShownFileDialogs()[0].initialDir, "C:\\DXF");
  EXPECT_EQ(ShownFileDialogs()[0].fileName, "");
  EXPECT_EQ(ShownFileDialogs()[0].filterIndex, 1u);
  EXPECT_EQ(design_.proposedName, "PART7");
  ASSERT_NE(design_.first, nullptr);
  EXPECT_EQ(design_.first->kind, kLineKind);
  EXPECT_EQ(user.CurrentDxfDir, "C:\\DATA");
  EXPECT_EQ(ExchangeFiles().lastImportedPath, "C:\\DATA\\PART7.TAP");
  EXPECT_TRUE(IsWindowEnabled(main_)) << "the progress window gave the owner back";

  // A DSTV-named file that holds ESSI code: "*.nc*" lists PLATE.V2.NC1.
  ScriptFileDialog(true, "C:\\DATA\\PLATE.V2.NC1", 1);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ASSERT_EQ(ShownFileDialogs().size(), 2u);
  EXPECT_EQ(ShownFileDialogs()[1].initialDir, "C:\\DATA");
  EXPECT_EQ(ShownFileDialogs()[1].fileName, "PART7.TAP");
  EXPECT_EQ(ShownFileDialogs()[1].filterIndex, 3u) << "the file type last chosen";
  // The name is cut at the first dot: PLATE.V2.NC1 gives PLATE, where dropping just the last
  // extension would give PLATE.V2.
  EXPECT_EQ(design_.proposedName, "PLATE");

  // The macro dialog opens in the macro folder and shares the file type.
  ScriptFileDialog(false, "");
  EXPECT_EQ(ImportFile(main_, design_, 1), 0);
  EXPECT_EQ(ShownFileDialogs()[2].initialDir, "C:\\MACRO");
  // Type 1 was picked for PLATE.V2.NC1 just before. The macro list has its own entries, yet the
  // remembered number is the same one.
  EXPECT_EQ(ShownFileDialogs()[2].filterIndex, 1u);
  EXPECT_EQ(user.CurrentMacroDir, "C:\\MACRO") << "a cancelled dialog keeps the folder";

  // At exit the folders go back into the user settings file.
  ProgramConfiguration().systemSettingsFile = "C:\\NEST\\nest.ini";
  ProgramConfiguration().userSettingsFile = "C:\\NEST\\nestuser.ini";
  ASSERT_TRUE(WriteConfiguration());
  const std::string ini = ReadFileBytes(Host("NEST/nestuser.ini"));
  EXPECT_NE(ini.find("CurrentDxfDir=C:\\DATA"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CurrentMacroDir=C:\\MACRO"), std::string::npos) << ini;
}

// A drawing the user picks off the mapped drives is read where it lies
// and names the design; the import folder stays a folder of the drives, and
// the dialog proposes the drawing's name next time.
TEST_F(ExchangeCommandsTest, ADrawingPickedOffTheDrivesIsReadWhereItLies) {
  UserSettings& user = ProgramConfiguration().user;
  user.CurrentDxfDir = "C:\\DXF";
  testing::TempDir elsewhere;
  // The temporary folder lies outside the c and d folders, so the dialog hands back a host path
  // without a drive letter.
  const fs::path drawing = elsewhere / "PART7.TAP";
  WriteFileBytes(drawing, "91\r\n7\r\n+1000+0\r\n+0+500\r\n8\r\n");
  ScriptFileDialog(true, drawing.string(), 3);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ASSERT_EQ(ShownFileDialogs().size(), 1u);
  EXPECT_NE(ShownFileDialogs()[0].flags & OFN_OUTSIDEDRIVES, 0u);
  EXPECT_EQ(design_.proposedName, "PART7");
  ASSERT_NE(design_.first, nullptr);
  EXPECT_EQ(design_.first->kind, kLineKind);
  EXPECT_EQ(user.CurrentDxfDir, "C:\\DXF");
  EXPECT_EQ(ExchangeFiles().lastImportedPath, drawing.string());

  ScriptFileDialog(false, "");
  EXPECT_EQ(ImportFile(main_, design_, 0), 0);
  ASSERT_EQ(ShownFileDialogs().size(), 2u);
  // The stored path is the full host path, but the dialog proposes just the bare file name,
  // together with the unchanged drive folder.
  EXPECT_EQ(ShownFileDialogs()[1].fileName, "PART7.TAP");
  EXPECT_EQ(ShownFileDialogs()[1].initialDir, "C:\\DXF");
}

// ImportFile returns 1 here although nothing was imported. In these tests 0 stands for a cancelled
// dialog or an aborted open, so the return value does not tell whether elements were made.
TEST_F(ExchangeCommandsTest, FileOfAModuleThatIsOffImportsNothingSilently) {
  WriteFileBytes(Host("DATA/A.DXF"), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  WriteFileBytes(Host("DATA/B.NC1"), "**\r\nST\r\n");
  UiResources().plugins[kModuleDxf].available = false;
  UiResources().plugins[kModuleDstv].available = false;
  // With both modules off the list holds tapes and all files, so type 2 is "All Files(*.*)", under
  // which a DXF or NC1 name can still be picked.
  ScriptFileDialog(true, "C:\\DATA\\A.DXF", 2);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ScriptFileDialog(true, "C:\\DATA\\B.NC1", 2);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  EXPECT_EQ(design_.first, nullptr);
  EXPECT_EQ(design_.proposedName, "");
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

TEST_F(ExchangeCommandsTest, AFileNoImporterReadsIsRefusedByNameAndLeavesTheDesign) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {"C:\\DATA\\BINARY.DXF",
       ReadFileBytes(testing::TestDataPath("design/exchange/detect/binary.dxf")), kBinaryDxfText},
      {"C:\\DATA\\DAMAGED.NC1",
       ReadFileBytes(testing::TestDataPath("design/exchange/detect/damaged_start.nc1")), kDamagedDstvText},
      {"C:\\DATA\\NOTES.TAP", "Cut these by Friday.\r\n", kUnknownFileTypeText},
  };
  // A name set beforehand shows up both a refused file that overwrites it and one that clears it.
  design_.proposedName = "KEPT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Skips the three characters of "C:\" and turns the slashes, so C:\DATA\NOTES.TAP becomes
    // DATA/NOTES.TAP for Host.
    std::string host = c.file + 3;
    std::replace(host.begin(), host.end(), '\\', '/');
    WriteFileBytes(Host(host), c.bytes);
    ScriptFileDialog(true, c.file, 4);
    ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(ImportFile(main_, design_, 0), 1);
    ASSERT_FALSE(ShownMessageBoxes().empty());
    const ShownMessageBox box = ShownMessageBoxes().back();
    std::string text = c.text;
    // The expected text is the message template with its "%s" replaced by the full drive path. A
    // template without "%s" would make replace throw, since find then returns npos.
    EXPECT_EQ(box.text, text.replace(text.find("%s"), 2, c.file));
    EXPECT_EQ(box.caption, "Design");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(design_.first, nullptr);
    EXPECT_EQ(design_.proposedName, "KEPT");
    // Exclusive access again serves as the test for a leaked handle, this time on the path where
    // the import gives up.
    SharedFile after;
    EXPECT_TRUE(after.Open(Host(host), FileAccess::ReadWrite, FileShare::None, FileDisposition::OpenExisting))
        << "the refused file is closed";
  }
  EXPECT_EQ(ShownMessageBoxes().size(), 3u);
}

TEST_F(ExchangeCommandsTest, ADxfFileWrittenBeforeSectionsIsRead) {
  WriteFileBytes(Host("DXF/OLD.DXF"), ReadFileBytes(testing::TestDataPath("design/exchange/detect/no_sections.dxf")));
  ScriptFileDialog(true, "C:\\DXF\\OLD.DXF", 2);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  int lines = 0;
  // The comparison adds 1 for a line and 0 for another kind, so elements of other kinds would not
  // disturb the count.
  for (Element* e = design_.first; e != nullptr; e = e->next) lines += e->kind == kLineKind;
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(design_.proposedName, "OLD");
}

// An import that succeeds but yields no element must say so, whether the file holds just entities
// that are not imported or none at all.
TEST_F(ExchangeCommandsTest, AFileThatMakesNoElementIsNamedInAMessage) {
  WriteFileBytes(Host("DXF/SPLINES.DXF"), ReadFileBytes(TestDataPath("design/exchange/dxf/splines_only.dxf")));
  WriteFileBytes(Host("DXF/EMPTY.DXF"), "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  for (const char* name : {"C:\\DXF\\SPLINES.DXF", "C:\\DXF\\EMPTY.DXF"}) {
    SCOPED_TRACE(name);
    // Both rounds share one script, so the box is checked as one more than before rather than as a
    // fixed total.
    const std::size_t before = ShownMessageBoxes().size();
    ScriptMessageBoxAnswer(IDOK);
    ScriptFileDialog(true, name, 2);
    EXPECT_EQ(ImportFile(main_, design_, 0), 1);
    ASSERT_EQ(ShownMessageBoxes().size(), before + 1);
    const ShownMessageBox box = ShownMessageBoxes().back();
    EXPECT_EQ(box.text, std::string("No elements were imported from file\n") + name);
    EXPECT_EQ(box.caption, Interaction().programTitle);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // This box belongs to the main window, unlike the "Cannot open file" box, which is shown
    // without an owner.
    EXPECT_EQ(box.owner, main_);
  }
  EXPECT_EQ(design_.first, nullptr);

  // A file that makes something says nothing; nor does a macro run.
  WriteFileBytes(Host("DXF/LINE.DXF"), ReadFileBytes(TestDataPath("design/exchange/dxf/insert_base_point.dxf")));
  WriteFileBytes(Host("MACRO/NOTHING.GTL"), "\r\n");
  const std::size_t before = ShownMessageBoxes().size();
  ScriptFileDialog(true, "C:\\DXF\\LINE.DXF", 2);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ScriptFileDialog(true, "C:\\MACRO\\NOTHING.GTL", 1);
  EXPECT_EQ(ImportFile(main_, design_, 1), 1);
  // No answer was queued for these two imports. The unchanged count shows that neither the drawing
  // nor the macro that makes nothing brought up a box.
  EXPECT_EQ(ShownMessageBoxes().size(), before);
  EXPECT_NE(design_.first, nullptr);
}

TEST_F(ExchangeCommandsTest, CancelInTheProgressWindowKeepsWhatWasMade) {
  std::string tape = "9\r\n7\r\n+0+0\r\n";
  for (int i = 0; i < 50; ++i) tape += "+100+0\r\n";
  WriteFileBytes(Host("DATA/LONG.TAP"), tape);
  // Cancel is pressed as the window opens: the first line is still read.
  ScriptDialog("DXFWAIT", [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  ScriptFileDialog(true, "C:\\DATA\\LONG.TAP", 3);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ASSERT_NE(design_.first, nullptr);
  EXPECT_EQ(design_.first->kind, kPointKind);
  // The fifty moves after the first point add nothing. A cancelled import still returns 1, keeps
  // its element and names the design, whereas a cancelled export returns 0 and removes its file.
  EXPECT_EQ(design_.first->next, nullptr);
  EXPECT_EQ(design_.proposedName, "LONG");
  EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(ExchangeCommandsTest, ADxfFileRefusedAsTooBigLeavesTheDesignAndItsNameAsTheyWere) {
  // Block Bn inserts Bn-1 twice: 2^59 lines from 4 KB.
  std::string bomb = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
  // Each level doubles the one below: B1 draws 2 lines, B2 draws 4, and B59, the last one built,
  // 2^59. Expanding it in full would never finish, so the import has to stop on size.
  for (int i = 1; i < 60; ++i) {
    const std::string inner = "B" + std::to_string(i - 1);
    bomb += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nINSERT\n2\n" + inner + "\n0\nINSERT\n2\n" + inner +
            "\n10\n0\n20\n1\n0\nENDBLK\n";
  }
  bomb += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB59\n0\nENDSEC\n0\nEOF\n";
  WriteFileBytes(Host("DXF/BOMB.DXF"), bomb);
  design_.proposedName = "KEPT";
  ScriptFileDialog(true, "C:\\DXF\\BOMB.DXF", 2);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  EXPECT_EQ(design_.first, nullptr);
  // The counter is checked beside the list, since elements made and then dropped could leave it
  // wrong while first is null again.
  EXPECT_EQ(design_.elementCount, 0);
  EXPECT_EQ(design_.proposedName, "KEPT");
}

// A child process keeps the file open without sharing while the parent tries to import it. Two
// pipes set the order: the child reports on one that it holds the file, then waits on the other
// until it may let go.
TEST_F(ExchangeCommandsTest, FileHeldByAnotherProcessAsksAbortRetryIgnore) {
  WriteFileBytes(Host("DATA/HELD.TAP"), "P1\r\n9\r\n");
  // Both pipes must exist before the fork so that parent and child inherit the same ends.
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SharedFile held;
    const bool ok = held.Open(Host("DATA/HELD.TAP"), FileAccess::ReadWrite, FileShare::None,
                              FileDisposition::OpenExisting);
    // The result of the open is sent over, so a child that failed to get the file is not mistaken
    // for one that holds it.
    char c = ok ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // Ends the child without running destructors or exit handlers, so it neither tears down the
    // parent's scratch tree nor goes on to run tests of its own. The system closes the held file.
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has tried its open; importing earlier could find the file still free.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  // Retry and Ignore both try again; Abort gives up.
  ScriptFileDialog(true, "C:\\DATA\\HELD.TAP", 3);
  ScriptMessageBoxAnswer(IDRETRY);
  ScriptMessageBoxAnswer(IDIGNORE);
  ScriptMessageBoxAnswer(IDABORT);
  EXPECT_EQ(ImportFile(main_, design_, 0), 0);
  const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (const ShownMessageBox& box : boxes) {
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, "Cannot open file\nC:\\DATA\\HELD.TAP");
    EXPECT_EQ(box.caption, "Design");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONHAND));
  }
  EXPECT_EQ(design_.first, nullptr);

  // The byte's value does not matter, its arrival ends the child's read. Waiting for the child to
  // exit makes sure the file is released before the import below.
  c = 'x';
  ASSERT_EQ(write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);

  // Once the other program lets go, the same file imports.
  ScriptFileDialog(true, "C:\\DATA\\HELD.TAP", 3);
  EXPECT_EQ(ImportFile(main_, design_, 0), 1);
  ASSERT_NE(design_.first, nullptr);
  EXPECT_EQ(design_.first->kind, kPointKind);
}

TEST_F(ExchangeCommandsTest, ExportWritesTheDesignAndDiscardsWhatItCannotFinish) {
  testing::Square(design_, 0, 0, 100);
  // The default extension is added.
  ScriptFileDialog(true, "C:\\OUT\\PART");
  EXPECT_EQ(ExportDesign(main_, design_), 1);
  ASSERT_EQ(ShownFileDialogs().size(), 1u);
  const ShownFileDialog shown = ShownFileDialogs()[0];
  EXPECT_TRUE(shown.save);
  EXPECT_EQ(shown.title, "Export");
  EXPECT_EQ(shown.defaultExtension, "DXF");
  EXPECT_EQ(shown.filterIndex, 2u);  // "DXF Files(*.dxf)"
  EXPECT_EQ(shown.filter, kGeometryFilter);
  EXPECT_EQ(shown.flags & OFN_OVERWRITEPROMPT, static_cast<UINT>(OFN_OVERWRITEPROMPT));
  const std::string written = ReadFileBytes(Host("OUT/PART.DXF"));
  // rfind with position 0 can match nowhere but at the start, which makes this a test for the
  // file's first lines.
  EXPECT_EQ(written.rfind("0\r\nSECTION\r\n", 0), 0u);
  EXPECT_NE(written.find("0\r\nENDSEC\r\n0\r\nEOF\r\n"), std::string::npos);
  // Export stores its folder in the same setting the geometry import opens with.
  EXPECT_EQ(ProgramConfiguration().user.CurrentDxfDir, "C:\\OUT");

  // Cancel in the progress window: the file begun is removed, also when it
  // replaced one.
  ScriptDialog("DXFWAIT", [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  ScriptFileDialog(true, "C:\\OUT\\PART.DXF");
  ScriptMessageBoxAnswer(IDYES);  // replace it
  // The PART.DXF written by the first export is gone as well: a cancelled replacement does not
  // bring the earlier file back.
  EXPECT_EQ(ExportDesign(main_, design_), 0);
  EXPECT_FALSE(fs::exists(Host("OUT/PART.DXF")));
  EXPECT_TRUE(IsWindowEnabled(main_));

  // Cancel in the dialog writes nothing.
  ScriptFileDialog(false, "");
  EXPECT_EQ(ExportDesign(main_, design_), 0);
  // An empty folder also rules out a temporary file left under another name.
  EXPECT_TRUE(fs::is_empty(Host("OUT")));
}

// The export writes DXF only: its dialog opens on the DXF files whatever
// type the Import dialog was left on, and the Import keeps its own.
TEST_F(ExchangeCommandsTest, ExportOpensOnDxfFilesAndImportKeepsItsOwnType) {
  testing::Square(design_, 0, 0, 100);
  struct Case {
    const char* name;
    bool dstv;
    unsigned importType;  // the type the Import dialog was left on
    unsigned exportType;  // the DXF entry
  };
  // In the last row DSTV is missing from the list, so DXF moves up to 1 and type 2 means tapes.
  // The export has to find the DXF entry by its place in the current list, not by a fixed number.
  const Case cases[] = {
      {"DSTV files last imported", true, 1, 2},
      {"tapes last imported", true, 3, 2},
      {"DSTV module off", false, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiResources().plugins[kModuleDstv].available = c.dstv;
    // The dialog is cancelled but still hands back a file type, and that type is remembered for
    // the last import of the round.
    ScriptFileDialog(false, "", c.importType);
    EXPECT_EQ(ImportFile(main_, design_, 0), 0);
    // Chosen under another type in the export dialog: still DXF next time.
    ScriptFileDialog(false, "", 1);
    EXPECT_EQ(ExportDesign(main_, design_), 0);
    ScriptFileDialog(false, "");
    EXPECT_EQ(ExportDesign(main_, design_), 0);
    ScriptFileDialog(false, "");
    EXPECT_EQ(ImportFile(main_, design_, 0), 0);
    const std::vector<ShownFileDialog> shown = ShownFileDialogs();
    ASSERT_GE(shown.size(), 4u);
    // A round shows four dialogs: import, export, export, import. Counting from the end finds them
    // whatever earlier rounds have added: n - 3 and n - 2 are the exports, n - 1 the second
    // import.
    const std::size_t n = shown.size();
    EXPECT_EQ(shown[n - 3].filterIndex, c.exportType);
    EXPECT_EQ(shown[n - 2].filterIndex, c.exportType);
    EXPECT_EQ(shown[n - 1].title, "Import");
    EXPECT_EQ(shown[n - 1].filterIndex, c.importType);
  }
}

TEST_F(ExchangeCommandsTest, FailedExportSaysWhyAndLeavesNoFile) {
  testing::Square(design_, 0, 0, 100);
  ScriptFileDialog(true, "D:\\FULL.DXF");
  ScriptMessageBoxAnswer(IDOK);
  {
    // The disk fills after a few lines.
    testing::FileSizeLimit limit(200);
    EXPECT_EQ(ExportDesign(main_, design_), 0);
  }
  const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The disk is full");
  EXPECT_EQ(boxes[0].caption, "Design");
  // Without an owner the box would leave the program's windows usable; MB_TASKMODAL blocks those
  // of the thread until it is answered.
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
  EXPECT_FALSE(fs::exists(dir_ / "d" / "FULL.DXF")) << "a DXF cut short must not look complete";
  EXPECT_TRUE(IsWindowEnabled(main_));
}

// Pins the text for each cause in the table. None and Generic stay silent, so no answer is queued
// for them, and the path passed along does not appear in the texts.
TEST_F(ExchangeCommandsTest, FileExceptionMessages) {
  struct Case {
    FileCause cause;
    const char* text;  // nullptr: nothing shown
  };
  const Case cases[] = {
      {FileCause::None, nullptr},
      {FileCause::Generic, nullptr},
      {FileCause::FileNotFound, "The file could not be located"},
      {FileCause::BadPath, "All or part of the path is invalid"},
      {FileCause::TooManyOpenFiles, "The permitted number of open files was exceeded"},
      {FileCause::AccessDenied, "The file could not be accessed"},
      {FileCause::InvalidFile, "There was an attempt to use an invalid file handle"},
      {FileCause::RemoveCurrentDir, "Current working directory cannot be removed"},
      {FileCause::DirectoryFull, "There are no more directory entries"},
      {FileCause::BadSeek, "There was an error trying to set the file pointer"},
      {FileCause::HardIo, "There was a hardware error"},
      {FileCause::SharingViolation, "File is already in use by another user"},
      {FileCause::LockViolation, "There was an attempt to lock a region that was already locked"},
      {FileCause::DiskFull, "The disk is full"},
      {FileCause::EndOfFile, "Unexpected end of file reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cause));
    // A fresh script for each row lets the box count start at zero.
    EndUiScript();
    BeginUiScript();
    if (c.text != nullptr) ScriptMessageBoxAnswer(IDOK);
    ReportFileException({c.cause, "C:\\DATA\\X"});
    const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    if (c.text == nullptr) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Design");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
  }
}

TEST_F(ExchangeCommandsTest, RealOpenFailuresReportTheirCause) {
  WriteFileBytes(Host("DATA/RO.TAP"), "x");
  fs::permissions(Host("DATA/RO.TAP"), fs::perms::owner_read);
  fs::create_directories(Host("DATA/FOLDER.TAP"));
  WriteFileBytes(Host("DATA/BUSY.TAP"), "x");
  // Stays open until the test ends, since the BUSY.TAP row needs the sharing conflict. The
  // conflict arises within one process too.
  SharedFile busy;
  ASSERT_TRUE(busy.Open(Host("DATA/BUSY.TAP"), FileAccess::Read, FileShare::None, FileDisposition::OpenExisting));
  struct Case {
    const char* path;
    int mode;
    const char* text;
  };
  // A missing file in an existing folder is told apart from a missing folder or an unmapped drive
  // such as Q. The read-only file is opened with kOpenCreate because that needs write access; the
  // other rows just read.
  const Case cases[] = {
      {"C:\\DATA\\NONE.TAP", kOpenRead, "The file could not be located"},
      {"C:\\NOWHERE\\A.TAP", kOpenRead, "All or part of the path is invalid"},
      {"Q:\\A.TAP", kOpenRead, "All or part of the path is invalid"},
      {"C:\\DATA\\FOLDER.TAP", kOpenRead, "The file could not be accessed"},
      {"C:\\DATA\\RO.TAP", kOpenCreate, "The file could not be accessed"},
      {"C:\\DATA\\BUSY.TAP", kOpenRead, "File is already in use by another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EndUiScript();
    BeginUiScript();
    ScriptMessageBoxAnswer(IDOK);
    TextFile file;
    const FileCause cause = OpenTextFile(file, c.path, c.mode);
    ReportFileException({cause, c.path});
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, c.text);
  }
}

// Every kind of file the import reads, and a macro: a named pipe, a device
// or a folder where the file should be is refused at once with the open's
// box, and a file whose read fails is told by its cause; the design is left
// as it was. A drive's file whose reads fail is a process's memory file:
// drive M is the test's own folder in /proc, where reading "mem" from its
// start fails (a link to it from drive C leads off the drive and is refused
// at the open like the rest).
TEST_F(ExchangeCommandsTest, WhatIsNoFileToReadIsRefusedAtOnce) {
  struct Kind {
    const char* name;
    const char* path;
    fs::path host;
    int macro;
    UINT filterIndex;     // the file type picked in the dialog
    UINT allFilesIndex;   // its "All Files" entry
  } kinds[] = {
      {"DXF drawing", "C:\\DATA\\PART.DXF", Host("DATA/PART.DXF"), 0, 2, 4},
      {"ESSI tape", "C:\\DATA\\PART.TAP", Host("DATA/PART.TAP"), 0, 3, 4},
      {"DSTV file", "C:\\DATA\\PART.NC1", Host("DATA/PART.NC1"), 0, 1, 4},
      {"macro", "C:\\MACRO\\PART.GTL", Host("MACRO/PART.GTL"), 1, 1, 2},
  };
  for (const Kind& k : kinds) {
    for (const testing::FileStandIn& stand : testing::FileStandIns()) {
      SCOPED_TRACE(std::string(k.name) + ", " + stand.name);
      EndUiScript();
      BeginUiScript();
      // A macro's name always gets its extension, which the memory file
      // has not; its read is the drawing's, told by the same box.
      if (stand.unreadable && k.macro != 0) continue;
      const char* path = k.path;
      if (stand.unreadable) {
        // The path moves to drive M, while k.host keeps naming the ordinary place on drive C.
        dir_.Map("M:", "/proc/self");
        path = "M:\\mem";
      } else {
        stand.place(k.host);
      }
      // The name "mem" has no extension to match the kind's own type, so it is picked under "All
      // Files".
      ScriptFileDialog(true, path, stand.unreadable ? k.allFilesIndex : k.filterIndex);
      ScriptMessageBoxAnswer(stand.unreadable ? IDOK : IDABORT);
      // Neither 0 nor 1, so an import that never returned a value cannot pass the checks below.
      int imported = -1;
      // Opening a named pipe for reading normally blocks until a writer appears, so the import has
      // to notice the pipe without waiting on it.
      EXPECT_FALSE(testing::WaitedOnPipe(k.host, [&] { imported = ImportFile(main_, design_, k.macro); }));
      const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      if (stand.unreadable) {
        // A failed read still counts as a handled file and returns 1; a refused open that is
        // aborted returns 0.
        EXPECT_EQ(imported, 1);
        EXPECT_EQ(boxes[0].text, "There was a hardware error");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
      } else {
        EXPECT_EQ(imported, 0);
        EXPECT_EQ(boxes[0].text, std::string("Cannot open file\n") + path);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONHAND));
      }
      EXPECT_EQ(design_.first, nullptr);
      EXPECT_TRUE(design_.proposedName.empty());
    }
  }
}

TEST_F(ExchangeCommandsTest, OutOfMemoryMessage) {
  ScriptMessageBoxAnswer(IDOK);
  // The argument completes the first sentence, after "Not enough memory ", so callers pass a
  // phrase that begins with "to".
  ReportOutOfMemory("to activate all");
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text,
            "Not enough memory to activate all\nFree memory by closing other applications and try again.");
  EXPECT_EQ(ShownMessageBoxes()[0].caption, "Design");
  EXPECT_EQ(ShownMessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND | MB_TASKMODAL));
}

}  // namespace
}  // namespace korv
