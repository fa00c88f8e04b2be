// Every writer of a shared installation's drive, run as the users of two
// workstations of one shop: what one user's program makes there, the other
// user's program opens, changes and replaces, whatever the umask either
// runs with; and where another user of the drive puts a link to a file of
// the user running the program, or a folder, at a name the program writes,
// locks or appends to, the program refuses, says which file and to remove
// what stands there, and changes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files/component_file.h"
#include "common/files/design_file.h"
#include "common/settings/job_queue_value.h"
#include "common/settings/own_ini.h"
#include "common/settings/program_id_counter.h"
#include "common/settings/settings_ui.h"
#include "common/tests/files/files_fixtures.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/large_ini.h"
#include "jobqueue/store/queue_log.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/path/group_definition.h"
#include "nest/tests/files/nest_files_fixture.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/file_lock.h"
#include "platform/profile/profile.h"
#include "platform/testing/shared_writers.h"
#include "platform/testing/stderr_capture.h"
#include "sysman/core/data_tree.h"
#include "tables/material_files.h"
#include "tables/process_file.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

std::string Written(bool written, const std::string& why) { return written ? "written" : why; }

// The last box the document's program showed, or `otherwise`.
std::string LastBox(const ScriptedMessageSink& boxes, const std::string& otherwise) {
  return boxes.boxes.empty() ? otherwise : boxes.boxes.back().text;
}

