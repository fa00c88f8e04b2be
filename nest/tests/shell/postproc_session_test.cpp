// Nest/Post Process through the running program: the machine chosen in
// Select Post Processor (or silently), the options dialog with its program
// number and looping check, the verify dialog's steps, the tape written in
// the machine's dialect, and the interrupted runs that leave no tape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/draw/draw_state.h"
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/post_dialogs.h"
#include "nest/shell/nest_shell.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/dialects/tape_oracle.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"
#include "platform/process/process.h"
#include "platform/testing/heap_in_use.h"
#include "platform/testing/pdf_pages.h"
#include "platform/text/c_locale.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

class PostprocSessionTest : public NestProgramTest {
 protected:
  // The configuration's machines and their sections in place of the
  // demo's.
  void Machines(const std::string& entries, const std::string& sections = "") {
    const std::string ini = ReadFileBytes(install_.windowsDir() / "dedever32.ini");
    std::string kept;
    bool skipping = false;
    for (std::size_t at = 0; at < ini.size();) {
      std::size_t end = ini.find('\n', at);
      end = end == std::string::npos ? ini.size() : end + 1;
      const std::string line = ini.substr(at, end - at);
      if (!line.empty() && line[0] == '[') skipping = line.rfind("[PostProc", 0) == 0;
      if (!skipping) kept += line;
      at = end;
    }
    WriteFileBytes(install_.windowsDir() / "dedever32.ini",
                   kept + "\r\n[PostProcessors]\r\n" + entries + sections);
  }
  // A 3000 x 1500 nest in memory with two plates with a hole, 200 apart.
  Element* PlateNest(const char* programId = "4711") {
    DesignDatabase& document = CurrentDocument();
    Element* header = MakeEmptyTestNest(document, "run.nst");
    header->nest.size[2] = 10;
    Element* part = SquareWithHole(document, "part.cmp");
    Place(document, part, {500, 500});
    Place(document, part, {700, 500});
    SetNestProgramId(header, programId);
    return header;
  }
  fs::path TapeFile(const std::string& name = "RUN.TAP") const {
    return install_.prodFolder("job1") / "tape" / name;
  }
  std::string Tape(const std::string& name = "RUN.TAP") const {
    return fs::exists(TapeFile(name)) ? ReadFileBytes(TapeFile(name)) : std::string();
  }
  // The tape read back through the tape viewer's reader of the machine's
  // dialect onto the nest it cuts, the tool starting where the run chose.
  static void ExpectTapeCutsTheNest(const std::string& tape, Element* header, int kind, int cutMode,
                                    double clampIncrement = 0, bool looping = false) {
    ASSERT_TRUE(OracleReads(tape, kind, cutMode, clampIncrement));
    const std::optional<Point> start = StartOrigin(header, ProgramConfiguration().user.PostProcess.Start);
    ASSERT_TRUE(start.has_value());
    ExpectTapeCutsNest(tape, kind, cutMode, NestCutsOf(header, clampIncrement, *start, looping));
  }
  std::string Queue() const { return ReadFileBytes(install_.driveC() / "nest" / "system" / "jobqueue.dat"); }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessageBox& box : ShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
  static void AcceptOptions(bool verify) {
    ScriptDialog("PPOPTIONS", [verify](HWND dialog) {
      CheckDlgButton(dialog, 174, BST_UNCHECKED);
      CheckDlgButton(dialog, 178, verify ? BST_CHECKED : BST_UNCHECKED);
      PressDialogButton(dialog, IDOK);
    });
  }
  // The verify dialog, counted in `opened` each time it opens: the user
  // steps twice, then lets the run go on (No Verify).
  static void StepTwiceThenLetGo(int& opened) {
    ScriptDialog("VERIFYPP", [&opened](HWND dialog) {
      ++opened;
      PostMessage(dialog, WM_COMMAND, 266, 0);
      PostMessage(dialog, WM_COMMAND, 266, 0);
      PostMessage(dialog, WM_COMMAND, 272, 0);
    });
  }
  static void ChooseInSelect(int index) {
    ScriptDialog("SELECTPP", [index](HWND dialog) {
      SendDlgItemMessage(dialog, 153, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      PressDialogButton(dialog, IDOK);
    });
  }
};

TEST_F(PostprocSessionTest, SeveralMachinesAreChosenInTheDialogAndTheRunIsVerifiedStepByStep) {
  Machines("PostProc1=Burny table,1\r\nPostProc2=NUM gantry,6,1\r\n",
           "[PostProc2]\r\nStartCode=%\r\nEndCode=M30\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  ChooseInSelect(1);
  AcceptOptions(true);
  int steps = 0;
  StepTwiceThenLetGo(steps);
  Command(1400);
  EXPECT_EQ(steps, 1);
  const std::string tape = Tape();
  ASSERT_FALSE(tape.empty()) << (ShownMessageBoxes().empty() ? "" : ShownMessageBoxes()[0].text);
  EXPECT_NE(tape.find("G92X"), std::string::npos) << tape;
  EXPECT_NE(tape.find("M30\r\n"), std::string::npos) << tape;
  ExpectTapeCutsTheNest(tape, header, kNum1060Kind, 1);
  EXPECT_EQ(ProgramConfiguration().user.PostProcess.LastPP, 1);
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
  EXPECT_EQ(CurrentNestCommand(), 0) << "back to Select";
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// While the options and the verification are shown, enslaved parts are
// drawn with the one-pixel profile pen; the pen is back once the run ends,
// however it ends.
TEST_F(PostprocSessionTest, TheOptionsAndTheVerificationShowWithTheOnePixelProfilePen) {
  Machines("PostProc1=Burny table,1\r\n", "");
  ASSERT_TRUE(Start());
  PlateNest();
  std::vector<bool> shownWith;
  ScriptDialog("PPOPTIONS", [&shownWith](HWND dialog) {
    shownWith.push_back(Drawing().altProfilePen);
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("VERIFYPP", [&shownWith](HWND dialog) {
    shownWith.push_back(Drawing().altProfilePen);
    PostMessage(dialog, WM_COMMAND, 272, 0);
  });
  Command(1400);
  EXPECT_FALSE(Tape().empty());
  EXPECT_EQ(shownWith, (std::vector<bool>{true, true}));
  EXPECT_FALSE(Drawing().altProfilePen);

  ScriptDialog("PPOPTIONS", [&shownWith](HWND dialog) {
    shownWith.push_back(Drawing().altProfilePen);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1400);
  EXPECT_EQ(shownWith.size(), 3u);
  EXPECT_TRUE(shownWith.back());
  EXPECT_FALSE(Drawing().altProfilePen);
}

TEST_F(PostprocSessionTest, OneMachineNeedsNoChoiceAndCancellingTheSelectionWritesNothing) {
  Machines("PostProc1=Burny table,1\r\n");
  ProgramConfiguration().user.PostProcess.LastPP = 3;
  ASSERT_TRUE(Start());
  PlateNest();
  ProgramConfiguration().user.PostProcess.LastPP = 3;
  ScriptDialog("SELECTPP", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  AcceptOptions(false);
  Command(1400);
  EXPECT_EQ(UnusedScriptEntries(), 1) << "no Select Post Processor dialog";
  EXPECT_EQ(ProgramConfiguration().user.PostProcess.LastPP, 0);
  EXPECT_FALSE(Tape().empty());
}

TEST_F(PostprocSessionTest, SelectionCancelledOrDoubleClicked) {
  Machines("PostProc1=Burny table,1\r\nPostProc2=NUM gantry,6,2\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  ScriptDialog("SELECTPP", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  Command(1400);
  EXPECT_TRUE(Tape().empty());
  EXPECT_TRUE(BoxTexts().empty());

  ScriptDialog("SELECTPP", [](HWND dialog) {
    SendDlgItemMessage(dialog, 153, LB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(153, LBN_DBLCLK), 0);
  });
  AcceptOptions(false);
  Command(1400);
  EXPECT_NE(Tape().find("G91"), std::string::npos) << "incremental NUM tape: " << Tape();
  ExpectTapeCutsTheNest(Tape(), header, kNum1060Kind, 2);
  EXPECT_EQ(ProgramConfiguration().user.PostProcess.LastPP, 1);
}

// The kind after the last dialect's, which no class serves.
TEST_F(PostprocSessionTest, AnUnsupportedKindInterruptsTheRun) {
  Machines("PostProc1=Router," + std::to_string(Dialects().size() + 1) + "\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  Command(1400);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Unsupported Post Processor type\nAbandoning Post Processing",
                                                  "Post processing interrupted."}));
  EXPECT_TRUE(Tape().empty());
}

TEST_F(PostprocSessionTest, CancelInTheVerifyDialogLeavesNoTapeCopyOrQueueEntry) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nAuxFilePath=c:\\nest\\user\\prod\\upload\\tape\\\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  const std::string queueBefore = Queue();
  const auto copies = [this] {
    return std::distance(fs::directory_iterator(install_.prodFolder("upload") / "tape"), fs::directory_iterator());
  };
  const auto copiesBefore = copies();
  AcceptOptions(true);
  ScriptDialog("VERIFYPP", [](HWND dialog) {
    PostMessage(dialog, WM_COMMAND, 266, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  ScriptMessageBoxAnswer(IDOK);
  Command(1400);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Post processing interrupted."}));
  EXPECT_TRUE(Tape().empty());
  EXPECT_EQ(copies(), copiesBefore) << "no auxiliary copy";
  EXPECT_EQ(Queue(), queueBefore);
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
  EXPECT_TRUE(NestProgram().postProcessingFailed);
}

// A nest posted to its machine's queue again and again, each run verified
// two steps and then let go, as a shift posts its plates: whatever the
// run's dialogs and their controls held goes with them each time, so the
// program's heap stays where it was.
TEST_F(PostprocSessionTest, PostedAgainAndAgainTheHeapStaysWhereItWas) {
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  int verified = 0;
  int posts = 0;
  // The test's own records and the allocator's bookkeeping; far less than
  // the pictures of one dialog's controls.
  constexpr double kKeptPerPost = 2048;
  const HeapGrowth growth = HeapGrowthPerOperation(10, 100, kKeptPerPost, [&] {
    AcceptOptions(true);
    StepTwiceThenLetGo(verified);
    Command(1400);
    Pump();
    ++posts;
  });
  EXPECT_EQ(verified, posts) << "each post was verified";
  EXPECT_FALSE(Tape().empty());
  EXPECT_NE(Queue().find("4711="), std::string::npos) << Queue();
  EXPECT_LT(growth.perOperation, kKeptPerPost) << growth.Describe();
}

TEST_F(PostprocSessionTest, TheOptionsDialogChecksItsFieldsAndGivesBackAReservedNumber) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nProgIDLen=8\r\nProgIDNumeric=1\r\nProgIDPad=1\r\n");
  WriteFileBytes(install_.driveC() / "nest" / "system" / "vodozed.ini", "[PostProc]\r\nNextProgID=57\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest("");
  std::string shownId;
  ScriptDialog("PPOPTIONS", [&shownId](HWND dialog) {
    shownId = GetDlgItemTextBytes(dialog, 119);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1400);
  EXPECT_EQ(shownId, "00000058") << "the next number, padded";
  EXPECT_NE(ReadFileBytes(install_.driveC() / "nest" / "system" / "vodozed.ini").find("NextProgID=57"),
            std::string::npos)
      << "given back on Cancel";
  EXPECT_TRUE(Tape().empty());

  // An empty tape name, names no file can hold, then a numeric id too
  // long, then accepted.
  for (int box = 0; box < 5; ++box) ScriptMessageBoxAnswer(IDOK);
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    SetDialogItemText(dialog, 140, "");
    PressDialogButton(dialog, IDOK);
    for (const char* name : {"PL:2*", "..\\cut", "con"}) {
      SetDialogItemText(dialog, 140, name);
      PressDialogButton(dialog, IDOK);
    }
    SetDialogItemText(dialog, 140, "cut7");
    SetDialogItemText(dialog, 119, "123456789012");
    PressDialogButton(dialog, IDOK);
    SetDialogItemText(dialog, 119, "4321");
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"You must select a file for Post Processor output",
                                                  "'PL:2*' is not a valid filename\nPlease re-enter",
                                                  "'..\\cut' is not a valid filename\nPlease re-enter",
                                                  "'con' is not a valid filename\nPlease re-enter",
                                                  "Invalid Program ID\nBurny table takes a program ID of 1 to 8 digits."}));
  EXPECT_EQ(std::string(NestProgramId(header)), "00004321");
  EXPECT_FALSE(Tape("CUT7.TAP").empty()) << "the tape takes the name typed";
  EXPECT_TRUE(CurrentDocument().modified != 0);
  const auto counter = [this] { return ReadFileBytes(install_.driveC() / "nest" / "system" / "vodozed.ini"); };
  EXPECT_NE(counter().find("NextProgID=57"), std::string::npos) << "queued under another id: given back";

  // Without the job queue the reserved number stays taken.
  SetNestProgramId(header, "");
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, 242, BST_UNCHECKED);
    SetDialogItemText(dialog, 119, "99");
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_NE(counter().find("NextProgID=58"), std::string::npos) << counter();
  EXPECT_EQ(std::string(NestProgramId(header)), "00000099");
}

// A word-address machine whose entry gives no cut mode stops at the first
// move: the box names the setting, its section and its file, and the
// program number reserved for the tape is given back, so the next run,
// once the entry has its cut mode, takes the same number.
TEST_F(PostprocSessionTest, AnUnknownCutModeNamesItsSettingAndGivesTheNumberBack) {
  Machines("PostProc1=Farley cell,2\r\n");
  const fs::path counterFile = install_.driveC() / "nest" / "system" / "vodozed.ini";
  WriteFileBytes(counterFile, "[PostProc]\r\nNextProgID=57\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest("");
  std::vector<std::string> shownIds;
  const auto accept = [&shownIds] {
    ScriptDialog("PPOPTIONS", [&shownIds](HWND dialog) {
      shownIds.push_back(GetDlgItemTextBytes(dialog, 119));
      CheckDlgButton(dialog, 174, BST_UNCHECKED);
      CheckDlgButton(dialog, 178, BST_UNCHECKED);
      PressDialogButton(dialog, IDOK);
    });
  };
  accept();
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  Command(1400);
  const std::string config = (install_.windowsDir() / "dedever32.ini").string();
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{
                "Unknown Cut Mode 0: the cut mode is the third field of setting PostProc1 in section "
                "[PostProcessors] of " + config + ", which reads \"PostProc1=Farley cell,2\". It is 1 (absolute) "
                "or 2 (incremental), as in PostProc1=Farley cell,2,1.\nAbandoning Post Processing",
                "Post processing interrupted.\nProgram number 58 is given back: the next tape takes it."}));
  EXPECT_TRUE(Tape().empty());
  EXPECT_NE(ReadFileBytes(counterFile).find("NextProgID=57"), std::string::npos) << ReadFileBytes(counterFile);
  EXPECT_EQ(std::string(NestProgramId(header)), "") << "the nest no longer carries it";

  Machines("PostProc1=Farley cell,2,1\r\n");
  accept();
  Command(1400);
  EXPECT_EQ(shownIds, (std::vector<std::string>{"58", "58"}));
  EXPECT_FALSE(Tape().empty()) << (BoxTexts().size() > 2 ? BoxTexts()[2] : "");
  EXPECT_NE(ReadFileBytes(counterFile).find("NextProgID=58"), std::string::npos) << ReadFileBytes(counterFile);
  EXPECT_EQ(std::string(NestProgramId(header)), "58");
}

// A nest's number follows the last number of the site, a drilling post's
// too: no nest's tape is given a number a drilling tape has.
TEST_F(PostprocSessionTest, TheNumberProposedFollowsTheLastDrillingNumberToo) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nProgIDLen=8\r\nProgIDNumeric=1\r\nProgIDPad=1\r\n");
  const std::filesystem::path file = install_.driveC() / "nest" / "system" / "vodozed.ini";
  const std::string counters = "[PostProc]\r\nNextProgID=57\r\n[DrillPP]\r\nNextProgID=900\r\n";
  WriteFileBytes(file, counters);
  ASSERT_TRUE(Start());
  PlateNest("");
  std::string shownId;
  ScriptDialog("PPOPTIONS", [&shownId](HWND dialog) {
    shownId = GetDlgItemTextBytes(dialog, 119);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1400);
  EXPECT_EQ(shownId, "00000901");
  EXPECT_EQ(ReadFileBytes(file), counters) << "given back on Cancel";
}

// The tape's name goes through the name rule: a device's name, a blank
// first or last, a dot first or last are refused with the
// dialog's message, and no tape is written under them. (The field takes no
// more than 50 characters.)
TEST_F(PostprocSessionTest, TapeNamesTheNameRuleRefusesAreNotWritten) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nProgIDLen=8\r\nProgIDNumeric=1\r\nProgIDPad=1\r\n");
  ASSERT_TRUE(Start());
  PlateNest("4711");
  const auto tapes = [this] {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(TapeFile().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> expectedTapes = tapes();
  const std::vector<std::string> refused = {"con.des", "AUX.des", "CON.NST", "lpt1", "cut7.", "cut7 ", " cut7",
                                            "COM0",    "lpt0.tap", "COM\xB9", "Lpt\xB2.x", "com\xC2\xB3",
                                            "CONIN$",  "conout$.t", ".cut7"};
  std::vector<std::string> messages;
  for (const std::string& name : refused) {
    ScriptMessageBoxAnswer(IDOK);
    messages.push_back("'" + name + "' is not a valid filename\nPlease re-enter");
  }
  ScriptDialog("PPOPTIONS", [&refused](HWND dialog) {
    CheckDlgButton(dialog, kToPrinterCheck, BST_UNCHECKED);
    CheckDlgButton(dialog, kVerifyCheck, BST_UNCHECKED);
    CheckDlgButton(dialog, kToFileCheck, BST_CHECKED);
    for (const std::string& name : refused) {
      SetDialogItemText(dialog, kTapeNameEdit, name);
      PressDialogButton(dialog, IDOK);
    }
    SetDialogItemText(dialog, kTapeNameEdit, "cut7");
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_EQ(BoxTexts(), messages);
  expectedTapes.push_back("CUT7.TAP");
  std::sort(expectedTapes.begin(), expectedTapes.end());
  EXPECT_EQ(tapes(), expectedTapes);
}

// A nest keeps the program ID its last post gave it. Posted again for a
// machine that takes fewer digits, the ID is refused with that machine's
// rule, and one that fits is taken.
TEST_F(PostprocSessionTest, AnIdKeptFromAnotherMachineIsRefusedWithTheRuleOfTheOneChosen) {
  Machines("PostProc1=Burny,1\r\nPostProc2=NUM1060,6,1\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest("3");
  ChooseInSelect(0);
  AcceptOptions(false);
  Command(1400);
  ASSERT_EQ(std::string(NestProgramId(header)), "00000003") << "Burny pads to 8 digits";
  ASSERT_TRUE(BoxTexts().empty());

  // Both machines name the tape RUN.TAP: replacing it is asked once the
  // options are sound.
  ChooseInSelect(1);
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDYES);
  std::string refusedId;
  ScriptDialog("PPOPTIONS", [&refusedId](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    refusedId = GetDlgItemTextBytes(dialog, 119);
    PressDialogButton(dialog, IDOK);
    SetDialogItemText(dialog, 119, "0004");
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_EQ(refusedId, "00000003");
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Invalid Program ID\nNUM1060 takes a program ID of 1 to 4 digits.",
                                      "RUN.TAP is queued as job 00000003 for Burny.\n"
                                      "Replace it and remove that job from its queue?"}));
  EXPECT_EQ(std::string(NestProgramId(header)), "0004");
  EXPECT_FALSE(Tape().empty());
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(PostprocSessionTest, TheLoopingCheckAsksToNormaliseThePitch) {
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  Element* last = LastCuttableEntity(header);
  last->nestElem.position.y = 520;
  // Cancel keeps the options open with Looping unchecked; No goes on
  // without looping.
  std::vector<std::string> pitches;
  ScriptDialog("LOOPCHECK", [&pitches](HWND dialog) {
    pitches.push_back(GetDlgItemTextBytes(dialog, 180) + " " + GetDlgItemTextBytes(dialog, 181));
    PressDialogButton(dialog, IDCANCEL);
  });
  ScriptDialog("LOOPCHECK", [](HWND dialog) { PressDialogButton(dialog, 7); });
  bool uncheckedAfterCancel = false;
  ScriptDialog("PPOPTIONS", [&uncheckedAfterCancel](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, 201, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
    uncheckedAfterCancel = IsDlgButtonChecked(dialog, 201) == BST_UNCHECKED && IsWindow(dialog);
    CheckDlgButton(dialog, 201, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_EQ(pitches, (std::vector<std::string>{"200.000mm 20.000mm"}));
  EXPECT_TRUE(uncheckedAfterCancel);
  EXPECT_EQ(header->nest.looping, 0);
  EXPECT_FALSE(Tape().empty());

  // Yes lines the last part up with the first: the smaller pitch goes.
  ScriptDialog("LOOPCHECK", [](HWND dialog) { PressDialogButton(dialog, IDOK); });
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, 201, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_EQ(last->nestElem.position.y, 500);
  EXPECT_EQ(header->nest.looping, 1);
}

TEST_F(PostprocSessionTest, AStartMarkerLeavesOnlyTheUserStartAndAQueuedIdIsQuestioned) {
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  // The first run queues RUN.TAP under 4711.
  AcceptOptions(false);
  Command(1400);
  ASSERT_FALSE(Tape().empty());
  ASSERT_NE(Queue().find("4711"), std::string::npos) << Queue();

  CreateStartMarkerElement(CurrentDocument(), {100, 100}, 10);
  struct Radio {
    bool leftEnabled, rightEnabled, userEnabled, userChecked;
  } radio{};
  ScriptMessageBoxAnswer(IDNO);
  ScriptDialog("PPOPTIONS", [&radio](HWND dialog) {
    radio = {IsWindowEnabled(GetDlgItem(dialog, 198)), IsWindowEnabled(GetDlgItem(dialog, 199)),
             IsWindowEnabled(GetDlgItem(dialog, 200)), IsDlgButtonChecked(dialog, 200) == BST_CHECKED};
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    // Another tape under the queued id: the question, No keeps the dialog.
    SetDialogItemText(dialog, 140, "other");
    PressDialogButton(dialog, IDOK);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1400);
  EXPECT_FALSE(radio.leftEnabled);
  EXPECT_FALSE(radio.rightEnabled);
  EXPECT_TRUE(radio.userEnabled);
  EXPECT_TRUE(radio.userChecked);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "Another tape on the Job Queue is using this Program ID\nDo you want to overwrite the Job "
                            "Queue entry?"}));
  EXPECT_EQ(ShownMessageBoxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2))
      << "Yes takes the number from the other tape's job: No is the default";
  EXPECT_TRUE(Tape("OTHER.TAP").empty());
  EXPECT_EQ(ProgramConfiguration().user.PostProcess.Start, 199) << "the user start is never kept";
  (void)header;
}

// A nest posted for one machine and then for another names the same tape:
// the second post asks, once its tape is made, before writing over the tape
// the first machine's queue names; No writes nothing and opens the options
// again with the tape's name selected, and the name typed over it gives
// each queue a tape of its own machine. Another nest of the same machine
// under that name is asked for as well, and Cancel then ends the run.
TEST_F(PostprocSessionTest, ATapeAnotherQueuedJobNamesIsAskedForAndMayBeNamedAnew) {
  Machines("PostProc1=Burny table,1\r\nPostProc2=NUM gantry,6,1\r\n",
           "[PostProc1]\r\nJobQName=Plasma\r\n[PostProc2]\r\nJobQName=Gantry\r\nStartCode=%\r\nEndCode=M30\r\n"
           "ProgIDLen=8\r\nProgIDPad=1\r\nProgIDNumeric=1\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  ChooseInSelect(0);
  AcceptOptions(false);
  Command(1400);
  const std::string burnyTape = Tape();
  ASSERT_FALSE(burnyTape.empty());
  ExpectTapeCutsTheNest(burnyTape, header, kBurnyKind, 0);
  const std::string queued = Queue();
  ASSERT_NE(queued.find("[Plasma]\r\n00004711=c:\\nest\\USER\\PROD\\job1\\TAPE\\RUN.TAP, 0,"), std::string::npos) << queued;

  // The name offered again, and whether all of it was selected.
  const auto typeOver = [](const char* typed, std::string* offered, bool* selected) {
    ScriptDialog("PPOPTIONS", [=](HWND dialog) {
      *offered = GetDlgItemTextBytes(dialog, kTapeNameEdit);
      std::uint32_t from = 0, to = 0;
      SendDlgItemMessage(dialog, kTapeNameEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                         reinterpret_cast<LPARAM>(&to));
      *selected = from == 0 && to == offered->size();
      if (typed == nullptr) {
        PressDialogButton(dialog, IDCANCEL);
        return;
      }
      SetDialogItemText(dialog, kTapeNameEdit, typed);
      PressDialogButton(dialog, IDOK);
    });
  };
  const std::string question = "RUN.TAP is queued as job 00004711 for Plasma.\nReplace it and remove that job from its queue?";
  ChooseInSelect(1);
  ScriptMessageBoxAnswer(IDNO);
  AcceptOptions(false);
  std::string offered;
  bool selected = false;
  typeOver("run2", &offered, &selected);
  Command(1400);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{question});
  EXPECT_EQ(offered, "RUN");
  EXPECT_TRUE(selected);
  EXPECT_EQ(Tape(), burnyTape);
  EXPECT_NE(Tape("RUN2.TAP").find("M30\r\n"), std::string::npos) << Tape("RUN2.TAP");
  ExpectTapeCutsTheNest(Tape("RUN2.TAP"), header, kNum1060Kind, 1);
  EXPECT_NE(Queue().find("[Gantry]\r\n00004711=c:\\nest\\USER\\PROD\\job1\\TAPE\\RUN2.TAP, 0,"), std::string::npos) << Queue();
  EXPECT_NE(Queue().find("[Plasma]\r\n00004711=c:\\nest\\USER\\PROD\\job1\\TAPE\\RUN.TAP, 0,"), std::string::npos);

  // Another nest for the same machine under RUN.TAP: asked too; Cancel in
  // the options opened again writes nothing.
  SetNestProgramId(header, "4712");
  const std::string before = Queue();
  ChooseInSelect(0);
  ScriptMessageBoxAnswer(IDNO);
  AcceptOptions(false);
  typeOver(nullptr, &offered, &selected);
  Command(1400);
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], question);
  EXPECT_EQ(offered, "RUN");
  EXPECT_EQ(Tape(), burnyTape);
  EXPECT_EQ(Queue(), before);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// Paper belongs to a tape that was written: a run whose tape is not
// written (No to replacing a tape another job names, then Cancel) prints
// nothing, and the same run that writes its tape prints it.
TEST_F(PostprocSessionTest, ARunPrintsOnlyWhenItsTapeIsWritten) {
  Machines("PostProc1=Burny table,1\r\nPostProc2=NUM gantry,6,1\r\n",
           "[PostProc1]\r\nJobQName=Plasma\r\n[PostProc2]\r\nJobQName=Gantry\r\nStartCode=%\r\nEndCode=M30\r\n"
           "ProgIDLen=8\r\nProgIDPad=1\r\nProgIDNumeric=1\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  ChooseInSelect(0);
  AcceptOptions(false);
  Command(1400);
  const std::string burnyTape = Tape();
  ASSERT_FALSE(burnyTape.empty());

  const fs::path pdf = install_.driveC() / "run.pdf";
  const auto printed = [&](int answer) {
    fs::remove(pdf);
    ChooseInSelect(1);
    ScriptPrintDialog(true, 0, pdf.string());
    ScriptDialog("PPOPTIONS", [](HWND dialog) {
      CheckDlgButton(dialog, 178, BST_UNCHECKED);
      CheckDlgButton(dialog, kToPrinterCheck, BST_CHECKED);
      PressDialogButton(dialog, IDOK);
    });
    ScriptMessageBoxAnswer(answer);
    if (answer == IDNO) ScriptDialog("PPOPTIONS", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
    Command(1400);
    EXPECT_EQ(UnusedScriptEntries(), 0);
    EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
    return fs::exists(pdf);
  };
  EXPECT_FALSE(printed(IDNO)) << "no tape, no paper";
  EXPECT_EQ(Tape(), burnyTape);
  EXPECT_TRUE(printed(IDYES));
  EXPECT_NE(Tape(), burnyTape);
}

TEST_F(PostprocSessionTest, OnThePrinterNoVerifyDialogOpens) {
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  const fs::path pdf = install_.driveC() / "run.pdf";
  ScriptPrintDialog(true, 0, pdf.string());
  ScriptDialog("VERIFYPP", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  bool verifyEnabled = true;
  ScriptDialog("PPOPTIONS", [&verifyEnabled](HWND dialog) {
    CheckDlgButton(dialog, 178, BST_CHECKED);
    PressDialogButton(dialog, 174);  // To Printer on: Verify Output goes grey
    verifyEnabled = IsWindowEnabled(GetDlgItem(dialog, 178));
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_FALSE(verifyEnabled);
  EXPECT_EQ(UnusedScriptEntries(), 1) << "the verify dialog never opened";
  EXPECT_FALSE(Tape().empty());
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
}

// With the analysis on, the printout is the report first and the cutting
// path on a page of its own under the nest's heading, both on the page set
// up in the print dialog and inside its printable area; a bold print widens
// the pens only while it prints, and the window takes input again.
TEST_F(PostprocSessionTest, TheAnalysisComesFirstAndTheCuttingPathOnItsOwnPage) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  ProgramConfiguration().user.BoldPrinting = 1;
  const int thick = UiResources().thickWidth;
  const int thin = UiResources().thinWidth;
  const fs::path pdf = install_.driveC() / "run.pdf";
  const DEVMODE page = SetUpPage(DMPAPER_A4, DMORIENT_LANDSCAPE, {10, 20, 10, 10});
  ScriptPrintDialog(true, 0, pdf.string(), page);
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, kToPrinterCheck, BST_CHECKED);
    CheckDlgButton(dialog, kAnalysisCheck, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  EXPECT_FALSE(Tape().empty());
  EXPECT_EQ(UiResources().thickWidth, thick);
  EXPECT_EQ(UiResources().thinWidth, thin);
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));

  ASSERT_TRUE(fs::exists(pdf));
  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  std::string packed[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(pages[i].width, pages[i].height) << "landscape";
    for (char ch : PageText(pages[i])) {
      if (ch != ' ' && ch != '\n') packed[i] += ch;
    }
    for (const PdfWord& w : WordsOutside(pages[i], page.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area";
    }
  }
  EXPECT_NE(packed[0].find("KORVALINECUTTINGANALYSIS"), std::string::npos) << packed[0];
  EXPECT_EQ(packed[0].find("KORVALINECUTTINGPATH"), std::string::npos) << packed[0];
  EXPECT_NE(packed[1].find("KORVALINECUTTINGPATH"), std::string::npos) << packed[1];
  EXPECT_NE(packed[1].find("ProgramID:00004711-NestFile:c:job1\\run.nst"), std::string::npos) << packed[1];
}

// A printout whose file cannot be written is said so once the run is
// over; the tape is written all the same.
TEST_F(PostprocSessionTest, APrintoutThatCannotBeWrittenIsSaidAtTheEndOfTheRun) {
  Machines("PostProc1=Burny table,1\r\n");
  ASSERT_TRUE(Start());
  PlateNest();
  const fs::path pdf = install_.driveC() / "no-such-folder" / "run.pdf";
  ScriptPrintDialog(true, 0, pdf.string());
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, kToPrinterCheck, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  ScriptMessageBoxAnswer(IDOK);
  Command(1400);
  EXPECT_FALSE(Tape().empty());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The file " + pdf.string() +
                                                  " could not be written.\nChoose a printer or a PDF file in the "
                                                  "print dialog and print again."}));
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
}

// A saved nest with a chain of three parts, a stop marker, a group cut
// along its own path and a marking text marked first, on the Burny table.
TEST_F(PostprocSessionTest, ASavedNestWithChainsMarkersGroupsAndMarkingIsCut) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nNoTapeHeader=1\r\n");
  ASSERT_TRUE(Start());
  DesignDatabase& document = CurrentDocument();
  Element* header = CreateNestHeader(document);
  header->drive = "c:";
  header->directory = "job1";
  header->name = "road.nst";
  header->nest.size[0] = 3000;
  header->nest.size[1] = 1500;
  SetNestProgramId(header, "77");
  BuildPlateOutline(document);
  Element* part = SquareWithHole(document, "part.cmp");
  Element* a = Place(document, part, {500, 500});
  CreateInterCutMove(document, 690, 525, 1);
  Element* b = Place(document, part, {700, 500});
  CreateInterCutMove(document, 890, 525, 1);
  Place(document, part, {900, 500});
  a->nestElem.chain = 1;
  b->nestElem.chain = 1;
  CreateInterCutMove(document, 1200, 200, 0);
  CreateStopMarkerElement(document, {1200, 200}, 10);
  Element* group = CreateGroupDefinition(document, "c:", "job1", "pair.grp", "", 0);
  Element* member = AllocateElement(document, kNestElemKind);
  member->nestElem.definition = part;
  member->nestElem.mirror = 1;
  AppendGroupMember(group, member);
  Element* seg = CreateGroupPathSegment(document, group);
  seg->groupPath.segmentType = 2;
  seg->groupPath.start = {-10, 25};
  seg->groupPath.end = {0, 25};
  seg->groupPath.flag1 = 1;
  CreateInterCutMove(document, 1490, 825, 0);
  Place(document, group, {1500, 800});
  Element* text = AllocateElement(document, kTextKind);
  text->text = "!AB";
  text->textData.position = {2000, 1000};
  text->textData.height = 10;
  AppendToContainer(document, text);
  header->nest.markPlateFirst = 1;
  document.modified = 1;
  Command(1150);  // File/Save
  ASSERT_TRUE(fs::exists(install_.prodFolder("job1") / "nest" / "ROAD.NST"));

  AcceptOptions(false);
  // The plate has no thickness: the process table warns as it loads the
  // process values.
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  Command(1400);
  const std::string tape = Tape("ROAD.TAP");
  ASSERT_FALSE(tape.empty()) << (ShownMessageBoxes().empty() ? "" : ShownMessageBoxes()[0].text);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < tape.size();) {
    const std::size_t end = tape.find("\r\n", at);
    lines.push_back(tape.substr(at, end - at));
    at = end + 2;
  }
  auto first = [&lines](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  EXPECT_EQ(lines.front(), "P00000077") << tape;
  EXPECT_EQ(lines.back(), "99");
  EXPECT_LT(first("225+6"), first("7")) << "the text is marked before anything is cut";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0"), 1) << "one stop";
  // Pierces: four holes, the chain's outlines in one cut, the group's path.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "7"), 6) << tape;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "7"), std::count(lines.begin(), lines.end(), "8"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "97"), 0);
  // From hole to hole, and along the chain's feed moves from one outline
  // straight to the next outline's pierce, never back over a part.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "+1900+0"), 4) << tape;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "-600+0"), 0) << tape;
  ExpectTapeCutsTheNest(tape, header, kBurnyKind, 0);
}

TEST_F(PostprocSessionTest, ALoopingTapeAndAReclampingTable) {
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nNoTapeHeader=1\r\n");
  ASSERT_TRUE(Start());
  Element* header = PlateNest();
  const auto lines = [this] {
    const std::string tape = Tape();
    std::vector<std::string> out;
    for (std::size_t at = 0; at < tape.size();) {
      const std::size_t end = tape.find("\r\n", at);
      out.push_back(tape.substr(at, end - at));
      at = end + 2;
    }
    return out;
  };
  // The two plates stand 200 apart at the same height: no question.
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, 201, BST_CHECKED);
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  std::vector<std::string> looped = lines();
  ASSERT_GE(looped.size(), 3u);
  EXPECT_EQ(std::count(looped.begin(), looped.end(), "97"), 1) << Tape();
  EXPECT_EQ(looped[looped.size() - 2], "98") << "the loop ends the program, no home move: " << Tape();
  EXPECT_EQ(header->nest.looping, 1);
  ExpectTapeCutsTheNest(Tape(), header, kBurnyKind, 0, 0, true);

  // A table that holds 1000 mm of plate at a time walks the nest three
  // times, stopping for each new clamp position.
  Machines("PostProc1=Burny table,1\r\n", "[PostProc1]\r\nNoTapeHeader=1\r\nPlateClampIncX=1000\r\n");
  Stop();
  ASSERT_TRUE(Start());
  header = PlateNest();
  ScriptDialog("PPOPTIONS", [](HWND dialog) {
    CheckDlgButton(dialog, 174, BST_UNCHECKED);
    CheckDlgButton(dialog, 178, BST_UNCHECKED);
    CheckDlgButton(dialog, 201, BST_UNCHECKED);
    PressDialogButton(dialog, IDOK);
  });
  Command(1400);
  const std::vector<std::string> clamped = lines();
  EXPECT_EQ(std::count(clamped.begin(), clamped.end(), "0"), 2) << Tape();
  EXPECT_EQ(clamped.back(), "99");
  ExpectTapeCutsTheNest(Tape(), header, kBurnyKind, 0, 1000);
}

}  // namespace
}  // namespace korv::testing
