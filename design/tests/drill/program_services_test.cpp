// The drilling run as the design program runs it: the options dialog
// driven offscreen, the fixed job through every dialect against golden
// tapes, queue entries and auxiliary copies, the printout on a recording
// printer and on PDF, and the preview's drawing calls.
#include "design/drill/drill_program_services.h"

#include <cstdlib>
#include <functional>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/frame/window/status_window.h"
#include "common/tests/frame/window_fixture.h"
#include "design/drill/drill_factory.h"
#include "design/drill/drill_options_dialog.h"
#include "design/drill/drill_printout.h"
#include "design/drill/path_preview.h"
#include "design/drill/tape_name_dialog.h"
#include "design/tests/drill/drill_fixtures.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/win/check_box.h"

namespace korv::testing {
namespace {

constexpr const char* kNetworkFile = "c:\\nest\\system\\vodozed.ini";
// Asked before the TNC drill's tape is replaced.
constexpr const char* kTncQuestion =
    "PLATE.TAP is queued as job 00000102 for TNC.\nReplace it and remove that job from its queue?";

class DrillProgramTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    Configuration& config = ProgramConfiguration();
    config = Configuration{};
    config.configurationFile = tree.Config();
    config.system.NestRootDir = "\\nest";
    config.system.JobQueueFile = "c:\\nest\\system\\jobqueue.dat";
    config.system.JobQueueFileExists = true;
    config.system.NetworkIniFile = kNetworkFile;
    config.user.CurrentProdDrive = "c:";
    config.user.DrillPostProcess.LastPP = 1;
    config.user.DrillPostProcess.ToJobqueue = true;
    WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
  }
  void TearDown() override {
    DestroyDesign(design);
    FrameWindowTest::TearDown();
  }

  void Machines(const std::string& list, const std::string& sections = "") {
    WriteFileBytes(tree.Config(), "[DrillPostProcessors]\r\n" + list + sections);
  }
  std::string Counter() {
    return GetPrivateProfileString("DrillPP", "NextProgID", "", tree.Drive() / "nest" / "system" / "vodozed.ini");
  }
  void SetCounter(int value) {
    WriteFileBytes(tree.Drive() / "nest" / "system" / "vodozed.ini", FormatC("[DrillPP]\r\nNextProgID=%d\r\n", value));
  }

  // Runs the dialog with `driver` inside it.
  int RunDialog(const std::function<void(HWND)>& driver, DrillRunChoice* choice) {
    ScriptDialog("DRILLPPOPTIONS", driver);
    return RunDrillOptionsDialog(main, component, ProgramDrillEnvironment(nullptr), choice);
  }

  static std::string Text(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  static std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> items;
    const int count = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char buffer[256] = {};
      SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      items.emplace_back(buffer);
    }
    return items;
  }
  static void SelectMachine(HWND dialog, int index) {
    SendDlgItemMessage(dialog, kDrillMachineCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessage(dialog, WM_COMMAND, (CBN_SELCHANGE << 16) | kDrillMachineCombo,
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDrillMachineCombo)));
  }

  DrillTree tree;
  Element* component = nullptr;
};

