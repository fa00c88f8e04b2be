/*
 * Checks what the DNC server makes of its settings files and of the job queue file, and what it
 * writes back. A test puts the files on the scratch drive first and then calls Load(), since
 * loading is what reads them. The outcome is read in two places: server_->state() holds the values
 * the server works with, and host_ records what the user would see, such as panels, port rows and
 * message boxes. The save test goes the other way, from changed state to the bytes of the file.
 */
#include <gtest/gtest.h>

#include "dnc/tests/core/dnc_fixture.h"

#include <functional>
#include <map>
#include <vector>

#include "jobqueue/store/job_queue_store.h"
#include "platform/testing/not_a_file.h"

namespace korv::dnctest {
namespace {

using ConfigTest = DncFixture;

// Gives the bytes of a settings file from the dnc folder of the test data; the name has nothing to
// do with the test fixture class.
std::string Fixture(const char* name) { return testing::ReadFileBytes(testing::TestDataPath(std::string("dnc/") + name)); }

TEST_F(ConfigTest, SingleModeRecognisesPort1AndReadsItsSwitches) {
  WriteSettings(Fixture("single.ini"));
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.OperatingMode, kOpSingle);
  EXPECT_EQ(s.PortCount[0], 1);
  EXPECT_EQ(s.BufferPort[0], 2);
  // In single mode the port has no machine after loading; it gets one when a machine's request is
  // recognised on the line.
  EXPECT_EQ(s.Ports[1].MachineType, kMachineDisabled);
  EXPECT_EQ(s.ManualMode, 1);
  EXPECT_EQ(s.TransactionLogging, kTrue);
  EXPECT_EQ(s.UploadEnabled, kTrue);
  EXPECT_EQ(s.UploadDirectory, "c:\\vendrake\\user\\prod\\UPL");
  EXPECT_EQ(s.JobQueueFile, "c:\\vendrake\\system\\jobqueue.dat");
  EXPECT_EQ(s.PointerDir, "c:\\vendrake\\system");
  EXPECT_EQ(s.EndOfLine, "\r\n");
  EXPECT_EQ(host_.settings[0], "COM1:9600,N,8,1");
  EXPECT_EQ(host_.machine[0], "Disabled");
  EXPECT_FALSE(host_.panel[1]);
  EXPECT_FALSE(host_.muxPanel[0]);
  // Priority1=Farley swaps Farley (7) to the front.
  EXPECT_EQ(s.DetectPriority[1], kMachineFarley);
  // The key swaps two places and does not shift the list: Farley goes from place 7 to place 1, and
  // Burny, which stood first, takes place 7. The places count from 1.
  EXPECT_EQ(s.DetectPriority[7], kMachineBurny);
}

TEST_F(ConfigTest, TwinModeGivesEachLineItsMachine) {
  WriteSettings(Fixture("twin.ini"));
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.OperatingMode, kOpTwin);
  EXPECT_EQ(s.Ports[1].MachineType, kMachineBurny);
  EXPECT_EQ(s.Ports[2].MachineType, kMachineTnc246);
  EXPECT_EQ((std::array<int16_t, 2>{s.PortCount[0], s.PortCount[1]}), (std::array<int16_t, 2>{1, 1}));
  // Lines count from 0 and ports from 1. The two machines take ports 1 and 2, so the buffer ports
  // of the two lines follow as 3 and 4, just as single mode has its one machine on port 1 and the
  // buffer on 2.
  EXPECT_EQ((std::array<int16_t, 2>{s.BufferPort[0], s.BufferPort[1]}), (std::array<int16_t, 2>{3, 4}));
  EXPECT_EQ(s.CommPort[1], 2);
  EXPECT_EQ(s.Handshaking[1], 0);
  EXPECT_EQ(host_.settings[1], "COM2:4800,E,7,1");
  EXPECT_EQ(host_.machine[1], "TNC246");
  EXPECT_EQ(host_.availablePorts, 2);
  // The second line's panel appears in twin mode, whereas single mode leaves it hidden.
  EXPECT_TRUE(host_.panel[1]);
  EXPECT_FALSE(host_.muxPanel[1]);
}

