// The job entry editor as the manager's Add and Edit show it: the checks of
// OK with their messages and focus, padding and the overwrite question,
// Browse through a scripted open dialog, the lists refilled only when
// stale, and the AVL look-up through the tape directory library.
#include <gtest/gtest.h>

#include "jobqueue/editor/edit_form.h"
#include "jobqueue/tests/manager/manager_fixture.h"
#include "platform/profile/profile.h"
#include "platform/testing/write_fault_sweep.h"
#include "tapedir/avl_key_file.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

constexpr const char* kSettings =
    "[JobQueue]\r\nCurrentDrive=c:\r\nFreeBrowse=True\r\nAVLEnabled=True\r\n"
    "[QueueNames]\r\nBurny=1\r\nLaser=1\r\n"
    "[Burny]\r\nProgIDNumeric=1\r\nProgIDLen=8\r\nProgIDPad=1\r\nProgIDPadChar=48\r\n"
    "[Laser]\r\nProgIDLen=8\r\n";

// A check of OK that fails: the fields typed, the message, and the field
// that then has the focus.
struct Refusal {
  const char* name;
  const char* directory;
  const char* tape;
  const char* message;
  int focus;  // 0 job name, 1 directory, 2 tape
};

class EditorTest : public testing::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    Settings(kSettings);
    Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n"
          "00000042=c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 0,261201080000\r\n"
          "00000050=c:\\vendrake\\user\\prod\\job7\\tape\\t2.tap, 0,261201080000\r\n");
    WriteFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t1.tap", "%\r\n");
    Start();
  }
  FrmEdit& editor() { return app_.Editor(); }
  // Opens the editor through Add and runs `steps` in it.
  void Add(const std::function<void(FrmEdit&)>& steps) {
    driver_.ScriptForm("frmEdit", [&](Form&) { steps(editor()); });
    driver_.Press(form_->cmdAdd);
  }
  void Edit(const std::string& job, const std::function<void(FrmEdit&)>& steps) {
    driver_.Choose(form_->lstJobs, LineOf(job));
    driver_.ScriptForm("frmEdit", [&](Form&) { steps(editor()); });
    driver_.Press(form_->cmdEdit);
  }
  std::string LastMessage() {
    auto boxes = ShownMessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }
  void ExpectNoFailures() {
    for (const std::string& f : driver_.Failures()) ADD_FAILURE() << f;
  }
  // Each refusal leaves the editor open with its message, the focus on its
  // field and the name and tape as typed (a valid name padded).
  void ExpectEachRefused(FrmEdit& e, const std::vector<Refusal>& refusals) {
    Control* fields[] = {&e.txtJobName, &e.cmbDirectory, &e.cmbTapeFile};
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(std::string(r.message) + ": " + r.name + " " + r.directory + " " + r.tape);
      driver_.SetText(e.txtJobName, r.name);
      driver_.SetText(e.cmbDirectory, r.directory);
      driver_.SetText(e.cmbTapeFile, r.tape);
      ScriptMessageBoxAnswer(kAnswerOk);
      const size_t boxesBefore = ShownMessageBoxes().size();
      driver_.Press(e.cmdOK);
      ASSERT_EQ(ShownMessageBoxes().size(), boxesBefore + 1) << "no message for a refused entry";
      EXPECT_EQ(LastMessage(), r.message);
      EXPECT_EQ(ShownMessageBoxes().back().caption, "Orvane Job Queue Manager");
      EXPECT_EQ(ShownMessageBoxes().back().type, static_cast<unsigned>(kMsgOkOnly | kMsgExclamation));
      EXPECT_TRUE(e.Visible());
      EXPECT_TRUE(fields[r.focus]->HasFocus());
      EXPECT_EQ(e.cmbTapeFile.Text(), r.tape);
    }
  }
};

TEST_F(EditorTest, OkChecksEachFieldAndKeepsTheFormOpenOnItsField) {
  Add([&](FrmEdit& e) {
    ExpectEachRefused(e, {
                             {"", "job7", "t1.tap", "No Job Name Stated", 0},
                             {"4A", "job7", "t1.tap", "Invalid Job Name", 0},
                             {"123456789", "job7", "t1.tap", "Invalid Job Name", 0},
                             {"43", "", "t1.tap", "Missing directory name", 1},
                             {"43", "nosuch", "t1.tap", "Invalid directory name", 1},
                             {"43", "job7", "", "Missing tape file name", 2},
                         });
    // A valid name was padded before the later checks failed.
    EXPECT_EQ(e.txtJobName.Text(), "00000043");

    // Job 42 is queued already: No keeps the form, Yes replaces the job.
    driver_.SetText(e.txtJobName, "42");
    driver_.SetText(e.cmbTapeFile, "new.tap");
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdOK);
    EXPECT_EQ(LastMessage(), "00000042 Already Exists - Overwrite?");
    EXPECT_TRUE(e.Visible());
    EXPECT_TRUE(e.txtJobName.HasFocus());
    ScriptMessageBoxAnswer(kAnswerYes);
    driver_.Press(e.cmdOK);
    EXPECT_FALSE(e.Visible());
  });
  EXPECT_NE(QueueText().find("00000042=c:\\vendrake\\user\\prod\\job7\\tape\\new.tap, 0,"), std::string::npos)
      << QueueText();
  ExpectNoFailures();
}