TEST_F(DrillProgramTest, TheMachineListEndsAtTheFirstGapAndAnOutOfRangeMachineSelectsTheFirst) {
  Machines("DrillPP1=First,1\r\nDrillPP3=Third,1\r\n");
  SetCounter(124);
  ProgramConfiguration().user.DrillPostProcess.LastPP = 7;  // remembered 0 falls back to it
  DrillRunChoice choice;
  const int result = RunDialog(
      [&](HWND d) {
        EXPECT_EQ(ComboItems(d, kDrillMachineCombo), std::vector<std::string>{"First"});
        EXPECT_EQ(SendDlgItemMessage(d, kDrillMachineCombo, CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(ComboItems(d, kDrillOptimisationCombo),
                  (std::vector<std::string>{"None", "Quickest", "Quick", "Normal", "Super", "Ultimate"}));
        EXPECT_EQ(Text(d, kDrillProgIdEdit), "00000125");
        EXPECT_FALSE(IsChecked(d, kDrillToPsion));
        EXPECT_FALSE(Enabled(d, kDrillToPsion));
        EXPECT_FALSE(Enabled(d, kDrillDeviceButton));
        PressDialogButton(d, IDCANCEL);
      },
      &choice);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Counter(), "124") << "Cancel gives the reserved number back";
}

TEST_F(DrillProgramTest, NoMachineEndsTheDialogAtOnce) {
  Machines("");
  DrillRunChoice choice;
  ScriptDialog("DRILLPPOPTIONS", [](HWND) {});
  EXPECT_EQ(RunDrillOptionsDialog(main, component, ProgramDrillEnvironment(nullptr), &choice), 0);
}

TEST_F(DrillProgramTest, AReservedNumberStaysTakenWhenAcceptedAndComesBackWhenAnotherIsTyped) {
  Machines("DrillPP1=Anilam,8\r\n");
  SetCounter(124);
  DrillRunChoice choice;
  EXPECT_EQ(RunDialog([](HWND d) { PressDialogButton(d, IDOK); }, &choice), 1);
  EXPECT_EQ(choice.progID, "00000125");
  EXPECT_EQ(Counter(), "125");

  SetCounter(124);
  EXPECT_EQ(RunDialog(
                [](HWND d) {
                  SetDialogItemText(d, kDrillProgIdEdit, "200");
                  PressDialogButton(d, IDOK);
                },
                &choice),
            1);
  EXPECT_EQ(choice.progID, "00000200");
  EXPECT_EQ(Counter(), "124");
  EXPECT_EQ(ProgramConfiguration().user.DrillPostProcess.LastPP, 1);
}

// A drilling number follows the last number of the site, a cutting post's
// too: no drilling tape is given a number a nest's tape has.
TEST_F(DrillProgramTest, TheNumberProposedFollowsTheLastCuttingNumberToo) {
  Machines("DrillPP1=Anilam,8\r\n");
  const std::filesystem::path file = tree.Drive() / "nest" / "system" / "vodozed.ini";
  const std::string counters = "[PostProc]\r\nNextProgID=300\r\n[DrillPP]\r\nNextProgID=124\r\n";
  WriteFileBytes(file, counters);
  DrillRunChoice choice;
  EXPECT_EQ(RunDialog([](HWND d) { PressDialogButton(d, IDCANCEL); }, &choice), 0);
  EXPECT_EQ(ReadFileBytes(file), counters) << "Cancel gives the reserved number back";
  EXPECT_EQ(RunDialog([](HWND d) { PressDialogButton(d, IDOK); }, &choice), 1);
  EXPECT_EQ(choice.progID, "00000301");
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=301\r\n[DrillPP]\r\nNextProgID=301\r\n");
}

TEST_F(DrillProgramTest, TheTapesProgramIdIsProposedWithoutReservingAndChangingMachineProposesAgain) {
  Machines("DrillPP1=Anilam,8\r\nDrillPP2=Ficep,3\r\n");
  SetCounter(124);
  WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "-P00001234 PLATE.TAP\r\nN1\r\n");
  SetLastDrillPP(component, 0);
  DrillRunChoice choice;
  EXPECT_EQ(RunDialog(
                [&](HWND d) {
                  EXPECT_EQ(Text(d, kDrillProgIdEdit), "00001234");
                  std::filesystem::remove(tree.TapeFolder() / "PLATE.TAP");
                  SelectMachine(d, 1);
                  EXPECT_EQ(Text(d, kDrillProgIdEdit), "00000125");
                  EXPECT_EQ(Counter(), "125");
                  SelectMachine(d, 0);  // the number of the other machine comes back
                  EXPECT_EQ(Counter(), "125");
                  PressDialogButton(d, IDCANCEL);
                },
                &choice),
            0);
  EXPECT_EQ(Counter(), "124");
}