TEST_F(ConfigTest, Aline525HOffersFourPortsAndListsTheHostPort) {
  WriteSettings(Fixture("aline525h.ini"));
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.OperatingMode, kOpMulti);
  // The count includes the host port, which is the last one here: five ports, of which 5 - 1 = 4
  // can be offered to machines.
  EXPECT_EQ(s.PortCount[0], 5);
  EXPECT_EQ(s.BufferPort[0], 5);
  EXPECT_EQ(s.PortDigits[0], 1);
  EXPECT_EQ(s.ControlChar[0], "#");
  EXPECT_EQ(s.AutoCheckInterval, 3);
  EXPECT_EQ(s.Ports[2].MachineType, kMachineLynx);
  EXPECT_EQ(s.Ports[5].MachineType, kMachineDisabled);  // the host port never gets a machine
  EXPECT_EQ(host_.availablePorts, 4);
  ASSERT_EQ(host_.rows[0].size(), 5u);
  // Rows count from 0, so row 0 shows port 1 and row 4 the host port 5. Machine rows carry two
  // digits and the host row three.
  EXPECT_EQ(host_.rows[0][0], "01  Burny   Quiet             ");
  EXPECT_EQ(host_.rows[0][2], "03  TNC246  Quiet             ");
  EXPECT_EQ(host_.rows[0][4], "005 ZIDI     Host Port");
  EXPECT_EQ(host_.machine[0], "ALINE525H");
  EXPECT_EQ(host_.mode[0], "Multiplexer Host");
}

TEST_F(ConfigTest, DualAline900NumbersTheSecondLineAfterTheFirst) {
  WriteSettings(Fixture("aline900dual.ini"));
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.PortCount[0], 24);
  EXPECT_EQ(s.PortCount[1], 24);
  EXPECT_EQ(s.Ports[1].MachineType, kMachineDisabled);   // host port of line 0
  EXPECT_EQ(s.Ports[2].MachineType, kMachineBurny);
  EXPECT_EQ(s.Ports[24].MachineType, kMachineKalt);
  EXPECT_EQ(s.Ports[25].MachineType, kMachineDisabled);  // host port of line 1
  EXPECT_EQ(s.Ports[26].MachineType, kMachineMesser);
  // Port 31 is the seventh port of the second line, as 31 - 24 = 7.
  EXPECT_EQ(s.Ports[31].MachineType, kMachineBurny);
  EXPECT_EQ(s.ControlChar[1], std::string(1, '\x01'));
  // Each line gives up one port to the host, here its first: 2 * (24 - 1) = 46.
  EXPECT_EQ(host_.availablePorts, 46);
  EXPECT_EQ(host_.rows[1][0], "001 ZIDI     Host Port");
  // The list of the second line starts its numbers again at 1, so port 26 is shown as 02.
  EXPECT_EQ(host_.rows[1][1], "02  Messer  Quiet             ");
}

TEST_F(ConfigTest, WifiTakesTcpEntriesFromMultiAndConnectsOut) {
  WriteSettings(Fixture("wifi.ini"));
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.PortCount[0], 255);
  EXPECT_EQ(s.BufferPort[0], 0);
  EXPECT_EQ(s.SocketCount, 2);
  EXPECT_EQ(s.TotalPorts, 3);
  EXPECT_EQ(s.Ports[3].MachineType, kMachineFarley);
  EXPECT_EQ(s.Ports[3].QueueName, "FQ");
  EXPECT_EQ(s.Ports[3].Address, "127.0.0.1");
  EXPECT_EQ(s.Ports[3].RemotePort, "1");
  // Sockets have a numbering of their own: port 3 is served by socket 2.
  EXPECT_EQ(s.Ports[3].SocketIndex, 2);
  EXPECT_EQ(host_.settings[0], "WiFi");
  EXPECT_EQ(host_.availablePorts, 254);
  ASSERT_EQ(host_.rows[0].size(), 255u);
  // Network rows are filled up with blanks to 50 characters, so the comparison covers the padding
  // as well.
  EXPECT_EQ(host_.rows[0][2], PadRight("003 Farley   127.0.0.1", 50));
  EXPECT_EQ(host_.rows[0][1], PadRight("002 Disabled ", 50));
  // An entry with both address and TCP port raises no message, unlike the incomplete one in
  // KeyFormsAndDefaults.
  EXPECT_TRUE(host_.boxes.boxes.empty());
}

