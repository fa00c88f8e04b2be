// The form programs worked from the keyboard alone, as a person without a
// mouse works them: a button pressed with Alt and its underlined letter,
// Tab from field to field, Enter for the focused or the default button, Esc
// for the cancel button, text typed into the field that has the focus.
// Nothing is pressed to help a program along and nothing is clicked.
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/testing/pseudo_terminal.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

class FormKeyboardTest : public DesktopTest {
 protected:
  // Presses `chord` and waits for the window titled `title` to come up
  // with the keys.
  TopWindow WindowByKey(const std::string& chord, const std::string& title, bool prefix = false) {
    input().Key(chord);
    TopWindow window = WaitForWindow(title, prefix);
    if (window.id != 0 && !WaitForActive(window.title)) {
      ADD_FAILURE() << "\"" << window.title << "\" did not get the keys\n" << Diagnose();
    }
    return window;
  }
  // Presses `chord` and waits until the window titled `title` has gone and
  // the window titled `back` has the keys again.
  bool ClosedByKey(const std::string& chord, const std::string& title, const std::string& back, bool prefix = false) {
    input().Key(chord);
    if (!WaitForWindowGone(title, prefix)) {
      ADD_FAILURE() << chord << " did not close \"" << title << "\"\n" << Diagnose();
      return false;
    }
    if (!WaitForActive(back)) {
      ADD_FAILURE() << "\"" << back << "\" did not get the keys back\n" << Diagnose();
      return false;
    }
    return true;
  }
  // As above, for a main window whose title changes while the test runs
  // (the DNC server's shows the time): the window itself must get the keys
  // back, whatever it is called by then.
  bool ClosedByKey(const std::string& chord, const std::string& title, const TopWindow& back) {
    input().Key(chord);
    if (!WaitForWindowGone(title)) {
      ADD_FAILURE() << chord << " did not close \"" << title << "\"\n" << Diagnose();
      return false;
    }
    if (!WaitForKeysIn(back)) {
      ADD_FAILURE() << "the window first titled \"" << back.title << "\" did not get the keys back\n" << Diagnose();
      return false;
    }
    return true;
  }
  void Tabs(int count, bool backwards = false) {
    for (int i = 0; i < count; ++i) input().Key(backwards ? "shift+Tab" : "Tab");
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Append(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
  }
  // Puts `added` after the first `after` in the file.
  static void InsertAfter(const fs::path& file, const std::string& after, const std::string& added) {
    std::string text = Read(file);
    std::size_t at = text.find(after);
    ASSERT_NE(at, std::string::npos) << after << " not in " << file;
    text.insert(at + after.size(), added);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
};

// --- The job queue manager ---------------------------------------------

constexpr const char* kQueueMain = "Job Queue Manager - ";
constexpr const char* kAddJob = "Add Job Queue Entry";
constexpr const char* kEditJob = "Edit Job Queue Entry";
constexpr const char* kDeleteJobs = "Delete";
// Where the form puts its job list.
constexpr Twips kJobList{120, 900, 4300, 3600};

class JobQueueKeysTest : public FormKeyboardTest {
 protected:
  fs::path QueueFile() const { return fs::path(DriveC()) / "nest" / "system" / "jobqueue.dat"; }
  // The job's line in the queue file, from its name to the end of the line.
  std::string JobLine(const std::string& job) const {
    std::string text = Read(QueueFile());
    std::size_t at = text.find("\n" + job + "=");
    if (at == std::string::npos) return {};
    std::size_t end = text.find('\r', at + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  // The section the job's line is in.
  std::string SectionOf(const std::string& job) const {
    std::string text = Read(QueueFile());
    std::size_t at = text.find("\n" + job + "=");
    if (at == std::string::npos) return {};
    std::size_t open = text.rfind('[', at);
    std::size_t close = text.find(']', open);
    return open == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
  }
};

// Alt+A opens the entry editor with the focus in the job name; Esc leaves
// it without a job. A second Alt+A, the name, Tab to the transmissions and
// on to the directory and the tape, and Enter: the default button saves
// the job in the queue. The job list then has the keys, on the job added:
// the arrow key picks the job before it, Alt+D asks to delete it, and Esc
// keeps it.
TEST_F(JobQueueKeysTest, AJobIsAddedWithAltATabAndEnter) {
  TopWindow main = StartWithKeys("ibrant", kQueueMain);
  ASSERT_NE(main.id, 0u);
  TopWindow add = WindowByKey("alt+a", kAddJob);
  ASSERT_NE(add.id, 0u);
  ExpectDialogFrame(add);
  input().Type("77");
  ASSERT_TRUE(ClosedByKey("Escape", kAddJob, main.title));
  EXPECT_EQ(JobLine("77"), "") << "Esc saved a job";

  ASSERT_NE(WindowByKey("alt+a", kAddJob).id, 0u);
  input().Type("42");
  // The Auto button, the transmissions, the drive, the directory type,
  // then the directory and the tape.
  Tabs(2);
  input().Type("3");
  Tabs(3);
  input().Type("job1");
  Tabs(1);
  input().Type("NEW.TAP");
  ASSERT_TRUE(ClosedByKey("Return", kAddJob, main.title));
  // The Burny queue's numbers are eight digits, zero-padded.
  EXPECT_TRUE(WaitFor([&] {
    return JobLine("00000042").rfind("00000042=c:\\nest\\user\\prod\\job1\\tape\\NEW.TAP, 3,", 0) == 0;
  })) << "the queue file holds: " << Read(QueueFile());

  input().Key("Up");
  ASSERT_NE(WindowByKey("alt+d", kDeleteJobs).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kDeleteJobs, main.title));
  EXPECT_NE(JobLine("00000002"), "") << "Esc deleted the job";
  EXPECT_NE(JobLine("00000042"), "");
}

// Four Burny jobs and a TNC queue beside them. Tab to the job list and the
// arrow key on its first job; Alt+E opens the editor and Esc closes it.
// After each dialog the job list has the keys on the job it was about: the
// arrow key picks the next job, Alt+D asks to delete it and Alt+Y does; the
// arrow key from the job that took its place picks the one after, which
// Alt+D and Alt+Y delete; the first job's number typed picks it, and Alt+D
// and Alt+Y delete it. Each time the Burny job meant goes and the TNC queue
// keeps its job.
TEST_F(JobQueueKeysTest, AfterEachDialogTheKeysStayWithTheJobList) {
  InsertAfter(fs::path(WindowsDir()) / "jobqueue.ini", "Burny=1", "\r\nTNC=1");
  const std::string tape = "=c:\\nest\\USER\\PROD\\job1\\TAPE\\HANGERS.TAP, 0, 261213115906";
  InsertAfter(QueueFile(), "261213115906",
              "\r\n00000003" + tape + "\r\n00000004" + tape + "\r\n00000007" + tape);
  Append(QueueFile(), "\r\n[TNC]\r\n00000005" + tape + "\r\n");
  TopWindow main = StartWithKeys("ibrant", kQueueMain);
  ASSERT_NE(main.id, 0u);
  Tabs(1);
  input().Key("Down");
  ASSERT_NE(WindowByKey("alt+e", kEditJob).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kEditJob, main.title));
  auto deleteByKeys = [&](const std::string& job) {
    ASSERT_NE(WindowByKey("alt+d", kDeleteJobs).id, 0u);
    ASSERT_TRUE(ClosedByKey("alt+y", kDeleteJobs, main.title));
    EXPECT_TRUE(WaitFor([&] { return JobLine(job).empty(); })) << job << " was not deleted: " << Read(QueueFile());
  };
  input().Key("Down");
  deleteByKeys("00000003");
  input().Key("Down");
  deleteByKeys("00000007");
  input().Type("00000002");
  deleteByKeys("00000002");
  EXPECT_EQ(SectionOf("00000004"), "Burny");
  EXPECT_EQ(SectionOf("00000005"), "TNC");
}

// A second queue picked in the queue list with the arrow key (the list has
// the focus when the window opens), and without waiting for its jobs, as a
// person who knows the queues types: Tab to the job list, the arrow key for
// its first job and Alt+E. The keys typed while the list reloads wait for
// the new list, so the editor opens on the second queue's job, and Enter
// saves the transmissions typed there. The first queue's job is untouched.
TEST_F(JobQueueKeysTest, AQueuePickedAndAJobEditedFromTheKeyboard) {
  InsertAfter(fs::path(WindowsDir()) / "jobqueue.ini", "Burny=1", "\r\nPlasma=1");
  Append(QueueFile(), "\r\n[Plasma]\r\n00000005=c:\\nest\\USER\\PROD\\job1\\TAPE\\HANGERS.TAP, 0, 261213115906\r\n");
  const std::string burnyJob = JobLine("00000002");
  ASSERT_NE(burnyJob, "");
  TopWindow main = StartWithKeys("ibrant", kQueueMain);
  ASSERT_NE(main.id, 0u);
  input().Key("Down");
  Tabs(1);
  input().Key("Down");
  ASSERT_NE(WindowByKey("alt+e", kEditJob).id, 0u);
  // The job name, then the transmissions (Auto is off while editing).
  Tabs(1);
  input().Type("4");
  ASSERT_TRUE(ClosedByKey("Return", kEditJob, main.title));
  EXPECT_TRUE(WaitFor([&] { return JobLine("00000005").find(", 4,") != std::string::npos; }))
      << "the queue file holds: " << Read(QueueFile());
  EXPECT_EQ(SectionOf("00000005"), "Plasma");
  EXPECT_EQ(JobLine("00000002"), burnyJob);
  EXPECT_EQ(SectionOf("00000002"), "Burny");
}

// --- The DNC server ----------------------------------------------------

constexpr const char* kDncMain = "DNC Server - ";
constexpr const char* kDncAbout = "About DNC Server";
constexpr const char* kDncOptions = "DNC Server Options";
constexpr const char* kDncPortSettings = "Primary Communication Settings";
constexpr const char* kDncSecondSettings = "Secondary Communication Settings";
// The server's title in every mode but single.
constexpr const char* kZidiMain = "ZIDI Server - ";

// The About box by Alt+A opens on its OK button, which Space presses; by
// Alt+A again, closed by Esc. Off line by Alt+N (the options and the port
// settings are offered only off line), the options with the transaction log
// by Alt+O and the port settings by Alt+S, each closed by Esc.
TEST_F(FormKeyboardTest, TheDncServersDialogsOpenAndCloseFromTheKeyboard) {
  TopWindow main = StartWithKeys("yarlow", kDncMain);
  ASSERT_NE(main.id, 0u);
  for (const char* close : {"space", "Escape"}) {
    ASSERT_NE(WindowByKey("alt+a", kDncAbout).id, 0u);
    ASSERT_TRUE(ClosedByKey(close, kDncAbout, main));
  }

  input().Key("alt+n");
  ASSERT_NE(WindowByKey("alt+o", kDncOptions).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kDncOptions, main));
  ASSERT_NE(WindowByKey("alt+s", kDncPortSettings).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kDncPortSettings, main));
}