// An installation on drive C whose data tree is the shop's: the nesting
// program's production folder job1 with its tables, a design folder, the
// system folder and the folder of the system manager's nesting options,
// each of the shop's group and writable by it.
class SharedRightsTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    if (!CanActAsOtherUsers()) {
      GTEST_SKIP() << "runs only as root, able to become other users: it writes the shared files as two of them";
    }
    for (const char* folder : {"user/prod/job1/tape", "user/design/DES1/geometry", "network/user1"}) {
      fs::create_directories(Tree() / folder);
    }
    WriteFileBytes(Tree() / "system" / "material.dat", "[Mat1]\r\nType=MS\r\nThickness=mm\r\nProcess=OXY\r\n");
    ShareFolderTree(install_.driveC());
    // Every user reads the workstation's settings.
    for (const auto& entry : fs::recursive_directory_iterator(install_.windowsDir())) {
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    }
    fs::permissions(install_.windowsDir(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    files_.view = {0, 0, 3000, 1500};
    design_.drive = "c:";
  }

  fs::path Tree() const { return install_.driveC() / "nest"; }
  fs::path Home() const { return install_.path() / "home"; }

  // The writers of the shared drive, each as its program calls it.
  std::vector<SharedWriter> Writers() {
    const fs::path system = Tree() / "system";
    const fs::path job1 = Tree() / "user" / "prod" / "job1";
    const fs::path queue = system / "jobqueue.dat";
    const fs::path counter = system / "vodozed.ini";
    // The job queue manager names the counter file in capitals.
    const fs::path managersCounter = system / "VODOZED.INI";
    return {
        {"a design",
         Tree() / "user" / "design" / "DES1" / "geometry" / "bracket.des",
         [](int round) {
           TestDesign doc;
           DesignDataFile held;
           if (round == 2) {
             try {
               LoadDesignFile(doc.design, held, doc.context);
             } catch (const DesignFileError& e) {
               return std::string("cannot open: ") + e.what();
             }
           }
           AddPolygonProfile(doc.design, {{0, 0}, {10.0 * round, 0}, {10.0 * round, 10}, {0, 10}});
           const int elements = doc.design.elementCount;
           const bool saved = SaveDesignFile(doc.design, held, doc.context) == 1;
           if (!saved && doc.design.elementCount != elements) return std::string("the design was lost");
           return Written(saved, LastBox(doc.messages, "not saved"));
         },
         {}},
        {"a component",
         job1 / "comp" / "PLATE.cmp",
         [this](int round) {
           Element* component = Component(design_, "PLATE", false);
           if (round == 2) {
             Element* read = CreateComponent(design_, "c:", "job1", "PLATE", "", 0);
             if (ReadComponentFile(design_, read, files_) != 1) return "cannot open: " + LastBox(boxes_, "");
             component->cmp.plateType = 2;
           }
           const bool saved = WriteComponentFile(design_, component, files_) == 1;
           return Written(saved, LastBox(boxes_, "not saved"));
         },
         {}},
        {"a nest",
         job1 / "nest" / "EVERY.NST",
         [this](int round) {
           Element* header = NewNest(design_);
           if (round == 2) {
             NewNestHeaderOnly(design_);
             if (ReadNestFile(nullptr, design_, files_) != 1) return "cannot open: " + LastBox(boxes_, "");
             header = CurrentNestHeader(design_);
             header->nest.size[0] = 2500;
           }
           const int elements = design_.elementCount;
           const bool saved = WriteNestFile(design_, header, files_) == 1;
           if (!saved && design_.elementCount != elements) return std::string("the nest was lost");
           return Written(saved, LastBox(boxes_, "not saved"));
         },
         {}},
        {"a group",
         job1 / "group" / "CLUSTER.GRP",
         [this](int round) {
           NewNest(design_);
           Element* group = CreateGroupDefinition(design_, "c:", "job1", "cluster.grp", "", 0);
           if (round == 2 && LoadGroupDefinition(design_, group, files_) != 1) {
             return "cannot open: " + (errors_.empty() ? std::string() : errors_.back());
           }
           GroupPathData& line = CreateGroupPathSegment(design_, group)->groupPath;
           line.segmentType = 2;
           line.end = {10.0 * round, 15};
           const bool saved = WriteGroupFile(design_, group, files_) == 1;
           return Written(saved, LastBox(boxes_, "not saved"));
         },
         {}},
        {"a tape and its job",
         job1 / "tape" / "H1.TAP",
         [=](int round) {
           const std::string bytes = "%\r\nN" + std::to_string(round) + "\r\nM30\r\n";
           TapeWithJob post;
           post.tapeFile = job1 / "tape" / "H1.TAP";
           post.tapeBytes = bytes;
           post.tapePath = "c:\\nest\\user\\prod\\job1\\tape\\H1.TAP";
           post.queueFile = queue;
           post.queue = "Burny";
           post.job = "0000000" + std::to_string(round);
           post.queueJob = true;
           // The other programmer's job names the tape: it is replaced.
           const TapeWithJobOutcome outcome = WriteTapeWithJob(post, [](const std::string&) { return true; });
           return Written(outcome.result == TapeWithJobResult::kWritten, outcome.error);
         },
         {queue, FileLock::LockPathFor(queue)}},
        {"the job queue, by the job queue manager and the DNC server",
         queue,
         [](int round) {
           LargeIni ini([](int, const std::string&) {});
           ini.LWPPIni("Burny", "0000001" + std::to_string(round), "c:\\t\\A.TAP, 0, 261213093015",
                       "c:\\nest\\system\\jobqueue.dat");
           return Written(ini.lastWriteSucceeded(), ini.lastWriteFailure());
         },
         {FileLock::LockPathFor(queue)}},
        {"the job queue, by the design and nesting programs",
         queue,
         [=](int round) {
           std::string why;
           const int written = WriteIniValue("Burny", "0000002" + std::to_string(round), "c:\\t\\B.TAP, 0", queue, &why,
                                             kNewJobQueueFileText);
           return Written(written == 1, why);
         },
         {FileLock::LockPathFor(queue)}},
        {"the program numbers, by the design and nesting programs",
         counter,
         [](int) {
           std::string told;
           SetSettingsUi({[&](HWND, std::string_view text) { told = text; }, {}});
           ProgramIdCounter numbers;
           const bool reserved =
               ReserveNextProgID(numbers, nullptr, "c:\\nest\\system\\vodozed.ini", kProgIdCutting) == 1;
           return Written(reserved, told);
         },
         {FileLock::LockPathFor(counter)}},
        {"the program numbers, by the job queue manager",
         managersCounter,
         [=](int round) {
           // Made anew: the file the design program's numbers left, in the
           // other spelling, goes first.
           // Removed beneath the drive, as the programs remove files.
           std::error_code gone;
           if (round == 1) RemoveBeneathDrive(counter, gone);
           JobQueueConfig config;
           config.rootDir = "\\nest";
           JobQueueStore store(config);
           std::string why;
           const bool written = SetNextProgID(store, &why);
           return Written(written, why);
         },
         {FileLock::LockPathFor(managersCounter)}},
        {"the transaction log, by the job queue manager",
         Tree() / "YARLOW.LOG",
         [](int round) {
           testing::StandardErrorCapture told;
           QueueLog log("c:\\nest\\YARLOW.LOG", -1);
           const bool written = log.LogQueueTransaction(-1, "line " + std::to_string(round));
           return Written(written, told.Text());
         },
         {}},
        {"the material types",
         system / "mattypes.dat",
         [=](int round) {
           std::string why;
           const bool written = tables::WriteMaterialTypes(
               system / "mattypes.dat",
               {{"MS", "Mild steel", 7.85f}, {"SS" + std::to_string(round), "Stainless", 7.9f}}, &why);
           return Written(written, why);
         },
         {FileLock::LockPathFor(system / "mattypes.dat")}},
        {"the processes",
         system / "process.dat",
         [=](int round) {
           tables::ProcessTable table(1);
           table[0].Name = "OXY" + std::to_string(round);
           std::string why;
           const bool written = tables::WriteProcessDat(system / "process.dat", table, &why);
           return Written(written, why);
         },
         {FileLock::LockPathFor(system / "process.dat")}},
        {"the default material list",
         system / "material.dat",
         [=](int round) {
           std::string why;
           const bool written = tables::WriteMaterialList(system / "material.dat",
                                                          {{"MS", "OXY", 0}, {"MS" + std::to_string(round), "OXY", 0}},
                                                          tables::MaterialListMode::SystemDefault, &why);
           return Written(written, why);
         },
         {FileLock::LockPathFor(system / "material.dat")}},
        {"the nesting options of the system manager",
         Tree() / "network" / "user1" / "nestuser.ini",
         [this](int round) {
           std::string why;
           const bool written = WritePrivateProfileString("Nest", "PrePierce", std::to_string(round),
                                                          Tree() / "network" / "user1" / "nestuser.ini", &why);
           return Written(written, why);
         },
         {FileLock::LockPathFor(Tree() / "network" / "user1" / "nestuser.ini")}},
        {"a production folder of the system manager",
         Tree() / "user" / "prod" / "job2",
         [this](int round) {
           std::string why;
           if (round == 1) {
             const CreateDirResult made =
                 CreateDataDirectory('c', "\\nest", kProductionKind, "job2", "c:\\nest\\system\\material.dat", &why);
             return Written(made == CreateDirResult::Created, why);
           }
           // The other programmer's material list and tape in it.
           const fs::path job2 = Tree() / "user" / "prod" / "job2";
           if (!tables::WriteMaterialList(job2 / "MATERIAL.DAT", {{"MS", "OXY", 12}},
                                          tables::MaterialListMode::Production, &why)) {
             return why;
           }
           const bool written = WriteFileAtomically(job2 / "TAPE" / "H2.TAP", "%\r\nM30\r\n", &why).Confirmed();
           return Written(written, why);
         },
         {}},
    };
  }
};