TEST_F(ConfigTest, KeyFormsAndDefaults) {
  WriteSettings(
      "[JobQueue]\r\nDefaultDrive=D:\\data\r\nOpMode=twin\r\nDebugEnabled=true\r\n"
      "[Comms]\r\nCommsModify=true\r\n[TwinComm]\r\nPort1=burny\r\nPort2=Lynx,LQ\r\n[Burny]\r\nEndOfLine=13\r\n"
      "[Lynx]\r\nJobQName=LYNXQ\r\n");
  // These two keys move the job queue file to c:\nest\system. A file of a version the server
  // accepts has to lie there, or the load would be refused before the other values could be
  // checked.
  testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini", "[system]\r\nNestRootDir=\\nest\r\nNestHomeDrive=c:\\x\r\n");
  std::filesystem::create_directories(DriveC() / "nest" / "system");
  testing::WriteFileBytes(DriveC() / "nest" / "system" / "jobqueue.dat", "[System]\r\nFileVersion=1.0\r\n");
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  // Drive values are cut to the letter and its colon: "D:\data" becomes "D:" and "c:\x" becomes
  // "c:".
  EXPECT_EQ(s.DefaultDrive, "D:");
  EXPECT_EQ(s.HomeDrive, "c:");
  EXPECT_EQ(s.OperatingMode, kOpTwin);
  // Both keys are set to true in the file, yet only CommsModify comes out on, so the two must not
  // be taken for the same kind of switch.
  EXPECT_EQ(s.DebugEnabled, kFalse);
  EXPECT_EQ(s.CommsModify, kTrue);
  EXPECT_EQ(s.EndOfLine, "\r");
  EXPECT_EQ(s.Ports[1].MachineType, kMachineDisabled);  // names are matched exactly
  EXPECT_EQ(s.Ports[2].MachineType, kMachineLynx);
  // The name after the comma in Port2 goes to this port alone; the machine's own default queue
  // stays LYNXQ.
  EXPECT_EQ(s.Ports[2].QueueName, "LQ");
  EXPECT_EQ(s.DefaultQueues[kMachineLynx], "LYNXQ");
  EXPECT_EQ(s.DefaultQueues[kMachineBurny4], "Burny");
  // One comma without address and TCP port: the TCP message, Retry goes on.
  ASSERT_EQ(host_.boxes.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes.boxes[0].text, "WiFi Incorrect IP / Port data Lynx,LQ");
  EXPECT_FALSE(host_.ended);
}

