// The system manager's main window driven as a user would: start-up on a
// fixture installation, the directory list and its buttons, the offer to
// make a drive a data drive, creating and deleting directories, and the
// drive written back when the program ends.
#include <gtest/gtest.h>

#include "sysman/tests/quennet/sysman_fixture.h"

namespace korv {
namespace {

using MainWindowTest = testing::SysManFixture;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The folders are made out of order and in mixed case, so the listing has to do both the
// lower-casing and the sorting. Zeta.TXT is a plain file: the list takes files as well as folders.
TEST_F(MainWindowTest, ListsNamesLowerCasedAndSortedWithTheButtonRules) {
  std::filesystem::create_directories(design_ / "Beta" / "GEOMETRY");
  std::filesystem::create_directories(design_ / "alpha");
  WriteFileBytes(design_ / "Zeta.TXT", "x");
  std::filesystem::create_directories(prod_ / "JOB1");
  Start();
  ASSERT_TRUE(form_->Visible());
  EXPECT_EQ(form_->Caption(), "2.03 - Korvaline System Manager");
  EXPECT_EQ(form_->drvList.Drive(), "c:");
  EXPECT_TRUE(form_->optDesign.Value());
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"alpha", "beta", "zeta.txt"}));
  // A freshly filled list has no selection (-1), and the buttons that act on a selected name stay
  // off until there is one.
  EXPECT_EQ(form_->lstDirectory.ListIndex(), -1);
  EXPECT_FALSE(form_->cmdDelete.Enabled());
  EXPECT_FALSE(form_->cmdMaterial.Enabled());
  EXPECT_FALSE(form_->cmdPrint.Enabled());

  // The index counts from 0 in the sorted list, so 1 is "beta".
  driver_.Choose(form_->lstDirectory, 1);
  EXPECT_TRUE(form_->cmdDelete.Enabled());
  EXPECT_TRUE(form_->cmdPrint.Enabled());
  EXPECT_FALSE(form_->cmdMaterial.Enabled()) << "Material... belongs to production data";

  // Changing the kind refills the list from the production folder, which drops the selection made
  // in the design list.
  driver_.Choose(form_->optProduction);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"job1"}));
  EXPECT_FALSE(form_->cmdDelete.Enabled()) << "a refill disables the buttons until a name is clicked";
  EXPECT_FALSE(form_->cmdPrint.Enabled());
  driver_.Choose(form_->lstDirectory, 0);
  EXPECT_TRUE(form_->cmdMaterial.Enabled());
  EXPECT_TRUE(form_->cmdDelete.Enabled());
  driver_.Press(form_->cmdClose);
  EXPECT_FALSE(form_->Loaded());
}

TEST_F(MainWindowTest, CloseAndTheCloseBoxWriteTheManagedDriveAlike) {
  // The tree has to exist on d: beforehand. Without it, choosing d: would raise the question about
  // making a data drive, and no answer is scripted here.
  std::filesystem::create_directories(d_ / "vendrake" / "USER" / "DESIGN");
  // The [Nest] section is there to show that writing the drive leaves the other sections and their
  // keys as they were.
  const std::string before = "[Nest]\r\nNestCheck=1\r\n[Quennet]\r\nCurrentSysManDrive=c:\r\n";
  std::string written[2];
  for (int way = 0; way < 2; ++way) {
    // Put back on both passes: otherwise the second run would start on the d: left by the first,
    // and its write could not be told from the old contents.
    WriteFileBytes(user_ / "nestuser.ini", before);
    Start();
    driver_.Choose(form_->drvList, "d:");
    EXPECT_EQ(form_->drvList.Drive(), "d:");
    if (way == 0) {
      driver_.Press(form_->cmdClose);
    } else {
      driver_.Close(*form_);
    }
    EXPECT_FALSE(form_->Loaded());
    written[way] = ReadFileBytes(user_ / "nestuser.ini");
  }
  EXPECT_EQ(written[0], "[Nest]\r\nNestCheck=1\r\n[Quennet]\r\nCurrentSysManDrive=d:\r\n");
  EXPECT_EQ(written[1], written[0]);

  // The next start manages the drive the last run ended on.
  Start();
  // The file still holds d: from the second pass, since nothing has rewritten it in between.
  EXPECT_EQ(form_->drvList.Drive(), "d:");
  EXPECT_EQ(app_.settings.CurrentSysManDrive, "d:");
  driver_.Press(form_->cmdClose);
}

TEST_F(MainWindowTest, WithoutAConfigurationFileTheTreeIsLookedForUnderVendrake) {
  std::filesystem::remove(win_ / "dedever32.ini");
  std::filesystem::create_directories(design_ / "d1");
  // A stored drive that is not there is passed over.
  WriteFileBytes(user_ / "nestuser.ini", "[Quennet]\r\nCurrentSysManDrive=x:\r\n");
  // No answer is scripted: a stored drive that does not exist falls back to the home drive, while
  // one that exists without the tree raises a question, as the next test shows.
  Start();
  EXPECT_EQ(form_->drvList.Drive(), "c:");
  EXPECT_EQ(app_.settings.RootDir, "\\vendrake");
  EXPECT_EQ(app_.settings.HomeDrive, "c:");
  // With dedever32.ini gone the settings name another file as their configuration, yet the root
  // folder and home drive still come out as \vendrake and c:.
  EXPECT_EQ(app_.settings.ConfigIniPath.filename(), "zovazer.ini");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"d1"}));
  driver_.Press(form_->cmdClose);
}