// In twin mode each line has its port settings: off line by Alt+N, Alt+S
// opens the primary line's and Alt+P the secondary line's, each closed by
// Esc.
TEST_F(FormKeyboardTest, TwinModesTwoLinesSettingsOpenByKeysOfTheirOwn) {
  const testing::PtyPair secondLine = testing::MapComPortToNewPty(WindowsDir(), 2);
  ASSERT_GE(secondLine.master, 0);
  std::ofstream(fs::path(WindowsDir()) / "jobqueue32.ini", std::ios::binary | std::ios::trunc)
      << "[JobQueue]\r\nUpLoadDirectory=upload\r\nTransactionLogging=-1\r\nOpMode=Twin\r\n"
         "[Comms]\r\nSettings=9600,N,8,1\r\nCommPort=1\r\nHandshaking=1\r\n"
         "[TwinComm]\r\nSettings=9600,N,8,1\r\nCommPort=2\r\nHandshaking=1\r\nPort1=Burny\r\nPort2=TNC246\r\n";
  TopWindow main = StartWithKeys("yarlow", kZidiMain);
  ASSERT_NE(main.id, 0u);
  input().Key("alt+n");
  ASSERT_NE(WindowByKey("alt+s", kDncPortSettings).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kDncPortSettings, main));
  ASSERT_NE(WindowByKey("alt+p", kDncSecondSettings).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kDncSecondSettings, main));
  close(secondLine.master);
}