// A name the job queue file cannot hold is refused by the editor itself,
// which stays open with everything typed and the focus on the field, and
// nothing is written.
TEST_F(EditorTest, ANameTheQueueFileCannotHoldKeepsTheEditorOpenOnItsField) {
  std::filesystem::create_directories(c_ / "vendrake" / "user" / "prod" / "job,7" / "tape");
  const std::string before = QueueText();
  // Laser's job names may hold any character.
  driver_.Choose(form_->lstQueues, 1);
  Add([&](FrmEdit& e) {
    ExpectEachRefused(e, {
                             {"[B]", "job7", "t1.tap", "Invalid Job Name", 0},
                             {"X=Y", "job7", "t1.tap", "Invalid Job Name", 0},
                             {";J", "job7", "t1.tap", "Invalid Job Name", 0},
                             {" J", "job7", "t1.tap", "Invalid Job Name", 0},
                             {"J\xA0K", "job7", "t1.tap", "Invalid Job Name", 0},
                             {"J1", "job7", "x,y.tap", "Invalid tape file name or tape not found", 2},
                             {"J1", "job7", "..\\t1.tap", "Invalid tape file name or tape not found", 2},
                             {"J1", "job,7", "t1.tap", "Invalid directory name", 1},
                         });
    EXPECT_EQ(e.txtJobName.Text(), "J1");
    driver_.Press(e.cmdCancel);
  });
  EXPECT_EQ(QueueText(), before);
  ExpectNoFailures();
}

