#include "common/paths_ui/save_as_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/filesearch/find_file_dialog.h"
#include "common/model/design_database.h"
#include "common/paths/data_paths.h"
#include "common/paths/file_dialogs.h"
#include "common/tests/paths/dialog_fixture.h"

namespace korv {
namespace {

class SaveAsDialogTest : public testing::DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    ConstructDesign(design_);
    MakeFile("c:\\nest\\user\\design\\root\\geometry\\a.des");
    MakeFile("c:\\nest\\user\\design\\root\\geometry\\b.des");
    MakeFile("c:\\nest\\user\\design\\root\\geometry\\c.bak");
    MakeFile("c:\\nest\\user\\design\\job1\\geometry\\j.des");
    MakeFile("c:\\nest\\user\\prod\\root\\nest\\n1.nst");
  }
  void TearDown() override {
    DestroyDesign(design_);
    ForgetRemoteDriveLists();
    DialogFixture::TearDown();
  }

  // Runs SAVEAS with `driver`; the driver ends the dialog.
  int Run(int kind, int mode, std::string& pattern, const std::string& title, std::function<void(HWND)> driver) {
    ScriptDialog("SAVEAS", std::move(driver));
    return RunSaveAsDialog(kind, mode, pattern, title, design_);
  }

  DesignDatabase design_;
};

TEST_F(SaveAsDialogTest, OpensOnTheCurrentFolderWithTheDocumentsName) {
  design_.name = "b.des";
  std::string pattern = "*.des";
  int result = Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    EXPECT_EQ(ComboLines(d, kSaveAsDriveList), (std::vector<std::string>{"[-c-]", "[-d-]"}));
    EXPECT_EQ(SelectedComboText(GetDlgItem(d, kSaveAsDriveList)), "[-c-]");
    EXPECT_EQ(ListLines(d, kSaveAsFolderList), (std::vector<std::string>{"[job1]", "[root]"}));
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kSaveAsFolderList)), "[root]");
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"a.des", "b.des"}));
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kSaveAsFileList)), "b.des");
    EXPECT_EQ(Text(d, kSaveAsNameField), "b.des");
    EXPECT_EQ(Text(d, kSaveAsPatternLabel), "*.des");
    EXPECT_EQ(Text(d, kSaveAsFolderLabel), "c: root");
    EXPECT_EQ(GetWindowTextBytes(d), "Open Design");
    EXPECT_TRUE(Enabled(d, kSaveAsFind));
    EXPECT_FALSE(Enabled(d, kSaveAsMillimetres));
    EXPECT_FALSE(Enabled(d, kSaveAsUnitsGroup));
    EXPECT_EQ(IsDlgButtonChecked(d, kSaveAsMillimetres), BST_CHECKED);
    EXPECT_FALSE(Visible(d, kSaveAsRefresh));
    PickListLine(d, kSaveAsFileList, "a.des");
    EXPECT_EQ(Text(d, kSaveAsNameField), "a.des");
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "a.des");
  EXPECT_EQ(LastFilePattern(1), "*.des");
}