TEST_F(SharedRightsTest, WhatOneUserMakesTheOtherOpensChangesAndReplaces) {
  for (const SharedWriter& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(TwoUsersWrite(writer), "");
  }
}

// Each name a writer writes, locks or appends to: the file itself and the
// lock files and shared files it touches on the way.
TEST_F(SharedRightsTest, ALinkOrAFolderWhereAWriterWritesIsRefusedAndNothingChanges) {
  for (const SharedWriter& writer : Writers()) {
    if (fs::is_directory(writer.made) || writer.made.filename() == "job2") continue;
    std::vector<fs::path> names = {writer.made};
    names.insert(names.end(), writer.touches.begin(), writer.touches.end());
    for (const fs::path& at : names) {
      SCOPED_TRACE(writer.name + ", " + at.filename().string());
      EXPECT_EQ(RefusesWhatStandsAt(writer, at, Home()), "");
    }
  }
}

// A link another user puts in place of any folder on the way to a file a
// writer writes, locks or appends to: off the drive it is refused and what
// lies there is left as it was; inside the drive it is followed.
TEST_F(SharedRightsTest, ALinkOnTheWayIsFollowedOnlyInsideTheDrive) {
  for (const SharedWriter& writer : Writers()) {
    if (fs::is_directory(writer.made) || writer.made.filename() == "job2") continue;
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(FollowsOnlyLinksInsideTheDrive(writer, install_.driveC(), Home()), "");
  }
}

