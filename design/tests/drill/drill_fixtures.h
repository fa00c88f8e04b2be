// Shared pieces of the drilling tests: a data tree in a temporary folder
// with a configuration file and a job queue file, hole sets made on a
// design, and a driver that records every operation the run calls.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/holes/hole_set.h"
#include "common/model/design_database.h"
#include "design/drill/drill_post_processor.h"
#include "platform/clock/calendar.h"
#include "platform/clock/clock.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"
#include "platform/text/c_locale.h"

namespace korv::testing {

// 2000-01-02 03:04:05 UTC, in seconds since the epoch.
inline constexpr std::int64_t kQueueMoment = 946782245;

// C: maps to a temporary folder holding nest\user\prod\PROD1\tape and
// nest\system; the configuration file lies in the Windows directory. The
// clock stands at the moment kQueueMoment, which stamps queue entries.
class DrillTree {
 public:
  DrillTree() {
    std::filesystem::create_directories(TapeFolder());
    std::filesystem::create_directories(Drive() / "nest" / "system");
    std::filesystem::create_directories(Drive() / "aux");
  }
  std::filesystem::path Drive() const { return install_.Drive('c'); }
  std::filesystem::path TapeFolder() const { return Drive() / "nest" / "user" / "prod" / "PROD1" / "tape"; }
  std::filesystem::path Config() const { return install_.windowsDir() / "dedever32.ini"; }
  std::filesystem::path QueueFile() const { return Drive() / "nest" / "system" / "jobqueue.dat"; }
  void WriteConfig(const std::string& section) { WriteFileBytes(Config(), "[DrillPP1]\r\n" + section); }

  DrillPostEnvironment Environment(DrillPostUi* ui) const {
    DrillPostEnvironment env;
    env.configurationFile = Config();
    env.rootDir = "\\nest";
    env.jobQueueFile = "c:\\nest\\system\\jobqueue.dat";
    env.currentProdDrive = "c:";
    env.ui = ui;
    return env;
  }
  std::filesystem::path MapMissingDrive(char letter) { return install_.MapMissingDrive(letter); }
  TestClock& Clock() { return clock_; }

 private:
  ScratchInstall install_;
  TestClock clock_{LocalFromEpoch(kQueueMoment)};
};

// Message boxes go to the scripted sink (answered Abort when its script
// runs out), status texts are recorded.
class ScriptedUi : public DrillPostUi {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return messages.ShowMessageBox(text, caption, style);
  }
  void ShowWarning(const std::string& text) override { messages.ShowWarning(text); }
  void ShowStatusText(const std::string& text) override { status.push_back(text); }
  ScriptedMessageSink messages{kAnswerAbort};
  std::vector<std::string> status;
};

// A driver that writes nothing of its own and records the operations.
class RecordingDriver : public DrillPostProcessor {
 public:
  explicit RecordingDriver(DrillPostEnvironment env) : DrillPostProcessor(std::move(env)) { queueName_ = "TESTMC"; }
  void ReadSettings(int n) override { ReadDrillPPSettings(n); }
  void StartProgram() override {
    calls.push_back("StartProgram");
    DrillPostProcessor::StartProgram();
  }
  void StartBody() override { calls.push_back("StartBody"); }
  void EndProgram() override { calls.push_back("EndProgram"); }
  void EndHoles() override {
    calls.push_back("EndHoles");
    if (!failWith.empty()) FailOutput(failWith);
  }
  void StartClampRegion(double position, double step) override {
    calls.push_back(FormatC("StartClampRegion %g %g", position, step));
  }
  void EndClampRegion() override { calls.push_back("EndClampRegion"); }
  void SetupTool(int station, int type, double s1, double s2, double a, double c) override {
    calls.push_back(FormatC("SetupTool %d %d %g %g %g %g", station, type, s1, s2, a, c));
  }
  void SelectTool(int station, int type, double, double, double, double) override {
    calls.push_back(FormatC("SelectTool %d %d", station, type));
  }
  void ToolChange(int station, int type) override { calls.push_back(FormatC("ToolChange %d %d", station, type)); }
  void StartHoleGroup(int station, int) override { calls.push_back(FormatC("StartHoleGroup %d", station)); }
  void EndHoleGroup(int station, int) override { calls.push_back(FormatC("EndHoleGroup %d", station)); }
  void DrillAt(double x, double y, int head) override {
    calls.push_back(FormatC("DrillAt %g %g %d", x, y, head));
    WriteTapeLine(FormatC("X%gY%g", x, y), 1);
  }
  // Gives tests the driver's defaults.
  void SetDefaults(int useName, int len, int pad, int numeric) {
    useComponentName_ = useName;
    progIDLen_ = len;
    progIDPad_ = pad;
    progIDNumeric_ = numeric;
  }
  NumberFormatField& Field(int i) { return fields_[i]; }
  void SetBlock(int number, int increment) {
    blockNumber_ = number;
    blockIncrement_ = increment;
  }
  std::vector<std::string> calls;
  std::string failWith;  // reported as the output's failure at EndHoles
};

// A regular set made and generated at `origin`.
inline Element* MakeSet(DesignDatabase& design, const HoleSetParams& params, Point origin) {
  Element* set = AppendElement(design, kSetKind);
  set->set.params = params;
  set->set.basePoint = origin;
  GenerateSetHoles(design, set);
  return set;
}

inline HoleSetParams LinearRound(int quantity, float pitch, float diameter) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  p.set.linear.quantity = static_cast<std::int16_t>(quantity);
  p.set.linear.pitch = pitch;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = diameter;
  return p;
}

}  // namespace korv::testing