TEST_F(SaveAsDialogTest, NestsTakeTheNestsName) {
  for (int i = 0; i < 30; ++i) {
    MakeFile("c:\\nest\\user\\prod\\root\\nest\\p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".nst");
  }
  design_.name = "design.des";
  Element* nest = AppendElement(design_, kNestKind);
  design_.container = nest;
  for (const std::string nestName : {"p12.nst", "p03.nst"}) {
    SCOPED_TRACE(nestName);
    nest->name = nestName;
    std::string pattern = "*.nst";
    Run(3, kSaveAsSave, pattern, "Save Nest", [&](HWND d) {
      EXPECT_EQ(Text(d, kSaveAsNameField), nestName);
      EXPECT_EQ(SelectedListText(GetDlgItem(d, kSaveAsFileList)), nestName);
      Command(d, IDCANCEL);
    });
  }
}

TEST_F(SaveAsDialogTest, NamesThatStayInTheDialog) {
  struct Case {
    std::string typed;
    std::vector<std::string> messages;
    std::string folderLabel;
    std::string patternLabel;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"*.bak", {}, "c: root", "*.bak", {"c.bak"}},  // the extension is not added to a name with a dot
      {"?.des", {}, "c: root", "?.des", {"a.des", "b.des"}},
      {"job1", {}, "c: job1", "*.des", {"j.des"}},  // a folder's name opens the folder
      {std::string(47, 'x') + ".des", {"'" + std::string(47, 'x') + ".des' is not a valid filename\nPlease re-enter"},
       "c: root", "*.des", {"a.des", "b.des"}},
      {"a,b.des", {"'a,b.des' is not a valid filename\nPlease re-enter"}, "c: root", "*.des", {"a.des", "b.des"}},
      {"..\\..\\system", {"'..\\..\\system' is not a valid filename\nPlease re-enter"}, "c: root", "*.des",
       {"a.des", "b.des"}},
      {"missing", {"File 'missing.des' does not exist.\nPlease re-enter name"}, "c: root", "*.des", {"a.des", "b.des"}},
      {"", {}, "c: root", "*.des", {"a.des", "b.des"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ProgramConfiguration().user.CurrentDesignDir = "root";
    for (size_t i = 0; i < c.messages.size(); ++i) ScriptMessageBoxAnswer(IDOK);
    std::string pattern = "*.des";
    int result = Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
      Type(d, kSaveAsNameField, c.typed);
      Command(d, IDOK);
      EXPECT_EQ(NewMessages(), c.messages);
      EXPECT_EQ(Text(d, kSaveAsFolderLabel), c.folderLabel);
      EXPECT_EQ(Text(d, kSaveAsPatternLabel), c.patternLabel);
      EXPECT_EQ(ListLines(d, kSaveAsFileList), c.files);
      Command(d, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pattern, "*.des");
  }
  // A folder chosen in the dialog stays current after Cancel.
  EXPECT_EQ(ProgramConfiguration().user.CurrentDesignDir, "root");
  std::string pattern = "*.des";
  Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    PickListLine(d, kSaveAsFolderList, "[job1]");
    EXPECT_EQ(Text(d, kSaveAsFolderLabel), "c: job1");
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"j.des"}));
    Command(d, IDCANCEL);
  });
  EXPECT_EQ(ProgramConfiguration().user.CurrentDesignDir, "job1");
}