// A reader of the shared drive: what it reads (or removes), how the shop's
// file gets there, and its reading as its program does it: "read", or
// what the program told its user.
struct SharedReader {
  std::string name;
  fs::path file;
  std::function<void()> make;
  std::function<std::string()> read;
  // A file it only reads may be a link inside the drive; one it writes
  // too must be the file itself.
  bool followsLinkAtName;
  // A remover takes a link at the file's own name away as it stands,
  // leaving where it leads alone.
  bool removes = false;
};

// A file's bytes, or the names and bytes of all a folder holds.
std::string Holding(const fs::path& path) {
  if (fs::is_regular_file(path)) return ReadFileBytes(path);
  if (!fs::is_directory(path)) return "gone";
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(path)) {
    all += e.path().string() + (e.is_regular_file() ? "=" + ReadFileBytes(e.path()) : "") + "\n";
  }
  return all;
}

// What went wrong when the first shop user runs `reader` with a link in
// place of the file and of each folder on its way from `drive`: what
// stood there moved off the drive into `home` (the user's own) is never
// read or changed and the program says why; moved beside itself on the
// drive, it is read through the link (at the file's own name, for a file
// the program writes too, refused).
std::string ReadsOnlyInsideTheDrive(const SharedReader& reader, const fs::path& drive, const fs::path& home) {
  const OtherUser& user = kFirstShopUser;
  fs::create_directories(home);
  if (::chown(home.c_str(), user.uid, user.gid) != 0 || ::chmod(home.c_str(), 0700) != 0) {
    return "cannot give " + home.string() + " to the user\n";
  }
  std::vector<fs::path> places;
  fs::path at = drive;
  for (const fs::path& part : reader.file.lexically_relative(drive)) places.push_back(at /= part);
  std::string out;
  for (const fs::path& place : places) {
    std::error_code ec;
    const fs::path away = home / "away";
    fs::remove_all(away, ec);
    reader.make();
    ShareFolderTree(drive);
    fs::rename(place, away);
    fs::create_symlink(away, place);
    const std::string where = "a link off the drive at " + place.string() + ": ";
    const std::string before = Holding(away);
    const std::string said = AsUser(user, reader.read);
    if (said == "read" && !(reader.removes && place == reader.file)) out += where + "read\n";
    if (said.empty()) out += where + "nothing said\n";
    const std::string after = Holding(away);
    if (after != before) out += where + "what lies off the drive was changed\n";
    fs::remove(place, ec);
    fs::rename(away, place, ec);
    // Inside the drive: moved beside itself, the link followed.
    reader.make();
    ShareFolderTree(drive);
    const fs::path beside = place.parent_path() / (place.filename().string() + "-moved");
    fs::remove_all(beside, ec);
    fs::rename(place, beside);
    fs::create_symlink(beside.filename(), place);
    const std::string inside = AsUser(user, reader.read);
    const bool follows = place != reader.file || reader.followsLinkAtName;
    if (follows && inside != "read") out += "a link inside the drive at " + place.string() + ": " + inside + "\n";
    if (!follows && (inside == "read" || inside.find("link") == std::string::npos)) {
      out += "a link inside the drive at the name " + place.string() + ": " + inside + "\n";
    }
    fs::remove(place, ec);
    fs::rename(beside, place, ec);
  }
  return out;
}

