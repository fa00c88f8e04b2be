// Shared pieces of the post-processor tests: a data tree in a temporary
// folder with a material, a process and the configuration file, a nest
// on a 3000 x 1500 plate, a post-processor that records every virtual
// operation it is asked for, and a user interface answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/tests/settings/test_install.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/tests/postproc/posts_at_once.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv::testing {

// Message boxes and warnings go to the scripted sink (a box answered Abort
// when its script runs out), a string message as the warning "string <id>";
// status texts and the options dialog recorded.
class ScriptedPostUi : public NestPostUi {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return messages.ShowMessageBox(text, caption, style);
  }
  void ShowWarning(const std::string& text) override { messages.ShowWarning(text); }
  void ShowStatusText(const std::string& text) override { status.push_back(text); }
  void ShowStringMessage(int id) override { messages.ShowWarning(FormatC("string %d", id)); }
  int RunOptions(NestPostProcessor& pp) override { return options ? options(pp) : 0; }
  void MarkDocumentModified() override { ++modified; }
  void ShowReclampShift(const Point& from, const Point& to) override {
    shifts.push_back(FormatC("%g,%g>%g,%g", from.x, from.y, to.x, to.y));
  }
  void PrepareOutput(NestPostProcessor&) override { ++prepared; }
  void ReleaseOutput(NestPostProcessor&) override { ++released; }

  // Every box ("caption|text") and warning the user was shown.
  std::vector<std::string> Told() const {
    std::vector<std::string> told = messages.CaptionsAndTexts("|");
    told.insert(told.end(), messages.warnings.begin(), messages.warnings.end());
    return told;
  }
  void ForgetTold() {
    messages.boxes.clear();
    messages.warnings.clear();
  }

  ScriptedMessageSink messages{IDABORT};
  std::vector<std::string> status;
  std::vector<std::string> shifts;
  std::function<int(NestPostProcessor&)> options;  // the dialog's answer
  int modified = 0;
  int prepared = 0;
  int released = 0;
};

// Records each virtual operation, writes each move as a tape line and keeps
// the points as a machine class does.
class RecordingPost : public NestPostProcessor {
 public:
  explicit RecordingPost(NestPostUi* ui) : NestPostProcessor(ui) {
    settings.jobQName = "RECORDER";
    tool.blockNumber = 10;
    headerMachineCode = 1;
  }
  void LoadSettings(int n) override { LoadPostProcessorSettings(n); }
  void LineTo(double x, double y) override {
    Record(FormatC("LineTo %g %g", x, y));
    WriteTapeLine(FormatC("L%g,%g", x, y), 1);
    current = lastLineTo = {x, y};
  }
  void ArcTo(double ex, double ey, double cx, double cy, int direction) override {
    Record(FormatC("ArcTo %g %g %g %g %d", ex, ey, cx, cy, direction));
    current = {ex, ey};
  }
  void KerfOff() override { Record("KerfOff"), NestPostProcessor::KerfOff(); }
  void KerfLeft() override { Record("KerfLeft"), NestPostProcessor::KerfLeft(); }
  void KerfRight() override { Record("KerfRight"), NestPostProcessor::KerfRight(); }
  void BeginLoop() override { Record("BeginLoop"); }
  void EndLoop() override { Record("EndLoop"); }
  int IsLoopActive() override { return 0; }
  void ProcessOn() override { Record("ProcessOn"), NestPostProcessor::ProcessOn(); }
  void ProcessOff() override { Record("ProcessOff"), NestPostProcessor::ProcessOff(); }
  void LowPowerPierce() override { Record("LowPowerPierce"); }
  void LowPowerCut() override { Record("LowPowerCut"); }
  void FreezeHeightControl() override { Record("Freeze"), NestPostProcessor::FreezeHeightControl(); }
  void ReleaseHeightControl() override { Record("Release"), NestPostProcessor::ReleaseHeightControl(); }
  void ProgramStop() override { Record("ProgramStop"); }
  void LineOffset(int on) override { Record(FormatC("LineOffset %d", on)); }
  void LineOn() override { Record("LineOn"), NestPostProcessor::LineOn(); }
  void LineOff() override { Record("LineOff"), NestPostProcessor::LineOff(); }
  double RoundCoordinate(double value) override { return value; }
  void LineBlock(double, double) override {}
  void ArcBlock(double, double, double, double, int) override {}

  void Record(const std::string& call) { calls.push_back(call); }
  // The calls recorded since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
};

