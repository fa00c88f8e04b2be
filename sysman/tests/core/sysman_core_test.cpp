// The system manager's logic without windows: the settings with their
// buffer cuts, the printed sizes, the thickness a directory's name offers,
// the nest options and the loading of the tables for the material list.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "sysman/core/data_tree.h"
#include "sysman/core/directory_listing.h"
#include "sysman/core/material_list_store.h"
#include "sysman/core/nest_options.h"
#include "sysman/core/sysman_settings.h"
#include "sysman/core/thickness_prompt.h"
#include "sysman/core/thickness_rows.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root_ / "system"); }
  testing::ScratchInstall tmp_;
  std::filesystem::path win_ = tmp_.windowsDir();
  std::filesystem::path c_ = tmp_.Drive('c');
  std::filesystem::path root_ = c_ / "vendrake";
};

TEST_F(InstallationTest, SettingsKeepWhatTheirBuffersHold) {
  WriteFileBytes(win_ / "cfg.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\\longer\r\n");
  WriteFileBytes(root_ / "system" / "nest.ini", "[UserInfo]\r\nUserNumber=123\r\n");
  std::filesystem::create_directories(root_ / "network" / "user12");
  WriteFileBytes(root_ / "network" / "user12" / "nestuser.ini", "[Quennet]\r\nCurrentSysManDrive=d:\\x\r\n");
  SysManSettings s = ReadSysManSettings(win_ / "cfg.ini");
  EXPECT_EQ(s.RootDir, "\\vendrake");
  EXPECT_EQ(s.HomeDrive, "c:");
  EXPECT_EQ(s.UserNumber, "12");
  EXPECT_EQ(s.CurrentSysManDrive, "d:");
  EXPECT_EQ(UserSettingsFile(s), "c:\\vendrake\\network\\user12\\nestuser.ini");

  // Missing files: every value takes its default, the drive the home drive.
  std::filesystem::remove(root_ / "system" / "nest.ini");
  SysManSettings d = ReadSysManSettings(win_ / "none.ini");
  EXPECT_EQ(d.RootDir, "\\vendrake");
  EXPECT_EQ(d.HomeDrive, "c:");
  EXPECT_EQ(d.UserNumber, "1");
  EXPECT_EQ(d.CurrentSysManDrive, "c:");
}

TEST_F(InstallationTest, ListedFilesComeInTheOrderOfASortedList) {
  const std::filesystem::path comp = root_ / "user" / "prod" / "job1" / "comp";
  std::filesystem::create_directories(comp);
  for (const char* name : {"b.cmp", "Z.cmp", "_a.cmp", "1.cmp", "a.cmp"}) WriteFileBytes(comp / name, "x");
  ListingSections only;
  only.groups = only.nests = only.tapes = false;
  std::vector<std::string> files;
  for (const DirectoryListingLine& line : DirectoryListing('c', "\\vendrake", false, "job1", only, LocalDateTime{})) {
    if (line.file) files.push_back(line.text);
  }
  // Punctuation before digits before letters, case aside: as the hidden
  // sorted list the listing is sorted in, not by bytes.
  EXPECT_EQ(files, (std::vector<std::string>{"_a.cmp", "1.cmp", "a.cmp", "b.cmp", "Z.cmp"}));
}

TEST(ListingSizeText, SixColumnsOrTheWholeNumber) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "     0"}, {1234, "  1234"}, {123456, "123456"}, {999999, "999999"}, {1000000, "1000000"},
      {12345678901ULL, "12345678901"}};
  for (const auto& [size, text] : cases) EXPECT_EQ(ListingSizeText(size), text) << size;
}