// Every reader of the shared drive, and the job queue manager's Delete of
// a job with its tape, meets a link another user put at the file or at a
// folder on its way: one off the drive is refused, one inside followed.
TEST_F(SharedRightsTest, AReaderFollowsALinkOnlyInsideTheDrive) {
  const fs::path system = Tree() / "system";
  const fs::path job1 = Tree() / "user" / "prod" / "job1";
  const fs::path queue = system / "jobqueue.dat";
  std::vector<SharedWriter> writers = Writers();
  const auto writerNamed = [&](const std::string& name) {
    for (const SharedWriter& w : writers)
      if (w.name == name) return w;
    throw std::runtime_error("no writer " + name);
  };
  const auto made = [](const SharedWriter& w) {
    // Made by the other user of the shop, so this process holds nothing.
    return [w] {
      std::error_code ec;
      fs::remove_all(w.made, ec);
      if (AsUser(kSecondShopUser, [&] { return w.write(1); }) != "written") {
        throw std::runtime_error("cannot make " + w.made.string());
      }
    };
  };
  const SharedWriter design = writerNamed("a design"), nest = writerNamed("a nest"),
                     component = writerNamed("a component"), tape = writerNamed("a tape and its job");
  const std::vector<SharedReader> readers = {
      {"a design opened", design.made, made(design),
       [] {
         TestDesign doc;
         DesignDataFile held;
         try {
           LoadDesignFile(doc.design, held, doc.context);
         } catch (const DesignFileError& e) {
           return std::string(e.what());
         }
         return std::string("read");
       },
       true},
      {"a nest opened", nest.made, made(nest),
       [this] {
         boxes_.boxes.clear();
         NewNest(design_);
         NewNestHeaderOnly(design_);
         return ReadNestFile(nullptr, design_, files_) == 1 ? std::string("read") : LastBox(boxes_, "not read");
       },
       false},
      {"a component read", component.made, made(component),
       [this] {
         boxes_.boxes.clear();
         Element* read = CreateComponent(design_, "c:", "job1", "PLATE", "", 0);
         return ReadComponentFile(design_, read, files_) == 1 ? std::string("read") : LastBox(boxes_, "not read");
       },
       true},
      {"a table read", system / "material.dat",
       [=] { WriteFileBytes(system / "material.dat", "[Mat1]\r\nType=MS\r\nThickness=mm\r\nProcess=OXY\r\n"); },
       [=] {
         // The tables' reader takes what it cannot read for a missing
         // file: it says nothing of why.
         const std::string value = GetPrivateProfileString("Mat1", "Type", "", system / "material.dat");
         return value == "MS" ? std::string("read") : "not read";
       },
       true},
      {"the job queue read by the DNC server and the job queue manager", queue, made(tape),
       [] {
         std::vector<std::string> logged;
         LargeIni ini([&](int, const std::string& line) { logged.push_back(line); });
         std::string value;
         ini.LGPPIni("Burny", "00000001", "", value, 256, "c:\\nest\\system\\jobqueue.dat");
         if (!value.empty()) return std::string("read");
         std::string all;
         for (const std::string& line : logged) all += line + "\n";
         return all;
       },
       true},
      {"the job queue manager's Delete with its tape", job1 / "tape" / "H1.TAP", made(tape),
       [] {
         JobQueueConfig config;
         config.rootDir = "\\nest";
         JobQueueStore store(config);
         store.currentQueue = "Burny";
         const JobDeletion done = DeleteQueuedJob(store, "00000001", "", true);
         if (done.result != JobDeletion::Result::kDeleted) return "job not deleted: " + done.why;
         if (done.tape == JobDeletion::Tape::kDeleted) return std::string("read");
         return "tape not deleted: " + done.tapeError;
       },
       true, true},
  };
  for (const SharedReader& reader : readers) {
    SCOPED_TRACE(reader.name);
    EXPECT_EQ(ReadsOnlyInsideTheDrive(reader, install_.driveC(), Home()), "");
  }
}

}  // namespace
}  // namespace korv::testing