TEST_F(ConfigTest, EndOfLineLists) {
  struct Case {
    const char* value;
    // A std::string and not a plain pointer, because the list "13, 10, 0" gives three bytes with a
    // zero at the end, which a C string would lose. A "0" standing alone means no line end at all.
    std::string expected;
  } cases[] = {{"13", "\r"}, {"0", ""}, {"13, 10, 0", std::string("\r\n\0", 3)}, {"10,13", "\n\r"}};
  for (const Case& c : cases) {
    WriteSettings(std::string("[Burny]\r\nEndOfLine=") + c.value + "\r\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(server_->state().EndOfLine, c.expected) << c.value;
    // A second load builds it afresh.
    ASSERT_TRUE(server_->LoadDncConfiguration());
    EXPECT_EQ(server_->state().EndOfLine, c.expected) << c.value;
  }
}

TEST_F(ConfigTest, DetectPriorityKeys) {
  struct Case {
    const char* keys;
    // Each key swaps in turn, starting from the order 1, 2, 3 and so on. Burny is 1, so
    // Priority1=Burny changes nothing and Priority2=Burny swaps places 1 and 2, giving 2, 1. Kalt
    // and Lynx come forward from 13 and 6. Names that cannot be detected leave the order as it is.
    std::vector<int16_t> firstTwo;
  } cases[] = {
      {"Priority1=Burny\r\nPriority2=Burny\r\n", {2, 1}},
      {"Priority1=Manual\r\nPriority2=Disabled\r\nPriority3=Nobody\r\n", {1, 2}},
      {"Priority1=Kalt\r\nPriority2=Lynx\r\n", {13, 6}},
  };
  for (const Case& c : cases) {
    WriteSettings(std::string("[Single]\r\n") + c.keys);
    ASSERT_TRUE(Load());
    EXPECT_EQ(server_->state().DetectPriority[1], c.firstTwo[0]) << c.keys;
    EXPECT_EQ(server_->state().DetectPriority[2], c.firstTwo[1]) << c.keys;
  }
}

TEST_F(ConfigTest, JobQueueVersionDecidesWhetherTheServerRuns) {
  const std::string named = "JOBQUEUE.DAT (c:\\vendrake\\system\\jobqueue.dat)";
  struct Case {
    std::string what;
    std::function<void(const std::filesystem::path&)> place;  // none: no job queue file
    bool runs;
    std::string message;
  };
  std::vector<Case> cases = {
      {"version 1.0", [this](auto&) { WriteJobQueue("[System]\r\nFileVersion=1.0\r\n"); }, true, ""},
      {"version 2", [this](auto&) { WriteJobQueue("[System]\r\nFileVersion=2\r\n"); }, false,
       "JOBQUEUE.DAT is not compatible with this version of DNC Server."},
      {"no version", [this](auto&) { WriteJobQueue("[Burny]\r\n1=c:\\a.tap, 0\r\n"); }, false,
       "JOBQUEUE.DAT is not compatible with this version of DNC Server. Try running Job Queue Manager first."},
      {"no file", nullptr, false, named + " was not found. Try running Job Queue Manager first."},
  };
  // Whatever stands in the file's place is named as what it is, not as a
  // file of another version, with what to do. The stand-ins for a device
  // and for a file whose reads fail are links off the drive (to /dev/zero
  // and /proc/self/mem): refused as links, never read.
  const std::map<std::string, std::string> said = {
      {"a named pipe", "it is a named pipe, not a plain file"},
      {"a device", "it is a link to /dev/zero, which leads off the drive"},
      {"a folder", "it is a folder, not a plain file"},
      {"a file whose reads fail", "it is a link to /proc/self/mem, which leads off the drive"},
  };
  for (const testing::FileStandIn& standIn : testing::FileStandIns()) {
    cases.push_back({standIn.name, standIn.place, false,
                     named + " is not a file: " + said.at(standIn.name) + ": remove it, then try again."});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host for each case, since the check below expects exactly one message box.
    host_ = RecordingHost();
    std::filesystem::path dat = DriveC() / "vendrake" / "system" / "jobqueue.dat";
    // An earlier case may have left a folder, a pipe or a link here. remove_all takes them all and
    // removes a link itself, not what it leads to.
    std::filesystem::remove_all(dat);
    if (c.place) c.place(dat);
    WriteSettings("");
    EXPECT_EQ(Load(), c.runs);
    EXPECT_EQ(host_.ended, !c.runs);
    if (!c.runs) {
      ASSERT_EQ(host_.boxes.boxes.size(), 1u);
      EXPECT_EQ(host_.boxes.boxes[0].text, c.message);
      EXPECT_EQ(host_.boxes.boxes[0].caption, "DNC Server");
    }
  }
}

// With the home drive mapped to a folder that is not there (a network
// drive not mounted), the refusal names the drive as the cause rather than
// sending the user to the job queue manager, which could not make the file
// there either.
TEST_F(ConfigTest, AJobQueueFileOnADriveNotThereNamesTheDrive) {
  const std::filesystem::path notMounted = dir_.MapMissingDrive('n');
  // The path of the job queue file is put together from home drive and root folder, so changing
  // the drive to n: is enough to send the server to the missing place.
  testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini",
                          "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=n:\r\n");
  WriteSettings("");
  EXPECT_FALSE(Load());
  ASSERT_EQ(host_.boxes.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes.boxes[0].text, "JOBQUEUE.DAT (n:\\vendrake\\system\\jobqueue.dat) was not found. Drive n: is "
                                       "mapped to " + notMounted.string() + ", which is not there.");
}