// --- The system manager ------------------------------------------------

constexpr const char* kSysManMain = "2.03 - Korvaline System Manager";
constexpr const char* kMaterialTypes = "Edit Material Types";
constexpr const char* kAddMaterialType = "Add Material Type";
constexpr const char* kMaterialList = "Edit ";
constexpr const char* kCreateDirectory = "Create Korvaline Directory";

// The system-wide Material... button has the focus when the window opens:
// Enter opens the material types, Alt+A their add dialog, Esc closes both.
// Tab twice on to Defaults..., Enter opens the default material list and
// Alt+C closes it. Esc in the main window ends the program.
TEST_F(FormKeyboardTest, TheSystemManagersTablesOpenAndCloseFromTheKeyboard) {
  TopWindow main = StartWithKeys("quennet", kSysManMain, false);
  ASSERT_NE(main.id, 0u);
  ASSERT_NE(WindowByKey("Return", kMaterialTypes).id, 0u);
  ASSERT_NE(WindowByKey("alt+a", kAddMaterialType).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kAddMaterialType, kMaterialTypes));
  ASSERT_TRUE(ClosedByKey("Escape", kMaterialTypes, main.title));

  Tabs(2);
  TopWindow defaults = WindowByKey("Return", kMaterialList, true);
  ASSERT_NE(defaults.id, 0u);
  EXPECT_NE(defaults.title.find("system\\material.dat"), std::string::npos) << defaults.title;
  ASSERT_TRUE(ClosedByKey("alt+c", defaults.title, main.title));

  input().Key("Escape");
  EXPECT_TRUE(WaitForWindowGone(kSysManMain)) << "Esc did not end the program\n" << Diagnose();
}

// Production Data chosen with the arrow key, a directory with the arrow key
// in the list, Enter there opens the Create dialog (the default button) and
// Esc closes it; Tab on to the directory's Material... button and Enter
// opens the directory's material list.
TEST_F(FormKeyboardTest, AProductionDirectorysMaterialListOpensFromTheKeyboard) {
  TopWindow main = StartWithKeys("quennet", kSysManMain, false);
  ASSERT_NE(main.id, 0u);
  // Past the three system-wide buttons and the drive list to Design Data.
  Tabs(4);
  input().Key("Down");
  Tabs(1);
  input().Key("Down");
  ASSERT_NE(WindowByKey("Return", kCreateDirectory).id, 0u);
  ASSERT_TRUE(ClosedByKey("Escape", kCreateDirectory, main.title));
  // Create..., Delete..., then Material...
  Tabs(3);
  TopWindow list = WindowByKey("Return", kMaterialList, true);
  ASSERT_NE(list.id, 0u);
  EXPECT_NE(list.title.find("job1\\material.dat"), std::string::npos) << list.title;
  ASSERT_TRUE(ClosedByKey("alt+c", list.title, main.title));
}

}  // namespace
}  // namespace korv::desktop