TEST_F(DrillProgramTest, AnInvalidOrQueuedProgramIdKeepsTheDialogOpen) {
  Machines("DrillPP1=Anilam,8\r\n");
  WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n[Anilam]\r\n00000042=C:\\OTHER\\TAPE.TAP, 0\r\n");
  ProgramConfiguration().user.DrillPostProcess.ToJobqueue = true;
  WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "-P1 PLATE.TAP\r\n");
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDNO);
  ScriptMessageBoxAnswer(IDYES);
  DrillRunChoice choice;
  const int result = RunDialog(
      [&](HWND d) {
        SetDialogItemText(d, kDrillProgIdEdit, "12A");
        PressDialogButton(d, IDOK);
        ASSERT_TRUE(IsWindow(d));
        SetDialogItemText(d, kDrillProgIdEdit, "42");
        PressDialogButton(d, IDOK);  // No: stays open
        ASSERT_TRUE(IsWindow(d));
        PressDialogButton(d, IDOK);  // Yes
      },
      &choice);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(choice.progID, "00000042");
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Invalid Program ID\nAnilam takes a program ID of 1 to 8 digits.");
  EXPECT_EQ(boxes[1].text, kQueuedProgIdText);
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) << "No is the default";
}

TEST_F(DrillProgramTest, OutputChecksFollowTheSettingsAndAreSaved) {
  Machines("DrillPP1=Anilam,8\r\n");
  WriteFileBytes(tree.TapeFolder() / "PLATE.TAP", "-P7 PLATE.TAP\r\n");
  UserSettings& user = ProgramConfiguration().user;
  user.DrillPostProcess.PrintOutput = true;
  user.DrillPostProcess.ToJobqueue = true;
  user.DrillPostProcess.Optimisation = 9;
  ProgramConfiguration().system.JobQueueFileExists = false;
  DrillRunChoice choice;
  RunDialog(
      [&](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, kDrillOptimisationCombo, CB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(IsChecked(d, kDrillToPrinter));
        EXPECT_TRUE(IsChecked(d, kDrillProgramOutput));
        EXPECT_FALSE(Enabled(d, kDrillProgramOutput));
        EXPECT_FALSE(IsChecked(d, kDrillToJobqueue));
        EXPECT_FALSE(Enabled(d, kDrillToJobqueue));
        PressDialogButton(d, kDrillToPrinter);
        EXPECT_TRUE(Enabled(d, kDrillProgramOutput));
        SendDlgItemMessage(d, kDrillOptimisationCombo, CB_SETCURSEL, 4, 0);
        PressDialogButton(d, IDOK);
      },
      &choice);
  EXPECT_TRUE(choice.toPrinter);
  EXPECT_TRUE(choice.programOutput);
  EXPECT_EQ(choice.level, 4);
  EXPECT_TRUE(user.DrillPostProcess.ToPrinter);
  EXPECT_TRUE(user.DrillPostProcess.PrintOutput);
  EXPECT_FALSE(user.DrillPostProcess.ToJobqueue);
  EXPECT_EQ(user.DrillPostProcess.Optimisation, 4);
}

// A new site, its user settings not yet written, opens with To Jobqueue
// ticked: its first drilling tape is queued, as a nest's is.
TEST_F(DrillProgramTest, OnANewSiteToJobqueueStartsTicked) {
  Machines("DrillPP1=Anilam,8\r\n");
  UserSettings fresh;
  fresh.CurrentProdDrive = "c:";
  ProgramConfiguration().user = fresh;
  DrillRunChoice choice;
  EXPECT_EQ(RunDialog(
                [](HWND d) {
                  EXPECT_TRUE(IsChecked(d, kDrillToJobqueue));
                  EXPECT_TRUE(Enabled(d, kDrillToJobqueue));
                  PressDialogButton(d, IDOK);
                },
                &choice),
            1);
  EXPECT_TRUE(choice.toJobqueue);
}