// Here d: exists but has no vendrake folder. The question comes up both when the drive is read
// from the stored settings at start-up and when it is picked in the drive list.
TEST_F(MainWindowTest, ADriveWithoutTheTreeIsOfferedAsADataDrive) {
  WriteFileBytes(user_ / "nestuser.ini", "[Quennet]\r\nCurrentSysManDrive=d:\r\n");
  std::filesystem::create_directories(design_ / "home1");
  // No: the home drive is listed instead.
  ScriptMessageBoxAnswer(kAnswerNo);
  // The box appears while the window is starting, so its answer must be queued before this call.
  Start();
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "No Nest data on d:\nWould you like to make d: a Nest data drive?");
  EXPECT_EQ(boxes[0].caption, "Korvaline System Manager");
  EXPECT_EQ(boxes[0].type, static_cast<unsigned>(kMsgYesNo | kMsgExclamation));
  EXPECT_EQ(form_->drvList.Drive(), "c:");
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"home1"}));
  EXPECT_FALSE(std::filesystem::exists(d_ / "vendrake"));

  // Yes: the root and its four folders are made; the empty kind is listed.
  ScriptMessageBoxAnswer(kAnswerYes);
  driver_.Choose(form_->drvList, "d:");
  EXPECT_EQ(form_->drvList.Drive(), "d:");
  for (const char* folder : {"vendrake", "vendrake/USER", "vendrake/USER/PROD", "vendrake/USER/DESIGN"}) {
    EXPECT_TRUE(std::filesystem::is_directory(d_ / folder)) << folder;
  }
  EXPECT_TRUE(ListedNames().empty());
  driver_.Press(form_->cmdClose);
}

// What the CreateDir dialog does with a name typed into it, on design data.
TEST_F(MainWindowTest, CreateDirAcceptsAndRefusesNames) {
  std::filesystem::create_directories(design_ / "alpha");
  Start();
  // "folder" is the name expected on disk and "listed" the one in the list: "  New Dir  " is
  // trimmed to "New Dir" on disk and shown as "new dir". The 50 and 51 letter names sit on either
  // side of the length limit. ALPHA clashes with alpha because case is ignored, and its message
  // keeps the case as typed.
  struct Case {
    std::string typed;
    std::string message;  // empty: created
    std::string folder;
    std::string listed;
  } cases[] = {
      {std::string(50, 'a'), "", std::string(50, 'a'), std::string(50, 'a')},
      {"  New Dir  ", "", "New Dir", "new dir"},
      {std::string(51, 'a'), "The directory name is invalid.", "", ""},
      {"a,b", "The directory name is invalid.", "", ""},
      {"a:b", "The directory name is invalid.", "", ""},
      {"a*b", "The directory name is invalid.", "", ""},
      {"a/b", "The directory name is invalid.", "", ""},
      {"a?b", "The directory name is invalid.", "", ""},
      {"a\tb", "The directory name is invalid.", "", ""},
      {"..", "The directory name is invalid.", "", ""},
      {"a..b", "The directory name is invalid.", "", ""},
      {"a|b", "The directory name is invalid.", "", ""},
      {"a\x7F" "b", "The directory name is invalid.", "", ""},
      {"ALPHA", "The directory ALPHA already exists", "", ""},
  };
  for (const Case& c : cases) {
    // The record of shown boxes grows through the whole test, so each case compares against the
    // count it started with.
    const size_t boxesBefore = ShownMessageBoxes().size();
    if (!c.message.empty()) ScriptMessageBoxAnswer(kAnswerOk);
    bool stayedOpen = false;
    // The script must be set before Create is pressed, because it runs while that press is being
    // handled. It can therefore capture locals by reference, and stayedOpen is ready once the
    // press returns.
    driver_.ScriptForm("CreateDir", [&](Form& f) {
      auto& dialog = static_cast<FrmCreateDir&>(f);
      EXPECT_EQ(dialog.Caption(), "Create Korvaline Directory");
      EXPECT_EQ(dialog.txtDirName.Text(), "") << "a new dialog starts empty";
      driver_.SetText(dialog.txtDirName, c.typed);
      driver_.Press(dialog.cmdOk);
      // A refused name leaves the dialog up, so it is cancelled here to let the press of Create
      // finish; an accepted one has already closed it.
      stayedOpen = dialog.Visible();
      if (stayedOpen) driver_.Press(dialog.cmdCancel);
    });
    driver_.Press(form_->cmdCreate);
    auto boxes = ShownMessageBoxes();
    if (c.message.empty()) {
      EXPECT_FALSE(stayedOpen) << c.typed;
      // A new design directory gets its GEOMETRY subfolder along with it.
      EXPECT_TRUE(std::filesystem::is_directory(design_ / c.folder / "GEOMETRY")) << c.typed;
      EXPECT_EQ(form_->lstDirectory.Text(), c.listed) << "the new name is listed lower-cased and selected";
      EXPECT_TRUE(form_->cmdDelete.Enabled());
      EXPECT_EQ(boxes.size(), boxesBefore);
    } else {
      EXPECT_TRUE(stayedOpen) << c.typed;
      ASSERT_EQ(boxes.size(), boxesBefore + 1) << c.typed;
      EXPECT_EQ(boxes.back().text, c.message);
      EXPECT_EQ(boxes.back().caption, "Korvaline System Manager");
    }
    EXPECT_FALSE(app_.NewDirCreated) << "design directories set no flag";
  }
  // Two of the typed names were created and join alpha, which was there from the start. The run of
  // a's sorts first because its second letter, a, comes before l.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{std::string(50, 'a'), "alpha", "new dir"}));
  // An empty name does nothing and leaves the dialog open.
  driver_.ScriptForm("CreateDir", [&](Form& f) {
    auto& dialog = static_cast<FrmCreateDir&>(f);
    driver_.SetText(dialog.txtDirName, "   ");
    driver_.Press(dialog.cmdOk);
    EXPECT_TRUE(dialog.Visible());
    // The blanks are trimmed in the text box itself, not just in the name that is checked.
    EXPECT_EQ(dialog.txtDirName.Text(), "");
    driver_.Press(dialog.cmdCancel);
  });
  driver_.Press(form_->cmdCreate);
  EXPECT_EQ(ListedNames().size(), 3u);
  driver_.Press(form_->cmdClose);
}