TEST(OfferedThickness, TheFirstNumberOfTheDirectoryName) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\vendrake\\USER\\PROD\\p12mm", "12"}, {"c:\\vendrake\\USER\\PROD\\job20", "20"},
      {"c:\\vendrake\\USER\\PROD\\jobs", ""},    {"c:\\vendrake\\USER\\PROD\\a0.75", "75"},
      {"plate0.5", "5"},                         {"x2.5y", "2.5"},
      {"c:\\vendrake\\USER\\PROD\\j0", ""},       {"", ""}};
  for (const auto& [path, offered] : cases) EXPECT_EQ(OfferedThickness(path), offered) << path;
  EXPECT_EQ(DirectoryNameOf("c:\\vendrake\\USER\\PROD\\P12"), "P12");
}

// Plasma's rows run from 5 to 20 mm, Oxy's from 10 to 100: a thickness on
// a first or last row is cut by it, one a hair past it has no row. Each
// process is told once however many entries use it, by the name the table
// gives; an entry of a process the table does not list is no concern here.
TEST(ThicknessRows, AThicknessPastAProcesssRowsIsToldWithWhatTheListWillHold) {
  const std::vector<tables::ProcessSummary> processes = {{"Plasma", 5, 20}, {"Oxy", 10, 100}};
  const std::vector<tables::MaterialRecord> materials = {
      {"MS", " plasma", 0}, {"SS", "Oxy", 0}, {"AL", "PLASMA", 0}, {"CU", "Laser", 0}};
  const auto told = [&](float thickness) {
    std::string out;
    for (const ProcessWithoutRow& p : ProcessesWithoutRow(materials, processes, thickness)) {
      out += (out.empty() ? "" : ", ") + p.name + " " + ThicknessText(p.firstRow) + "-" + ThicknessText(p.lastRow) +
             " holds " + ThicknessText(p.used);
    }
    return out;
  };
  const std::pair<float, const char*> cases[] = {
      {4.9f, "Plasma 5-20 holds 5, Oxy 10-100 holds 10"},
      {5, "Oxy 10-100 holds 10"},
      {9.9f, "Oxy 10-100 holds 10"},
      {10, ""},
      {15, ""},  // between two rows: cut with the values between them
      {20, ""},
      {20.1f, "Plasma 5-20 holds 20"},
      {100, "Plasma 5-20 holds 20"},
      {100.1f, "Plasma 5-20 holds 20, Oxy 10-100 holds 100"},
  };
  for (const auto& [thickness, meant] : cases) EXPECT_EQ(told(thickness), meant) << thickness;
  EXPECT_EQ(FindListedProcess(processes, "oxy "), &processes[1]);
  EXPECT_EQ(FindListedProcess(processes, "Ox"), nullptr);

  EXPECT_EQ(NoThicknessRowText(0.5f, ProcessesWithoutRow(materials, processes, 0.5f)),
            "The process table has no row for a 0.5 mm plate:"
            "\rPlasma: its rows run from 5 to 20 mm; this folder's list will hold 5 mm."
            "\rOxy: its rows run from 10 to 100 mm; this folder's list will hold 10 mm."
            "\rTo cut 0.5 mm plate, add a 0.5 mm row first: Process... (System Wide Data), the process, "
            "Thickness Data, Add. Then open this folder with Material... and type 0.5 in its Thickness cells.");
}

TEST_F(InstallationTest, NestOptionsReadAsFlagsAndWriteAllFiveKeys) {
  const std::string folder = "c:\\vendrake\\network\\user1";
  const std::filesystem::path file = root_ / "network" / "user1" / "nestuser.ini";
  std::filesystem::create_directories(file.parent_path());
  NestOptions none = ReadNestOptions(folder);
  EXPECT_EQ(none.AllowKerfProg + none.NestCheck + none.TracePlateOutline + none.PrePiercingEnabled, 0);
  EXPECT_EQ(none.PrePiercingThickness, 50.0f);

  WriteFileBytes(file, "[nest]\r\nAllowKerfProg=2\r\nNestCheck=abc\r\nTracePlateOutline=0.5\r\n"
                       "PrePiercingEnabled=-1\r\nPrePiercingThickness=-5\r\n[Other]\r\nKey=1\r\n");
  NestOptions o = ReadNestOptions(folder);
  EXPECT_EQ(o.AllowKerfProg, 1);
  EXPECT_EQ(o.NestCheck, 0);
  EXPECT_EQ(o.TracePlateOutline, 1);
  EXPECT_EQ(o.PrePiercingEnabled, 1);
  EXPECT_EQ(o.PrePiercingThickness, 0.0f);

  o.NestCheck = 1;
  o.PrePiercingThickness = -2.5f;
  std::string error;
  ASSERT_TRUE(WriteNestOptions(folder, o, &error)) << error;
  EXPECT_EQ(ReadFileBytes(file), "[nest]\r\nAllowKerfProg=1\r\nNestCheck=1\r\nTracePlateOutline=1\r\n"
                                 "PrePiercingEnabled=1\r\nPrePiercingThickness=-2.5\r\n[Other]\r\nKey=1\r\n");
  // No user folder: the failure is reported.
  EXPECT_FALSE(WriteNestOptions("c:\\vendrake\\network\\user9", o, &error));
  EXPECT_FALSE(error.empty());
}