// The job queue manager's Add on a job queue file removed by hand makes the
// file again at the version the server serves.
TEST_F(ConfigTest, AJobQueueFileTheManagerMakesAgainIsOneTheServerStartsOn) {
  const std::filesystem::path dat = DriveC() / "vendrake" / "system" / "jobqueue.dat";
  std::filesystem::remove(dat);
  JobQueueConfig config;
  // Drive and root folder match the server's defaults, so that the store writes the same file the
  // server reads afterwards.
  config.homeDrive = "c:";
  config.rootDir = "\\vendrake";
  config.logLine = [](int, const std::string&) {};
  JobQueueStore store(config);
  JobEntry job{"42", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, "261213115906", ""};
  ASSERT_EQ(WriteJobEntry(store, job), WriteJobResult::Written);
  // The System section with the version is written ahead of the queue; without it the server would
  // refuse the file. The entry's path is made from drive c, contract folder J and the tape name
  // a.tap.
  EXPECT_EQ(testing::ReadFileBytes(dat),
            "\r\n[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n42=c:\\vendrake\\user\\prod\\J\\tape\\a.tap, 0,261213115906\r\n");
  WriteSettings("");
  EXPECT_TRUE(Load());
  EXPECT_TRUE(host_.boxes.boxes.empty());
}

TEST_F(ConfigTest, MissingSettingsGiveASingleServerOnCom1) {
  // No settings file is written before this load, so every value below is a built-in default.
  ASSERT_TRUE(Load());
  const DncHostState& s = server_->state();
  EXPECT_EQ(s.OperatingMode, kOpSingle);
  EXPECT_EQ(s.CommPort[0], 1);
  EXPECT_EQ(s.CommSettings[0], "1200,N,8,1");
  EXPECT_EQ(s.Handshaking[0], 1);
  EXPECT_EQ(s.TransactionLogging, 0);
  EXPECT_EQ(s.UploadEnabled, kFalse);
  EXPECT_EQ(host_.settings[0], "COM1:1200,N,8,1");
}

TEST_F(ConfigTest, SaveWritesOnlyTheDialogKeys) {
  const std::string before =
      "; comment kept\r\n[JobQueue]\r\nOpMode=twin\r\nTransactionLogging=0\r\n[Comms]\r\nSettings=1200,N,8,1\r\n"
      "CommPort=1\r\nHandshaking=1\r\n[TwinComm]\r\nPort1=Burny\r\nPort2=Lynx\r\nCommPort=2\r\n[Single]\r\n"
      "ManualMode=0\r\nFileSelection=0\r\n[Other]\r\nKey=Value\r\n";
  WriteSettings(before);
  ASSERT_TRUE(Load());
  DncHostState& s = server_->state();
  // The values are changed straight in the state, as input for the save; no dialog takes part in
  // the test.
  s.CommSettings[0] = "9600,N,8,1";
  s.CommPort[0] = 3;
  s.TransactionLogging = -1;
  s.ManualMode = 1;
  s.CommSettings[1] = "4800,E,7,1";
  ASSERT_TRUE(server_->SaveDncSettings());
  // The comment, the other sections and the order of the keys must come back byte for byte.
  // TwinComm had neither Settings nor Handshaking, so both are added at the end of that section,
  // the latter with the value 1 it got at loading.
  const std::string after =
      "; comment kept\r\n[JobQueue]\r\nOpMode=twin\r\nTransactionLogging=-1\r\n[Comms]\r\nSettings=9600,N,8,1\r\n"
      "CommPort=3\r\nHandshaking=1\r\n[TwinComm]\r\nPort1=Burny\r\nPort2=Lynx\r\nCommPort=2\r\nSettings=4800,E,7,1\r\n"
      "Handshaking=1\r\n[Single]\r\nManualMode=1\r\nFileSelection=0\r\n[Other]\r\nKey=Value\r\n";
  EXPECT_EQ(testing::ReadFileBytes(dir_.windowsDir() / "jobqueue32.ini"), after);
}

}  // namespace
}  // namespace korv::dnctest