// Save As and New take no name the name rule refuses, for designs and
// nests alike: a device's name (typed, so in the code page, or as a host
// names it, in UTF-8), a name the system would write as another one (a dot
// or blank last, also when typed without its extension) or one with a
// blank first, a name the file list would not show (a dot first), and one
// too long are refused whole with the dialog's message, and the dialog
// stays open.
TEST_F(SaveAsDialogTest, NamesTheNameRuleRefusesAreNotTaken) {
  struct Case {
    int kind;
    int mode;
    std::string typed;
    std::string shown;  // with the extension the dialog adds
  };
  const std::string longest(255, 'a');
  const std::string tooLong(256, 'a');
  const Case cases[] = {
      {kDesignFileKind, kSaveAsSave, "con.des", "con.des"},
      {kDesignFileKind, kSaveAsNameNew, "AUX.des", "AUX.des"},
      {kNestFileKind, kSaveAsSave, "CON.NST", "CON.NST"},
      {kNestFileKind, kSaveAsNameNew, "nul", "nul.nst"},
      {kDesignFileKind, kSaveAsSave, "COM0", "COM0.des"},
      {kDesignFileKind, kSaveAsNameNew, "lpt0.des", "lpt0.des"},
      {kNestFileKind, kSaveAsSave, "COM\xB9", "COM\xB9.nst"},
      {kDesignFileKind, kSaveAsSave, "lpt\xB3.des", "lpt\xB3.des"},
      {kNestFileKind, kSaveAsNameNew, "com\xC2\xB2.NST", "com\xC2\xB2.NST"},
      {kDesignFileKind, kSaveAsSave, "CONIN$", "CONIN$.des"},
      {kNestFileKind, kSaveAsSave, "conout$.nst", "conout$.nst"},
      {kDesignFileKind, kSaveAsSave, "trail ", "trail "},
      {kNestFileKind, kSaveAsNameNew, "trail ", "trail "},
      {kDesignFileKind, kSaveAsSave, ".hidden", ".hidden"},
      {kNestFileKind, kSaveAsSave, ".hidden.nst", ".hidden.nst"},
      {kDesignFileKind, kSaveAsSave, "ab.des.", "ab.des."},
      {kDesignFileKind, kSaveAsSave, "ab.des ", "ab.des "},
      {kDesignFileKind, kSaveAsNameNew, " ab.des", " ab.des"},
      {kNestFileKind, kSaveAsSave, "n1.nst.", "n1.nst."},
      {kNestFileKind, kSaveAsSave, " n1.nst", " n1.nst"},
      {kDesignFileKind, kSaveAsSave, longest + ".des", longest + ".des"},
      {kNestFileKind, kSaveAsNameNew, longest, longest},
      {kDesignFileKind, kSaveAsSave, tooLong, tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptMessageBoxAnswer(IDOK);
    const std::string start = c.kind == kDesignFileKind ? "*.des" : "*.nst";
    std::string pattern = start;
    int result = Run(c.kind, c.mode, pattern, "Save", [&](HWND d) {
      Type(d, kSaveAsNameField, c.typed);
      Command(d, IDOK);
      EXPECT_EQ(NewMessages(), std::vector<std::string>{FillText(kInvalidFileNameText, {c.shown})});
      EXPECT_TRUE(IsWindowVisible(d));
      Command(d, IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(pattern, start);
  }
}

TEST_F(SaveAsDialogTest, SavingOverAnExistingFileAsksFirst) {
  ScriptMessageBoxAnswer(IDNO);
  ScriptMessageBoxAnswer(IDYES);
  std::string pattern = "*.des";
  int result = Run(1, kSaveAsSave, pattern, "Save Design", [&](HWND d) {
    EXPECT_FALSE(Enabled(d, kSaveAsFind));
    Type(d, kSaveAsNameField, "a");
    Command(d, IDOK);
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"Overwrite existing file\n'a.des' ?"}));
    EXPECT_TRUE(IsWindowVisible(d));
    Command(d, IDOK);
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"Overwrite existing file\n'a.des' ?"}));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "a.des");
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(shown[0].caption, "Design");

  // A new name is taken without a question; naming a design takes the units.
  design_.units = 165;
  pattern = "*.des";
  result = Run(1, kSaveAsNameNew, pattern, "Name Design", [&](HWND d) {
    EXPECT_TRUE(Enabled(d, kSaveAsMillimetres));
    EXPECT_EQ(IsDlgButtonChecked(d, kSaveAsInches), BST_CHECKED);
    CheckRadioButton(d, kSaveAsMillimetres, kSaveAsInches, kSaveAsMillimetres);
    Command(d, kSaveAsMillimetres);
    Type(d, kSaveAsNameField, "new1");
    Command(d, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "new1.des");
  EXPECT_EQ(design_.units, kUnitsMillimetres);
}

TEST_F(SaveAsDialogTest, ChoosingADriveWithoutDataTreeKeepsTheOldDrive) {
  ScriptMessageBoxAnswer(IDOK);
  std::string pattern = "*.des";
  Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    PickComboLine(d, kSaveAsDriveList, "[-d-]");
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"Can't find any Korvaline data on drive 'd:'"}));
    EXPECT_EQ(SelectedComboText(GetDlgItem(d, kSaveAsDriveList)), "[-c-]");
    EXPECT_EQ(Text(d, kSaveAsFolderLabel), "c: root");
    MakeFile("d:\\nest\\user\\design\\root\\geometry\\d1.des");
    PickComboLine(d, kSaveAsDriveList, "[-d-]");
    EXPECT_EQ(Text(d, kSaveAsFolderLabel), "d: root");
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"d1.des"}));
    Command(d, IDCANCEL);
  });
  EXPECT_EQ(ProgramConfiguration().user.CurrentDesignDrive, "d:");
}

TEST_F(SaveAsDialogTest, RemoteDriveListsAreKeptUntilRefresh) {
  ProgramConfiguration().system.RemoteDrive = "c:";
  std::string pattern = "*.des";
  Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    EXPECT_TRUE(Visible(d, kSaveAsRefresh));
    EXPECT_TRUE(Enabled(d, kSaveAsRefresh));
    Command(d, IDCANCEL);
  });
  MakeFile("c:\\nest\\user\\design\\root\\geometry\\late.des");
  Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"a.des", "b.des"}));
    Type(d, kSaveAsNameField, "b.des");
    Command(d, kSaveAsRefresh);
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"a.des", "b.des", "late.des"}));
    EXPECT_EQ(Text(d, kSaveAsNameField), "b.des");
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kSaveAsFileList)), "b.des");
    Command(d, IDCANCEL);
  });
}