// The data tree the post-processor reads, below folder `root` of drive C
// (the folder `driveC`), named in the program's configuration with the
// configuration file `configFile`: production folder job1 with one material
// (10 mm OXY, feed 350.7 mm/min) and its tape folder, the job queue file in
// the system folder.
inline void SetUpPostData(const std::filesystem::path& configFile, const std::filesystem::path& driveC,
                          const std::string& root) {
  ProgramConfiguration() = Configuration{};
  Configuration& c = ProgramConfiguration();
  c.configurationFile = configFile;
  c.system.NestRootDir = "\\" + root;
  c.system.JobQueueFile = "c:\\" + root + "\\system\\jobqueue.dat";
  c.user.CurrentProdDrive = "c:";
  c.user.CurrentProdDir = "job1";
  const auto nest = driveC / root;
  std::filesystem::create_directories(nest / "user" / "prod" / "job1" / "tape");
  std::filesystem::create_directories(driveC / "aux");
  WriteFileBytes(nest / "user" / "prod" / "job1" / "material.dat",
                 "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n");
  WriteFileBytes(nest / "system" / "mattypes.dat", "[Materials]\r\nMat1=MS\r\n[MS]\r\nDescription=Mild steel\r\n");
  WriteFileBytes(nest / "system" / "process.dat",
                 "[Processes]\r\nProcess1=OXY\r\n[OXY]\r\nRapid=8000\r\nLineMarkRate=3000\r\n"
                 "Thickness1=10mm, 2.5, 350.7, 8, 12\r\n");
}

// The nest c:job1\plate7.nst on a 3000 x 1500 x 10 plate of the material,
// program id 1234, in `design` (constructed here).
inline Element* MakePostNest(DesignDatabase& design) {
  ConstructDesign(design);
  Element* header = CreateNestHeader(design);
  header->drive = "c:";
  header->directory = "job1";
  header->name = "plate7.nst";
  header->nest.size[0] = 3000;
  header->nest.size[1] = 1500;
  header->nest.size[2] = 10;
  header->nest.materialNumber = 0;
  BuildPlateOutline(design);
  SetNestProgramId(header, "1234");
  return header;
}

// A post of `order` (its queue and its nest's program id) of the nest
// `header` by a recorder whose user is `ui`, to the tape file and the job
// queue: the tape holds "X<program id>" and then "M30" after its header;
// its program is ended once `ready` returns. Written; asked whether to
// replace the tape and answered No (by `ui`'s script, No when it has none)
// and so not written; given up on the job queue file's lock, told that it
// is in use, and not written; or failed.
inline PostEnd PostOrderThenEnd(Element* header, ScriptedPostUi& ui, const NestPostOrder& order,
                                const std::function<void()>& ready) {
  ui.ForgetTold();
  SetNestProgramId(header, order.programId);
  RecordingPost pp(&ui);
  pp.LoadSettings(0);
  pp.SetNest(header);
  pp.settings.jobQName = order.queue;
  ui.options = [](NestPostProcessor& p) {
    p.output.tapeFile = 1;
    p.output.toJobQueue = 1;
    return 1;
  };
  if (pp.RunOptionsDialog() != 1) return PostEnd::kFailed;
  pp.BuildTapePath(header->drive, header->directory);
  if (pp.OpenTapeOutput() != 1) return PostEnd::kFailed;
  pp.StartProgram();
  pp.WriteTapeLine("X" + order.programId, 1);
  pp.WriteTapeLine("M30", 1);
  ready();
  try {
    pp.EndProgram();
  } catch (const TapeReplaceDeclined&) {
    const std::vector<std::string> told = ui.Told();
    return told.size() == 1 && told[0].find("Replace it and remove") != std::string::npos ? PostEnd::kAsked
                                                                                             : PostEnd::kFailed;
  } catch (const PostProcessAbort&) {
    const std::vector<std::string> told = ui.Told();
    return told.size() == 1 && told[0].find("is in use by another program") != std::string::npos ? PostEnd::kInUse
                                                                                                 : PostEnd::kFailed;
  }
  return pp.QueueEntryResult() == 1 && ui.Told().empty() ? PostEnd::kWritten : PostEnd::kFailed;
}

// C: maps to a temporary folder holding the data tree of SetUpPostData.
class PostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpPostData(install.windowsDir() / "dedever32.ini", install.driveC(), "nest");
    header = MakePostNest(design);
  }
  void TearDown() override { DestroyDesign(design); }

  void WriteSection(const std::string& lines) { WriteFileBytes(Config(), "[PostProc1]\r\n" + lines); }
  // A recorder with the section read and the nest bound.
  std::unique_ptr<RecordingPost> Post(const std::string& section = "") {
    WriteSection(section);
    auto pp = std::make_unique<RecordingPost>(&ui);
    pp->LoadSettings(0);
    pp->SetNest(header);
    return pp;
  }

  std::filesystem::path Config() const { return install.windowsDir() / "dedever32.ini"; }
  std::filesystem::path TapeFolder() const { return install.driveC() / "nest" / "user" / "prod" / "job1" / "tape"; }
  std::filesystem::path QueueFile() const { return install.driveC() / "nest" / "system" / "jobqueue.dat"; }
  std::string Tape(const std::string& name = "PLATE7.TAP") const { return ReadFileBytes(TapeFolder() / name); }

  TestInstall install;
  ScriptedPostUi ui;
  DesignDatabase design;
  Element* header = nullptr;
};

}  // namespace korv::testing