// A run that writes no tape gives back the number the dialog reserved for
// it, as a nest's post does, and says so: the dialog that comes back
// proposes the same number, and Cancel leaves the counter as it was.
TEST_F(DrillProgramTest, ARefusedRunGivesItsProgramNumberBack) {
  Machines("DrillPP1=Anilam,8\r\n", "[DrillPP1]\r\nToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\n");
  HoleSetParams thread = LinearRound(1, 10, 16);
  thread.hole.round.tapped = 1;
  AddDrillProfileRecord(design, component, MakeSet(design, thread, {10, 10}));
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {300, 200};
  WriteFileBytes(tree.Drive() / "nest" / "user" / "prod" / "PROD1" / "material.dat",
                 "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n");
  const auto run = [&](int answer) {
    SetCounter(124);
    std::vector<std::string> proposed;
    const auto options = [&](bool accept) {
      ScriptDialog("DRILLPPOPTIONS", [&proposed, accept](HWND d) {
        proposed.push_back(Text(d, kDrillProgIdEdit));
        PressDialogButton(d, accept ? IDOK : IDCANCEL);
      });
    };
    options(true);
    ScriptMessageBoxAnswer(answer);
    options(false);
    EXPECT_EQ(PostProcessComponentCommand(main, design, component), 0);
    EXPECT_EQ(proposed, (std::vector<std::string>{"00000125", "00000125"})) << "the number comes back";
    EXPECT_EQ(Counter(), "124");
    EXPECT_EQ(UnusedScriptEntries(), 0);
    return ShownMessageBoxes();
  };
  // A thread the Anilam drill cannot cut: the box that refuses it says so.
  const auto refused = run(IDOK);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].text.find("the machine cannot cut a thread"), std::string::npos) << refused[0].text;
  EXPECT_NE(refused[0].text.find("\nProgram number 00000125 is given back: the next tape takes it."), std::string::npos)
      << refused[0].text;
  EndUiScript();
  BeginUiScript();

  // No to drilling the other plate's depths: the status line says it.
  component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {300, 200};
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(1, 10, 8), {10, 10}));
  design.plateThickness = 20;
  const auto declined = run(IDNO);
  ASSERT_EQ(declined.size(), 1u);
  EXPECT_EQ(declined[0].type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  EXPECT_EQ(std::string(StatusState().promptText), "Program number 00000125 is given back: the next tape takes it.");
}

TEST_F(DrillProgramTest, AMachineThatCannotBeMadeProposesNothingAndAbandonsTheRun) {
  Machines("DrillPP1=Unknown,10\r\n");
  SetCounter(124);
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(1, 10, 8), {10, 10}));
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) {
    EXPECT_EQ(GetDlgItemTextBytes(d, kDrillProgIdEdit), "");
    PressDialogButton(d, IDOK);
  });
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(PostProcessComponentCommand(main, design, component), 0);
  EXPECT_EQ(Counter(), "124");
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Unsupported Post Processor type\nAbandoning Post Processing");
  EXPECT_EQ(boxes[1].text, "Post processing interrupted.");
}

// --- one component for two machines -----------------------------------------