// A tape name no file can have is refused, not queued under a name the
// machine asking for it would not find: a device's name, a blank first or
// last, a dot first or last, even when a file of that very name is there.
// A name the job's line cannot hold is refused as too long, in the editor, with
// everything typed kept.
TEST_F(EditorTest, TapeNamesNoFileCanHaveAreRefusedAndLongOnesAsTooLong) {
  const std::filesystem::path tapes = c_ / "vendrake" / "user" / "prod" / "job7" / "tape";
  for (const char* name :
       {" t1.tap", "t1.tap.", "t1.tap ", "COM0.tap", "lpt\xB9.tap", "CONIN$.tap", ".t1.tap"}) {
    WriteFileBytes(tapes / name, "%\r\n");
  }
  const std::string before = QueueText();
  const std::string longest(255, 'a');
  const std::string tooLong(256, 'a');
  // The longest name whose line "<path>, 0,<stamp>" holds 255 bytes.
  const std::string folder = "c:\\vendrake\\user\\prod\\job7\\tape\\";
  const std::string fits(255 - folder.size() - std::string(", 0,").size() - std::string("261201080000").size(), 'b');
  const std::string oneMore = fits + "b";
  Add([&](FrmEdit& e) {
    ExpectEachRefused(e, {
                             {"43", "job7", "con.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "AUX.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "lpt1", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", " t1.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "t1.tap.", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "t1.tap ", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "COM0.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "lpt\xB9.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "LPT\xC2\xB2", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", "CONIN$.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", ".t1.tap", "Invalid tape file name or tape not found", 2},
                             {"43", "job7", longest.c_str(), "Tape file name too long", 2},
                             {"43", "job7", tooLong.c_str(), "Tape file name too long", 2},
                             {"43", "job7", oneMore.c_str(), "Tape file name too long", 2},
                         });
    EXPECT_EQ(QueueText(), before);
    driver_.SetText(e.cmbTapeFile, fits);
    driver_.Press(e.cmdOK);
    EXPECT_FALSE(e.Visible());
  });
  EXPECT_NE(QueueText().find("00000043=" + folder + fits + ", 0,"), std::string::npos) << QueueText();
  ExpectNoFailures();
}

TEST_F(EditorTest, TheOverwriteQuestionComesOnlyForANewOrChangedName) {
  size_t boxes = ShownMessageBoxes().size();
  Edit("00000042", [&](FrmEdit& e) {
    EXPECT_EQ(e.txtJobName.Text(), "00000042");
    driver_.Press(e.cmdOK);
  });
  EXPECT_EQ(ShownMessageBoxes().size(), boxes);
  Edit("00000042", [&](FrmEdit& e) {
    driver_.SetText(e.txtJobName, "50");
    ScriptMessageBoxAnswer(kAnswerNo);
    driver_.Press(e.cmdOK);
    EXPECT_EQ(LastMessage(), "00000050 Already Exists - Overwrite?");
    driver_.Press(e.cmdCancel);
  });
  EXPECT_GE(LineOf("00000042"), 0);

  // Laser pads nothing.
  driver_.Choose(form_->lstQueues, 1);
  Add([&](FrmEdit& e) {
    driver_.SetText(e.txtJobName, "42");
    driver_.SetText(e.cmbDirectory, "job7");
    driver_.SetText(e.cmbTapeFile, "t1.tap");
    driver_.Press(e.cmdOK);
  });
  EXPECT_GE(LineOf("42"), 0);
  ExpectNoFailures();
}

TEST_F(EditorTest, OnlyTheSendCaptionNeedsAnExistingTape) {
  for (const char* caption : {"Send", "Receive"}) {
    SCOPED_TRACE(caption);
    Add([&](FrmEdit& e) {
      e.cmdOK.SetCaption(caption);
      driver_.SetText(e.txtJobName, "60");
      driver_.SetText(e.cmbDirectory, "job7");
      driver_.SetText(e.cmbTapeFile, "absent.tap");
      if (std::string(caption) == "Send") {
        ScriptMessageBoxAnswer(kAnswerOk);
        driver_.Press(e.cmdOK);
        EXPECT_EQ(LastMessage(), "Invalid tape file name or tape not found");
        EXPECT_TRUE(e.cmbTapeFile.HasFocus());
        driver_.Press(e.cmdCancel);
      } else {
        driver_.Press(e.cmdOK);
        EXPECT_FALSE(e.Visible());
        EXPECT_EQ(e.TapePath(), "c:\\vendrake\\user\\prod\\job7\\tape\\absent.tap");
      }
    });
  }
  editor().cmdOK.SetCaption("OK");
  ExpectNoFailures();
}

TEST_F(EditorTest, BrowseTakesFolderAndFileAndRemembersTheFolder) {
  std::filesystem::create_directories(c_ / "free");
  WriteFileBytes(c_ / "free" / "t5.tap", "%\r\n");
  WriteFileBytes(c_ / "t0.tap", "%\r\n");
  WriteFileBytes(c_ / "up.udl", "%\r\n");
  Add([&](FrmEdit& e) {
    EXPECT_FALSE(e.cmdBrowse.Enabled());
    driver_.Choose(e.OptFree);
    EXPECT_TRUE(e.cmdBrowse.Enabled());

    // Without an extra filter the second pair is the uploaded tapes.
    ScriptFileDialog(true, "c:\\up.udl");
    driver_.Press(e.cmdBrowse);
    ShownFileDialog shown = ShownFileDialogs().back();
    EXPECT_EQ(shown.title, "Browse");
    EXPECT_EQ(shown.filter, "Tape Files(*.tap)|*.tap|Uploaded Tapes(*.udl)|*.udl|All Files(*.*)|*.*|");
    EXPECT_EQ(shown.filterIndex, 2u);
    EXPECT_EQ(e.cmbDirectory.Text(), "\\");
    EXPECT_EQ(e.cmbTapeFile.Text(), "up.udl");
    EXPECT_NE(SettingsText().find("DefaultPath=c:\\\r\n"), std::string::npos) << SettingsText();

    // An extra pair goes first, so the second is the tape files; the
    // dialog opens where the last choice was made.
    WritePrivateProfileString("Browser", "Filter", "Nest Tapes(*.nc)|*.nc", win_ / "jobqueue.ini");
    WritePrivateProfileString("Browser", "DefaultPath", "c:\\free", win_ / "jobqueue.ini");
    ScriptFileDialog(true, "c:\\free\\t5.tap");
    driver_.Press(e.cmdBrowse);
    shown = ShownFileDialogs().back();
    EXPECT_EQ(shown.filter.substr(0, 37), "Nest Tapes(*.nc)|*.nc|Tape Files(*.ta");
    EXPECT_EQ(shown.filterIndex, 2u);
    EXPECT_NE(shown.initialDir.find("free"), std::string::npos) << shown.initialDir;
    EXPECT_EQ(e.cmbDirectory.Text(), "\\free");
    EXPECT_EQ(e.cmbTapeFile.Text(), "t5.tap");

    // Cancelled: nothing changes.
    ScriptFileDialog(false, "");
    driver_.Press(e.cmdBrowse);
    EXPECT_EQ(e.cmbTapeFile.Text(), "t5.tap");

    // The root folder keeps its backslash and the path has one.
    ScriptFileDialog(true, "c:\\t0.tap");
    driver_.Press(e.cmdBrowse);
    driver_.SetText(e.txtJobName, "44");
    driver_.Press(e.cmdOK);
    EXPECT_EQ(e.TapePath(), "c:\\t0.tap");
  });
  EXPECT_NE(QueueText().find("00000044=c:\\t0.tap, 0,"), std::string::npos) << QueueText();
  ExpectNoFailures();
}

TEST_F(EditorTest, ListsAreFilledAgainOnlyWhenStale) {
  Add([&](FrmEdit& e) {
    driver_.DropDown(e.cmbDirectory);
    const int directories = e.cmbDirectory.ListCount();
    EXPECT_EQ(directories, 2);  // job7, job8 (filled by Add)
    std::filesystem::create_directories(c_ / "vendrake" / "user" / "prod" / "JOB9");
    driver_.DropDown(e.cmbDirectory);
    EXPECT_EQ(e.cmbDirectory.ListCount(), directories);
    // A change of type asks for a new list.
    driver_.Choose(e.OptFree);
    driver_.Choose(e.optNormal);
    driver_.DropDown(e.cmbDirectory);
    ASSERT_EQ(e.cmbDirectory.ListCount(), directories + 1);
    EXPECT_EQ(e.cmbDirectory.List(2), "job9");

    driver_.Choose(e.cmbDirectory, 0);  // job7
    driver_.DropDown(e.cmbTapeFile);
    const int tapes = e.cmbTapeFile.ListCount();
    EXPECT_EQ(tapes, 1);
    WriteFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "t9.tap", "%\r\n");
    driver_.DropDown(e.cmbTapeFile);
    EXPECT_EQ(e.cmbTapeFile.ListCount(), tapes);
    // Choosing a directory asks for a new tape list.
    driver_.Choose(e.cmbDirectory, 0);
    driver_.DropDown(e.cmbTapeFile);
    EXPECT_EQ(e.cmbTapeFile.ListCount(), tapes + 1);
    driver_.Press(e.cmdCancel);
  });
  ExpectNoFailures();
}