// "gone" holds nothing but the four usual production subfolders and the material list, so it can
// go entirely. "keep" also has "extra", which a delete must not take.
TEST_F(MainWindowTest, DeleteAsksTwiceAndKeepsADirectoryHoldingAFolderOfItsOwn) {
  std::filesystem::create_directories(prod_ / "keep" / "COMP");
  std::filesystem::create_directories(prod_ / "keep" / "extra");
  WriteFileBytes(prod_ / "keep" / "COMP" / "a.cmp", "a");
  WriteFileBytes(prod_ / "keep" / "MATERIAL.DAT", "m");
  for (const char* sub : {"COMP", "GROUP", "NEST", "TAPE"}) std::filesystem::create_directories(prod_ / "gone" / sub);
  WriteFileBytes(prod_ / "gone" / "TAPE" / "t.tap", "t");
  WriteFileBytes(prod_ / "gone" / "MATERIAL.DAT", "m");
  Start();
  driver_.Choose(form_->optProduction);
  ASSERT_EQ(ListedNames(), (std::vector<std::string>{"gone", "keep"}));

  // No to either question deletes nothing.
  for (int noAt = 0; noAt < 2; ++noAt) {
    driver_.Choose(form_->lstDirectory, 0);
    // On the first pass the No answers the first question; on the second a Yes gets past it and
    // the No answers the second.
    if (noAt == 1) ScriptMessageBoxAnswer(kAnswerYes);
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(form_->cmdDelete);
    EXPECT_TRUE(std::filesystem::exists(prod_ / "gone" / "TAPE" / "t.tap"));
  }
  auto boxes = ShownMessageBoxes();
  // One box from the first pass and two from the second. Index 2 is therefore the second question,
  // and index 1 the first one asked again.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the gone directory?");
  EXPECT_EQ(boxes[0].type, static_cast<unsigned>(kMsgYesNo | kMsgQuestion));
  EXPECT_EQ(boxes[2].text, "Are you REALLY sure you want to delete the gone directory?\n(This is pretty serious!)");

  ScriptMessageBoxAnswer(kAnswerYes);
  ScriptMessageBoxAnswer(kAnswerYes);
  // No new choice is needed: after the refusals "gone" is still selected and the button still
  // enabled.
  driver_.Press(form_->cmdDelete);
  EXPECT_FALSE(std::filesystem::exists(prod_ / "gone"));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"keep"}));
  EXPECT_EQ(form_->lstDirectory.ListIndex(), -1);
  EXPECT_FALSE(form_->cmdDelete.Enabled());

  // The refill after the delete cleared the selection, and index 0 is now "keep".
  driver_.Choose(form_->lstDirectory, 0);
  ScriptMessageBoxAnswer(kAnswerYes);
  ScriptMessageBoxAnswer(kAnswerYes);
  driver_.Press(form_->cmdDelete);
  // The delete is partial: the known subfolder and the material list go, while "extra" holds the
  // directory in place, so its name stays in the list.
  EXPECT_FALSE(std::filesystem::exists(prod_ / "keep" / "COMP"));
  EXPECT_FALSE(std::filesystem::exists(prod_ / "keep" / "MATERIAL.DAT"));
  EXPECT_TRUE(std::filesystem::exists(prod_ / "keep" / "extra"));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"keep"}));
  // Three boxes from the refusals and two for each of the two confirmed deletes make seven, so
  // keeping the directory added none.
  EXPECT_EQ(ShownMessageBoxes().size(), 7u) << "no message of its own";
  driver_.Press(form_->cmdClose);
}

}  // namespace
}  // namespace korv