// One component posted for the TNC drill and then for the Fagor drill: both
// name the tape by the component and FileExtension, so the second post
// would serve the TNC control Fagor blocks. It asks first, naming the TNC
// job; No, with no other name given, writes nothing and comes back to the
// dialog; a machine of its own extension writes a tape of its own beside
// the other; Yes replaces the tape and takes the TNC job off its queue.
TEST_F(DrillProgramTest, ATapeAnotherMachinesQueueNamesIsReplacedOnlyWhenTheUserSaysSo) {
  // The TNC cycles carry the feed of the 10 mm drill.
  const std::string stations = "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nFeedrate1=10,100\r\n";
  Machines("DrillPP1=TNC drill,5\r\nDrillPP2=Fagor drill,2\r\nDrillPP3=Fagor table,2\r\n",
           "[DrillPP1]\r\n" + stations + "[DrillPP2]\r\n" + stations + "[DrillPP3]\r\n" + stations +
               "FileExtension=.fag\r\nJobQName=Table\r\n");
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(2, 60, 10), {20, 50}));
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {300, 200};
  // An attempt given up comes back to the dialog, which is cancelled then.
  const auto post = [&](int machine, bool givenUp = false) {
    ScriptDialog("DRILLPPOPTIONS", [machine](HWND d) {
      SelectMachine(d, machine - 1);
      SetDialogItemText(d, kDrillProgIdEdit, "102");
      PressDialogButton(d, IDOK);
    });
    if (givenUp) ScriptDialog("DRILLPPOPTIONS", [](HWND d) { PressDialogButton(d, IDCANCEL); });
    return PostProcessComponentCommand(main, design, component);
  };
  const auto tape = [&](const char* name) { return ReadFileBytes(tree.TapeFolder() / name); };
  const auto jobOf = [&](const char* queue) {
    return GetPrivateProfileString(queue, "00000102", "", tree.QueueFile());
  };
  const std::string tapePath = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\PLATE.TAP, 0";

  ASSERT_EQ(post(1), 1);
  const std::string tncTape = tape("PLATE.TAP");
  ASSERT_NE(tncTape.find("BEGIN PGM 00000102 MM"), std::string::npos) << tncTape;
  EXPECT_EQ(jobOf("TNC"), tapePath);
  EXPECT_EQ(post(1), 1) << "the machine's own queue asks nothing of its tape";
  EXPECT_TRUE(ShownMessageBoxes().empty());

  ScriptMessageBoxAnswer(IDNO);
  ScriptDialog("COMPRENAME", [](HWND d) { PressDialogButton(d, IDCANCEL); });  // no other name
  EXPECT_EQ(post(2, true), 0);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, kTncQuestion);
  EXPECT_EQ(ShownMessageBoxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2))
      << "No is the default button";
  EXPECT_EQ(tape("PLATE.TAP"), tncTape) << "No keeps the tape";
  EXPECT_EQ(jobOf("Fagor"), "") << "and writes no job of its own";

  ASSERT_EQ(post(3), 1) << "a machine whose tapes are named apart";
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(tape("PLATE.TAP"), tncTape);
  EXPECT_NE(tape("PLATE.FAG").find("G00.90"), std::string::npos) << tape("PLATE.FAG");
  EXPECT_EQ(jobOf("Table"), "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\PLATE.FAG, 0");
  EXPECT_EQ(jobOf("TNC"), tapePath);

  ScriptMessageBoxAnswer(IDYES);
  ASSERT_EQ(post(2), 1);
  EXPECT_EQ(ShownMessageBoxes().size(), 2u);
  EXPECT_NE(tape("PLATE.TAP").find("G00.90"), std::string::npos) << "Yes replaces it";
  EXPECT_EQ(jobOf("Fagor"), tapePath);
  EXPECT_EQ(jobOf("TNC"), "") << "the TNC job goes with the tape it named";
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// To Jobqueue cleared in the options dialog keeps the tape out of the
// queue: the tape is written, the queue file stays as it was.
TEST_F(DrillProgramTest, ToJobqueueClearedWritesTheTapeWithoutAJob) {
  const std::string stations = "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nFeedrate1=10,100\r\n";
  Machines("DrillPP1=TNC drill,5\r\n", "[DrillPP1]\r\n" + stations);
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(2, 60, 10), {20, 50}));
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {300, 200};
  const std::string queue = ReadFileBytes(tree.QueueFile());
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) {
    SetDialogItemText(d, kDrillProgIdEdit, "102");
    ASSERT_TRUE(IsChecked(d, kDrillToJobqueue));
    SetChecked(d, kDrillToJobqueue, false);
    PressDialogButton(d, IDOK);
  });
  ASSERT_EQ(PostProcessComponentCommand(main, design, component), 1);
  EXPECT_NE(ReadFileBytes(tree.TapeFolder() / "PLATE.TAP").find("BEGIN PGM 00000102 MM"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(tree.QueueFile()), queue);
  EXPECT_FALSE(ProgramConfiguration().user.DrillPostProcess.ToJobqueue) << "the box is remembered as left";
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// No to the question asks for another name, offering the tape's own: a name
// the TNC queue also names is asked about again, one no tape can have is
// refused in the name dialog, and the Fagor tape then goes under the name
// typed, with its queue entry and its copy; the TNC tape stays as it was.
// Cancel in the name dialog goes back to the options dialog.
TEST_F(DrillProgramTest, NoToReplacingAQueuedTapeAsksForAnotherNameForTheTape) {
  // The TNC cycles carry the feed of the 10 mm drill.
  const std::string stations = "ToolStations=1\r\nToolStation1=1,0,2,0,0,0,0,0\r\nFeedrate1=10,100\r\n";
  Machines("DrillPP1=TNC drill,5\r\nDrillPP2=Fagor drill,2\r\n",
           "[DrillPP1]\r\n" + stations + "[DrillPP2]\r\n" + stations + "AuxFilePath=c:\\aux\r\nAuxUseProgID=0\r\n");
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(2, 60, 10), {20, 50}));
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {300, 200};
  const auto options = [](int machine) {
    ScriptDialog("DRILLPPOPTIONS", [machine](HWND d) {
      SelectMachine(d, machine - 1);
      SetDialogItemText(d, kDrillProgIdEdit, "102");
      PressDialogButton(d, IDOK);
    });
  };
  const auto name = [](const char* typed, std::string* offered = nullptr, std::string* caption = nullptr) {
    ScriptDialog("COMPRENAME", [=](HWND d) {
      if (offered != nullptr) *offered = Text(d, kTapeNameField);
      if (caption != nullptr) *caption = GetWindowTextBytes(d);
      SetDialogItemText(d, kTapeNameField, typed);
      PressDialogButton(d, IDOK);
    });
  };
  // The tape a queue's job names, read back from where the job says.
  const auto queuedTape = [&](const char* queue) {
    const std::string job = GetPrivateProfileString(queue, "00000102", "", tree.QueueFile());
    const std::string path = job.substr(0, job.find(','));
    return ReadFileBytes(tree.TapeFolder() / path.substr(path.rfind('\\') + 1));
  };
  const std::string folder = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\";

  options(1);
  ASSERT_EQ(PostProcessComponentCommand(main, design, component), 1);
  const std::string tncTape = ReadFileBytes(tree.TapeFolder() / "PLATE.TAP");
  ASSERT_NE(tncTape.find("BEGIN PGM 00000102 MM"), std::string::npos) << tncTape;

  options(2);
  ScriptMessageBoxAnswer(IDNO);
  std::string offered, caption;
  name("plate", &offered, &caption);  // PLATE.TAP again
  ScriptMessageBoxAnswer(IDNO);
  ScriptDialog("COMPRENAME", [](HWND d) {
    SetDialogItemText(d, kTapeNameField, "CON.TAP");
    PressDialogButton(d, IDOK);
    ASSERT_TRUE(IsWindow(d)) << "a refused name is asked again";
    SetDialogItemText(d, kTapeNameField, "plate2");
    PressDialogButton(d, IDOK);
  });
  ScriptMessageBoxAnswer(IDOK);
  ASSERT_EQ(PostProcessComponentCommand(main, design, component), 1);
  EXPECT_EQ(offered, "PLATE.TAP");
  EXPECT_EQ(caption, kTapeNameCaption);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, kTncQuestion);
  EXPECT_EQ(boxes[1].text, kTncQuestion) << "the name typed is asked about";
  EXPECT_EQ(boxes[2].text, "'CON.TAP' is not a valid filename\nPlease re-enter");
  EXPECT_FALSE(std::filesystem::exists(tree.TapeFolder() / "CON.TAP"));

  EXPECT_EQ(ReadFileBytes(tree.TapeFolder() / "PLATE.TAP"), tncTape) << "the TNC tape is kept byte for byte";
  EXPECT_EQ(queuedTape("TNC"), tncTape);
  EXPECT_EQ(GetPrivateProfileString("Fagor", "00000102", "", tree.QueueFile()), folder + "PLATE2.TAP, 0");
  const std::string fagorTape = queuedTape("Fagor");
  EXPECT_EQ(fagorTape.rfind("-P00000102 PLATE2.TAP\r\n", 0), 0u) << fagorTape;
  EXPECT_NE(fagorTape.find("G00.90"), std::string::npos) << fagorTape;
  EXPECT_EQ(fagorTape.find("BEGIN PGM"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(tree.Drive() / "aux" / "PLATE2.TAP"), fagorTape.substr(fagorTape.find('\n') + 1))
      << "the copy, without the header, goes by the tape's name";
  EndUiScript();
  BeginUiScript();

  // Cancel writes nothing and comes back to the options dialog. (The
  // program ID's job names PLATE2.TAP now: the dialog asks first.)
  const std::string queue = ReadFileBytes(tree.QueueFile());
  ScriptMessageBoxAnswer(IDYES);
  options(2);
  ScriptMessageBoxAnswer(IDNO);
  ScriptDialog("COMPRENAME", [](HWND d) { PressDialogButton(d, IDCANCEL); });
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) { PressDialogButton(d, IDCANCEL); });
  EXPECT_EQ(PostProcessComponentCommand(main, design, component), 0);
  ASSERT_EQ(ShownMessageBoxes().size(), 2u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, kQueuedProgIdText);
  EXPECT_EQ(ReadFileBytes(tree.TapeFolder() / "PLATE.TAP"), tncTape);
  EXPECT_EQ(ReadFileBytes(tree.TapeFolder() / "PLATE2.TAP"), fagorTape);
  EXPECT_EQ(ReadFileBytes(tree.QueueFile()), queue);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// --- the fixed job through every dialect ------------------------------------