// An AVL key file of the older data tree, written by the key file engine.
void MakeKeyFile(const std::filesystem::path& path, const std::vector<std::pair<std::string, int>>& names) {
  std::filesystem::create_directories(path.parent_path());
  AvlKeyEngine engine;
  AvlKeyRequest r;
  AvlKeyBuffers b;
  b.PathBuffer = path.string();
  b.TypeBuffer = "U";
  r.Op = kAvlCreate;
  r.ValueWord = 14;
  r.RecordWord = 1;
  engine.Run(r, b);
  r = AvlKeyRequest{};
  r.Op = kAvlOpen;
  engine.Run(r, b);
  for (const auto& [name, number] : names) {
    r = AvlKeyRequest{};
    r.Op = kAvlInsert;
    r.LengthWord = number;
    b.DataBuffer = name;
    engine.Run(r, b);
  }
  r = AvlKeyRequest{};
  r.Op = kAvlClose;
  engine.Run(r, b);
}

TEST_F(EditorTest, AnAvlNameIsLookedUpInTheTapeDirectoryLibrary) {
  MakeKeyFile(c_ / "nest" / "user" / "OLD" / "tape" / "avlkey.tap", {{"BRACKET", 17}, {"PLATE", 3}});
  Add([&](FrmEdit& e) {
    EXPECT_TRUE(e.optAVL.Enabled());
    driver_.Choose(e.optAVL);
    driver_.SetText(e.txtJobName, "45");
    driver_.SetText(e.cmbDirectory, "OLD");
    // An unknown name: the library's box, and the form stays on the tape.
    driver_.SetText(e.cmbTapeFile, "NOPE");
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(e.cmdOK);
    EXPECT_EQ(ShownMessageBoxes().back().caption, "AVL Convert");
    EXPECT_TRUE(e.Visible());
    EXPECT_TRUE(e.cmbTapeFile.HasFocus());
    driver_.SetText(e.cmbTapeFile, "BRACKET");
    driver_.Press(e.cmdOK);
    EXPECT_EQ(e.lblAVLFile.Caption(), "f17.tap");
    EXPECT_EQ(e.TapePath(), "c:\\nest\\user\\OLD\\tape\\f17.tap");
  });
  EXPECT_NE(QueueText().find("00000045=c:\\nest\\user\\OLD\\tape\\f17.tap, 0,261213093015,BRACKET"),
            std::string::npos)
      << QueueText();
  ExpectNoFailures();
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// Auto proposes the site's next number in the form the queue's machine
// asks for it, and OK queues the job under that number: padded to eight
// digits for the Burny queue, as it stands for the Laser queue.
TEST_F(EditorTest, AutoProposesTheNumberInTheQueuesForm) {
  const std::filesystem::path counter = c_ / "vendrake" / "SYSTEM" / "VODOZED.INI";
  struct Case {
    const char* queue;
    const char* number;
  } cases[] = {{"Burny", "00000008"}, {"Laser", "8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    std::filesystem::create_directories(counter.parent_path());
    WriteFileBytes(counter, "[PostProc]\r\nNextProgID=7\r\n");
    app_.store->currentQueue = c.queue;
    Add([&](FrmEdit& e) {
      driver_.Press(e.cmdAutoAssign);
      EXPECT_EQ(e.txtJobName.Text(), c.number);
      driver_.SetText(e.cmbDirectory, "job7");
      driver_.SetText(e.cmbTapeFile, "t1.tap");
      driver_.Press(e.cmdOK);
      EXPECT_FALSE(e.Visible());
    });
    EXPECT_NE(QueueText().find(std::string("\r\n") + c.number + "=c:\\vendrake\\user\\prod\\job7\\tape\\t1.tap, 0,"),
              std::string::npos)
        << QueueText();
    EXPECT_NE(testing::ReadFileBytes(counter).find("NextProgID=8"), std::string::npos);
  }
  ExpectNoFailures();
}

// The counter file or the job queue file put in place before the drive
// reported an error (the close of its temporary file, its folder's flush):
// Add with Auto queues the job once under its number, the counter moves on
// once, the box says the file was written and what the drive reported, and
// the list shows the job; the next Auto proposes the next number.
TEST_F(EditorTest, AddWithAutoThatTheDriveDidNotConfirmQueuesTheJobOnce) {
  const std::filesystem::path counter = c_ / "vendrake" / "SYSTEM" / "VODOZED.INI";
  std::filesystem::create_directories(counter.parent_path());
  const std::string queued = QueueText();
  app_.store->currentQueue = "Burny";
  auto add = [&](const char* tape) {
    Add([&](FrmEdit& e) {
      driver_.Press(e.cmdAutoAssign);
      driver_.SetText(e.cmbDirectory, "job7");
      driver_.SetText(e.cmbTapeFile, tape);
      driver_.Press(e.cmdOK);
    });
  };
  size_t boxes = 0;
  bool undisturbed = true;  // the first run, which shows no box
  const int runs = testing::ForEachFailureAfterRename(
      [&] {
        WriteFileBytes(counter, "[PostProc]\r\nNextProgID=7\r\n");
        Queue(queued);
        driver_.Press(form_->cmdUpdate);
        boxes = ShownMessageBoxes().size();
      },
      [&] {
        if (!undisturbed) ScriptMessageBoxAnswer(kAnswerOk);
        undisturbed = false;
        add("t1.tap");
      },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        const std::string text = QueueText();
        size_t jobs = 0;
        for (size_t at = text.find("\r\n00000008="); at != std::string::npos; at = text.find("\r\n00000008=", at + 1)) {
          ++jobs;
        }
        EXPECT_EQ(jobs, 1u) << text;
        const std::string numbers = testing::ReadFileBytes(counter);
        EXPECT_NE(numbers.find("NextProgID=8"), std::string::npos) << numbers;
        EXPECT_EQ(numbers.find("NextProgID=9"), std::string::npos) << numbers;
        EXPECT_GE(LineOf("00000008"), 0);
        ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
        EXPECT_EQ(LastMessage().rfind("Job 00000008 Stored - The Drive Reported an Error\n", 0), 0u) << LastMessage();
        EXPECT_NE(LastMessage().find(" was written, but the drive reported an error after it: "), std::string::npos)
            << LastMessage();
        std::string proposed;
        Add([&](FrmEdit& e) {
          driver_.Press(e.cmdAutoAssign);
          proposed = e.txtJobName.Text();
          driver_.Press(e.cmdCancel);
        });
        EXPECT_EQ(proposed, "00000009");
      });
  EXPECT_EQ(runs, 8) << "the counter's and the queue file's close and folder flush";
  ExpectNoFailures();
}

}  // namespace
}  // namespace korv