TEST_F(SaveAsDialogTest, AllFilesListsEveryFileOfTheKind) {
  std::string pattern = "a*";
  Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) {
    EXPECT_EQ(Text(d, kSaveAsPatternLabel), "a*.des");
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"a.des"}));
    Type(d, kSaveAsNameField, "b.des");
    Command(d, kSaveAsAllFiles);
    EXPECT_EQ(Text(d, kSaveAsPatternLabel), "*.des");
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"a.des", "b.des"}));
    EXPECT_EQ(SelectedListText(GetDlgItem(d, kSaveAsFileList)), "b.des");
    Command(d, IDCANCEL);
  });
}

TEST_F(SaveAsDialogTest, FindOpensTheFileFoundOnAnotherDrive) {
  MakeFile("d:\\nest\\USER\\DESIGN\\JOB7\\GEOMETRY\\PART1.DES");
  MakeFile("d:\\nest\\USER\\DESIGN\\JOB7\\GEOMETRY\\other.des");
  std::string pattern = "*.des";
  ScriptDialog("FINDFILE", [&](HWND f) {
    EXPECT_FALSE(Enabled(f, IDOK));
    EXPECT_EQ(Text(f, kFindSpecField), "*.des");
    EXPECT_EQ(SelectedComboText(GetDlgItem(f, kFindDriveCombo)), "[-c-]");
    EXPECT_EQ(ComboLines(f, kFindDriveCombo), (std::vector<std::string>{"[-c-]", "[-d-]", "All fixed drives"}));
    EXPECT_EQ(FindFileProgramState().searchScope, "c:");
    PickComboLine(f, kFindDriveCombo, "All fixed drives");
    Type(f, kFindSpecField, "p*.des");
    Command(f, kFindSearchButton);
    EXPECT_EQ(ListLines(f, kFindResultList), (std::vector<std::string>{"part1.des\td:\tjob7"}));
    Command(f, kFindSearchButton);  // a second search starts from an empty list
    EXPECT_EQ(ListLines(f, kFindResultList), (std::vector<std::string>{"part1.des\td:\tjob7"}));
    PickListLine(f, kFindResultList, "part1.des\td:\tjob7");
    EXPECT_TRUE(Enabled(f, IDOK));
    Command(f, IDOK);
  });
  int result = Run(1, kSaveAsOpen, pattern, "Open Design", [&](HWND d) { Command(d, kSaveAsFind); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "part1.des");
  EXPECT_EQ(ProgramConfiguration().user.CurrentDesignDrive, "d:");
  EXPECT_EQ(ProgramConfiguration().user.CurrentDesignDir, "job7");
}

TEST_F(SaveAsDialogTest, FindCancelledOrDriveWithoutTreeLeavesTheDialogOpen) {
  std::string pattern = "*.nst";
  ScriptMessageBoxAnswer(IDOK);
  ScriptDialog("FINDFILE", [&](HWND f) {
    EXPECT_EQ(Text(f, kFindSpecField), "*.nst");
    PickComboLine(f, kFindDriveCombo, "[-d-]");
    EXPECT_EQ(NewMessages(), (std::vector<std::string>{"Can't find any Korvaline data on drive 'd:'"}));
    EXPECT_EQ(FindFileProgramState().searchScope, "d:");
    Command(f, kFindSearchButton);
    EXPECT_TRUE(ListLines(f, kFindResultList).empty());
    Command(f, IDCANCEL);
  });
  int result = Run(3, kSaveAsOpen, pattern, "Open Nest", [&](HWND d) {
    EXPECT_EQ(ListLines(d, kSaveAsFileList), (std::vector<std::string>{"n1.nst"}));
    Command(d, kSaveAsFind);
    EXPECT_TRUE(IsWindowVisible(d));
    PickListLine(d, kSaveAsFileList, "n1.nst");
    Command(d, kSaveAsFileList, LBN_DBLCLK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pattern, "n1.nst");
}

}  // namespace
}  // namespace korv