// Round, countersunk, slot and mark-only sets spread over 1800 mm, so a
// clamp increment of 1000 makes two regions.
void BuildJob(DesignDatabase& design, Element* component) {
  AddDrillProfileRecord(design, component, MakeSet(design, LinearRound(3, 60, 10), {20, 50}));
  HoleSetParams sink = LinearRound(2, 400, 12);
  sink.hole.round.countersink = 1;
  sink.hole.round.countersinkDiameter = 20;
  sink.hole.round.countersinkDepth = 4;
  AddDrillProfileRecord(design, component, MakeSet(design, sink, {300, 150}));
  HoleSetParams slot{};
  slot.setKind = kLinearSet;
  slot.set.linear.quantity = 2;
  slot.set.linear.pitch = 100;
  slot.holeKind = kSlotHole;
  slot.hole.slot.centreDistance = 30;
  slot.hole.slot.width = 14;
  AddDrillProfileRecord(design, component, MakeSet(design, slot, {1200, 100}));
  HoleSetParams mark = LinearRound(2, 500, 6);
  mark.hole.round.markOnly = 1;
  AddDrillProfileRecord(design, component, MakeSet(design, mark, {800, 250}));
  component->cmp.lowerLeft = {0, 0};
  component->cmp.upperRight = {1800, 300};
}