// Two system managers hold one user's nesting options open. Each writes
// only what it changed, so the first one's change of another option stays;
// an option both changed differently is not written unless the second user
// chooses to write over the other's.
TEST_F(InstallationTest, SavedNestOptionsKeepAnotherEditorsChanges) {
  const std::string folder = "c:\\vendrake\\network\\user1";
  const std::filesystem::path file = root_ / "network" / "user1" / "nestuser.ini";
  std::filesystem::create_directories(file.parent_path());
  const std::string start =
      "[nest]\r\nAllowKerfProg=0\r\nNestCheck=0\r\nTracePlateOutline=0\r\nPrePiercingEnabled=0\r\n"
      "PrePiercingThickness=50\r\n";
  const struct {
    const char* name;
    std::function<void(NestOptions&)> first, second;
    NestOptionsSave result;
    std::string file;
  } cases[] = {
      {"different options", [](NestOptions& o) { o.NestCheck = 1; }, [](NestOptions& o) { o.AllowKerfProg = 1; },
       NestOptionsSave::Written,
       "[nest]\r\nAllowKerfProg=1\r\nNestCheck=1\r\nTracePlateOutline=0\r\nPrePiercingEnabled=0\r\n"
       "PrePiercingThickness=50\r\n"},
      {"one option two ways", [](NestOptions& o) { o.PrePiercingThickness = 10; },
       [](NestOptions& o) {
         o.PrePiercingThickness = 12;
         o.TracePlateOutline = 1;
       },
       NestOptionsSave::ChangedMeanwhile,
       "[nest]\r\nAllowKerfProg=0\r\nNestCheck=0\r\nTracePlateOutline=0\r\nPrePiercingEnabled=0\r\n"
       "PrePiercingThickness=10\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(file, start);
    const NestOptions base = ReadNestOptions(folder);
    NestOptions first = base, second = base;
    c.first(first);
    c.second(second);
    std::string error;
    ASSERT_EQ(SaveNestOptions(folder, base, first, false, &error), NestOptionsSave::Written) << error;
    EXPECT_EQ(SaveNestOptions(folder, base, second, false, &error), c.result) << error;
    EXPECT_EQ(ReadFileBytes(file), c.file);
    if (c.result == NestOptionsSave::ChangedMeanwhile) {
      EXPECT_EQ(SaveNestOptions(folder, base, second, true, &error), NestOptionsSave::Written) << error;
      const NestOptions now = ReadNestOptions(folder);
      EXPECT_EQ(now.PrePiercingThickness, 12.0f);
      EXPECT_EQ(now.TracePlateOutline, 1);
    }
  }
}

// A save of the nesting options is one write of the file: after a failed
// or killed write it holds all of this editor's changes or none of them.
TEST_F(InstallationTest, SavedNestOptionsAreAllOrNoneOfTheChanges) {
  const std::string folder = "c:\\vendrake\\network\\user1";
  const std::filesystem::path file = root_ / "network" / "user1" / "nestuser.ini";
  std::filesystem::create_directories(file.parent_path());
  const std::string start = "[Other]\r\nKeep=1\r\n[nest]\r\nAllowKerfProg=0\r\nNestCheck=0\r\n";
  const auto writer = testing::VersionedWriter(
      "nesting options", file.parent_path(),
      [&](bool newer) {
        if (!newer) {
          WriteFileBytes(file, start);
          return true;
        }
        const NestOptions base = ReadNestOptions(folder);
        NestOptions mine = base;
        mine.AllowKerfProg = 1;
        mine.NestCheck = 1;
        mine.PrePiercingThickness = 12.5f;
        std::string error;
        return SaveNestOptions(folder, base, mine, false, &error) == NestOptionsSave::Written;
      },
      [&]() -> std::optional<std::string> {
        const std::string text = ReadFileBytes(file);
        if (text.rfind("[Other]\r\nKeep=1\r\n", 0) != 0) return std::nullopt;
        const NestOptions o = ReadNestOptions(folder);
        return std::to_string(o.AllowKerfProg) + std::to_string(o.NestCheck) + std::to_string(o.PrePiercingThickness);
      });
  EXPECT_EQ(testing::SweepWriteFaults(writer).faults, 0);
}

// With the home drive mapped to a folder that is not there (a network
// drive not mounted), the first table's message names the drive as the
// cause.
TEST_F(InstallationTest, ATableOnADriveNotThereNamesTheDrive) {
  const std::filesystem::path notMounted = tmp_.MapMissingDrive('n');
  SysManSettings s;
  s.HomeDrive = "n:";
  MaterialListStore store;
  std::string message;
  EXPECT_FALSE(LoadSystemDataFiles(s, 1, "", store, &message));
  EXPECT_EQ(message, "File n:\\vendrake\\system\\process.dat is not found\rDrive n: is mapped to " +
                         notMounted.string() + ", which is not there.");
}

// A table with a link off the drive at its name, or in place of its
// folder, is not read through it: its message says what stands there.
TEST_F(InstallationTest, ATableBehindALinkOffTheDriveIsNotReadAndItsMessageSaysSo) {
  const std::filesystem::path outside = tmp_.path() / "elsewhere";
  std::filesystem::create_directories(outside);
  WriteFileBytes(outside / "process.dat", "[Processes]\r\nProcess1=A\r\n[A]\r\nThickness1=3mm\r\n");
  SysManSettings s;
  MaterialListStore store;
  std::string message;
  std::filesystem::create_symlink(outside / "process.dat", root_ / "system" / "process.dat");
  EXPECT_FALSE(LoadSystemDataFiles(s, 1, "", store, &message));
  EXPECT_EQ(message, "File c:\\vendrake\\system\\process.dat is not found\rIt is a link to " +
                         (outside / "process.dat").string() + ", which leads off the drive: remove it, then try again.");
  EXPECT_TRUE(store.processes.empty());
  std::filesystem::remove_all(root_ / "system");
  std::filesystem::create_directory_symlink(outside, root_ / "system");
  EXPECT_FALSE(LoadSystemDataFiles(s, 1, "", store, &message));
  EXPECT_NE(message.find("File c:\\vendrake\\system\\process.dat is not found\r"), std::string::npos) << message;
  EXPECT_NE(message.find(outside.string()), std::string::npos) << message;
  EXPECT_TRUE(store.processes.empty());
}

TEST_F(InstallationTest, TheTablesLoadInOrderAndTheFirstFailureIsNamed) {
  SysManSettings s;
  MaterialListStore store;
  std::string message;
  EXPECT_FALSE(LoadSystemDataFiles(s, 1, "", store, &message));
  EXPECT_EQ(message, "File c:\\vendrake\\system\\process.dat is not found");
  WriteFileBytes(root_ / "system" / "process.dat",
                 "[Processes]\r\nProcess1=A\r\nProcess2=B\r\n[A]\r\nThickness1=3mm\r\nThickness2=25\r\n"
                 "Thickness3=12mm,1\r\n");
  EXPECT_FALSE(LoadSystemDataFiles(s, 1, "", store, &message));
  EXPECT_EQ(message, "File c:\\vendrake\\system\\mattypes.dat is not found");
  WriteFileBytes(root_ / "system" / "mattypes.dat", "[Materials]\r\nMat1=MS\r\nMat2=\r\nMat3=SS\r\n");
  EXPECT_FALSE(LoadSystemDataFiles(s, 3, "c:\\vendrake\\USER\\PROD\\Job", store, &message));
  EXPECT_EQ(message, "File c:\\vendrake\\user\\prod\\job\\material.dat is not found");
  std::filesystem::create_directories(root_ / "USER" / "PROD" / "Job");
  std::string list;
  for (int n = 1; n <= 200; ++n) list += "[Mat" + std::to_string(n) + "]\r\nType=MS\r\nThickness=mm\r\n";
  WriteFileBytes(root_ / "USER" / "PROD" / "Job" / "MATERIAL.DAT", list);
  ASSERT_TRUE(LoadSystemDataFiles(s, 3, "c:\\vendrake\\USER\\PROD\\Job", store, &message)) << message;
  EXPECT_EQ(store.materials.size(), 200u);
  EXPECT_EQ(store.materials[0].Thickness, 0.0f);
  EXPECT_EQ(store.materials[0].ProcessName, "");
  EXPECT_EQ(store.typeCodes, (std::vector<std::string>{"MS"})) << "the list ends at an empty key";
  ASSERT_EQ(store.processes.size(), 2u);
  EXPECT_EQ(store.processes[0].MinThickness, 3.0f);
  EXPECT_EQ(store.processes[0].MaxThickness, 25.0f);
  EXPECT_EQ(store.processes[1].MaxThickness, 0.0f) << "no rows: 0 and 0";
  WriteFileBytes(root_ / "USER" / "PROD" / "Job" / "MATERIAL.DAT", list + "[Mat201]\r\nType=MS\r\n");
  EXPECT_FALSE(LoadSystemDataFiles(s, 3, "c:\\vendrake\\USER\\PROD\\Job", store, &message));
  EXPECT_EQ(message, "File c:\\vendrake\\user\\prod\\job\\material.dat is Too big");
}

// A new production directory's material list is the system default list
// byte for byte, written whole: a copy that fails at any step is reported
// and leaves no list, one cut short leaves no list or the whole one.
TEST_F(InstallationTest, ANewDirectoryTakesTheDefaultListWholeOrNotAtAll) {
  const std::string list = "; MATERIAL.DAT\r\n\r\r\n[Mat1]\r\nType=MS\r\nThickness=mm\r\nProcess=OXY\r\n";
  WriteFileBytes(root_ / "system" / "material.dat", list);
  std::filesystem::create_directories(root_ / "USER" / "PROD");
  const std::filesystem::path directory = root_ / "USER" / "PROD" / "job2";
  const std::filesystem::path copy = directory / "MATERIAL.DAT";
  testing::SharedFileWriter writer;
  writer.name = "material list of a new production directory";
  writer.folder = directory;
  writer.writeOld = [&] { std::filesystem::remove_all(directory); };
  writer.writeNew = [&] {
    std::filesystem::remove_all(directory);
    std::string error;
    const CreateDirResult result =
        CreateDataDirectory('c', "\\vendrake", kProductionKind, "job2", "c:\\vendrake\\system\\material.dat", &error);
    if (result != CreateDirResult::Created) {
      EXPECT_EQ(error.rfind("Can not copy c:\\vendrake\\system\\material.dat to ", 0), 0u) << error;
    }
    return result == CreateDirResult::Created;
  };
  writer.load = [&] {
    if (!std::filesystem::exists(copy)) return testing::FoundVersion::kOld;
    return ReadFileBytes(copy) == list ? testing::FoundVersion::kNew : testing::FoundVersion::kNeither;
  };
  const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.faults, 0);
}

}  // namespace
}  // namespace korv