std::string MachineSection(int n) {
  std::string s = FormatC("[DrillPP%d]\r\n", n);
  s += "ToolStations=3\r\nToolStation1=1,0,0,2,10,0,0,0\r\nToolStation2=2,0,2,4,99,0,0,0\r\n"
       "ToolStation3=3,0,2,4,98,0,0,0\r\n";
  // The marking drill of 22 mm takes its feed from the third row.
  s += "PlateClampIncX=1000\r\nAuxFilePath=c:\\aux\r\nFeedrate1=10,100\r\nFeedrate2=20,200\r\nFeedrate3=30,300\r\n";
  if (n == 3) s += "Spindles=2\r\nMinSpindleSep=50\r\nMaxSpindleSep=500\r\n";
  return s;
}

TEST_F(DrillProgramTest, TheFixedJobInEveryDialectMatchesItsGoldens) {
  const bool update = std::getenv("KORV_UPDATE_GOLDEN") != nullptr;
  const auto folder = TestDataPath("design/drill/job");
  if (update) {
    DesignDatabase source;
    ConstructDesign(source);
    Element* made = CreateComponent(source, "c:", "PROD1", "PLATE", "", 0);
    BuildJob(source, made);
    WriteFileBytes(folder / "PLATE.CMP", BuildComponentFileBytes(source, made));
    DestroyDesign(source);
  }
  ASSERT_EQ(ReadComponentFileBytes(design, component, ReadFileBytes(folder / "PLATE.CMP")), "");

  const char* names[] = {"Cincinnati", "Fagor", "Ficep", "FicepPrf", "Conversational", "Conversational6",
                         "PeckCycle", "Anilam", "Geka"};
  std::string list, sections;
  for (int n = 1; n <= 9; ++n) {
    list += FormatC("DrillPP%d=%s,%d\r\n", n, names[n - 1], n);
    sections += MachineSection(n);
  }
  Machines(list, sections);
  TestClock clock(LocalDateTime{2000, 1, 2, 3, 4, 5, 0});
  Element* slotMember = nullptr;
  Element* slots = nullptr;
  for (int n = 1; n <= 9; ++n) {
    SCOPED_TRACE(names[n - 1]);
    std::filesystem::remove(tree.TapeFolder() / "PLATE.TAP");
    WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
    // The dialects whose cycles only drill refuse the slots (as the DSTV
    // hole tests show): their goldens hold the rest of the job.
    const bool drillsOnly = n >= 5 && n <= 7;
    for (Element* member = component->cmp.first; member != nullptr; member = member->next) {
      if (member->kind == kComponentElemKind && member->cmpElem.role == kRoleHoleSet) {
        if (member->cmpElem.target != nullptr && member->cmpElem.target->set.params.holeKind == kSlotHole) {
          slotMember = member;
          slots = member->cmpElem.target;
        }
      }
    }
    ASSERT_NE(slotMember, nullptr);
    slotMember->cmpElem.target = drillsOnly ? nullptr : slots;
    ScriptDialog("DRILLPPOPTIONS", [n](HWND d) {
      SelectMachine(d, n - 1);
      SetDialogItemText(d, kDrillProgIdEdit, "1234");
      SendDlgItemMessage(d, kDrillOptimisationCombo, CB_SETCURSEL, 3, 0);
      PressDialogButton(d, IDOK);
    });
    // A failed attempt would come back to the dialog: it is cancelled then.
    ScriptDialog("DRILLPPOPTIONS", [](HWND d) { PressDialogButton(d, IDCANCEL); });
    const int result = PostProcessComponentCommand(main, design, component);
    std::string shown;
    for (const ShownMessageBox& box : ShownMessageBoxes()) shown += box.text + "\n";
    ASSERT_EQ(result, 1) << shown;
    EndUiScript();
    BeginUiScript();
    EXPECT_EQ(GetLastDrillPP(component), n);
    const std::string tape = ReadFileBytes(tree.TapeFolder() / "PLATE.TAP");
    const std::string aux = ReadFileBytes(tree.Drive() / "aux" / "00001234.TAP");
    const std::string queue = ReadFileBytes(tree.QueueFile());
    const std::string base = names[n - 1];
    if (update) {
      WriteFileBytes(folder / (base + ".tap"), tape);
      WriteFileBytes(folder / (base + ".aux"), aux);
      WriteFileBytes(folder / (base + ".queue"), queue);
    }
    EXPECT_EQ(tape, ReadFileBytes(folder / (base + ".tap")));
    EXPECT_EQ(aux, ReadFileBytes(folder / (base + ".aux")));
    EXPECT_EQ(queue, ReadFileBytes(folder / (base + ".queue")));
  }
  if (slotMember != nullptr) slotMember->cmpElem.target = slots;
}

}  // namespace
}  // namespace korv::testing
