// The drilling dialects. Each driver configures its NC words and replaces
// the operations its machine needs; the run calls them in its fixed order
// and the factory makes them by the type code of the machine's entry.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/model/point.h"
#include "design/drill/drill_post_processor.h"

namespace korv {

// The feed of a drill diameter from the "Feedrate<k>" rows ("diameter,
// feed", ascending diameters) of section DrillPP<ppNumber>: an exact row
// within 0.0005, else the straight line from the row before (diameter 0,
// feed 0 before the first); 0 past the last row.
double FeedForDiameter(const DrillPostProcessor& pp, double diameter);

// A row of the machine's tapping table: "TapFeedrate<k>=<thread size>,<tap
// drill>,<tapping feed>". A row of the older form "<thread size>,<feed>"
// gives no tap drill.
struct TapRow {
  int index = 0;     // k
  std::string text;  // the row as written
  double thread = 0;
  double tapDrill = 0;
  double feed = 0;
  bool hasTapDrill = false;
};
// The first row of that thread size within 0.0005, or none: a tap's feed is
// its pitch times the spindle speed and its drill is the thread's own, so
// no row serves another size and no line between two rows gives one.
std::optional<TapRow> TapRowForThread(const DrillPostProcessor& pp, double thread);
// The bore of a thread: the tap drill its row gives when that is above 0
// and below the thread's size; 0 when the table gives none.
double TapDrillForThread(const DrillPostProcessor& pp, double thread);
// What the machine's table lacks to tap the thread (a phrase after "the
// machine", naming the row, its form, the section and the file), or empty
// when its row gives a tap drill and a feed.
std::string CannotTap(const DrillPostProcessor& pp, double thread);
// "has no feed for <tool> in its feed table: ...", naming the key's form,
// the section and the file; `tool` as "a 46 mm countersink".
std::string NoFeedFor(const DrillPostProcessor& pp, const std::string& tool);

// What a dialect whose cycles only drill (conversational, peck cycle)
// cannot make of a tool: a slot or a rectangle, which one hit of a drill at
// its centre would not cut; empty for any other tool.
std::string CannotMakeWithDrillsOnly(int type);

// Word-address dialects: a block number, G and M codes, coordinates.
class AnilamDrillPP : public DrillPostProcessor {
 public:
  explicit AnilamDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void EndProgram() override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override { ReadDrillPPSettings(ppNumber); }
};

// Coordinates in hundredths of a millimetre, H marks a tool's first block.
class CincinnatiDrillPP : public DrillPostProcessor {
 public:
  explicit CincinnatiDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void EndProgram() override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void StartHoleGroup(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override { ReadDrillPPSettings(ppNumber); }
};

// Every tool opens with a start sequence of M codes and ends with one.
class GekaDrillPP : public DrillPostProcessor {
 public:
  explicit GekaDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void EndProgram() override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override { ReadDrillPPSettings(ppNumber); }
};

// Peck and dwell cycles with a feed table and a tool change position.
class PeckCycleDrillPP : public DrillPostProcessor {
 public:
  explicit PeckCycleDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void EndProgram() override;
  void SetupTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void StartHoleGroup(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override;
  std::string CannotMake(int type, double size1, double size2) const override;

 private:
  double initialDepthP_ = 15, smallestDepthQ_ = 5, dwell_ = 1;
  double toolChangeX_ = 0, toolChangeY_ = 0, toolChangeZ_ = 100;
  int cycle_ = 81;
  double feed_ = 0;
};

// Fagor control in three layouts (SimpleFormat 0 full, 1 simple, 2 simple
// with a safe position).
class FagorDrillPP : public DrillPostProcessor {
 public:
  explicit FagorDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void StartBody() override;
  void EndProgram() override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void StartHoleGroup(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override;
  double SafeX() const;

 private:
  int Layout() const { return simpleFormat_ == 1 || simpleFormat_ == 2 ? simpleFormat_ : 0; }
  double minSafeDistX_ = 350, extraSafeDistX_ = 100;
  int simpleFormat_ = 0;
};

// What the two Ficep dialects share: heads D, M and S drilling side by side
// along X, the plate pushed through in whole clamp steps.
class FicepDrillBase : public DrillPostProcessor {
 public:
  explicit FicepDrillBase(DrillPostEnvironment env);
  void StartProgram() override;
  void StartClampRegion(double position, double step) override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void StartHoleGroup(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int s1, int s2, int s3) override;
  void ReadSettings(int ppNumber) override;

 protected:
  // One reclamp step to the current clamp position.
  virtual void WriteReclampStep(double step) = 0;
  virtual void ResetDialect() = 0;
  int UsedHeadCount() const;
  // Forgets PP and RP, then sets them for a group of more than one head.
  void FormatHeadSpacing(int ppField, int rpField);

  double clampPosition_ = 0;
  int toolType_ = -1;
  double size1_ = 0, size2_ = 0, angle_ = 0, corner_ = 0;
  double drillSize_ = 0;
  double markingDrillSize_ = 22, reclampWithdraw_ = 20;
  int holeCount_ = 0;
  Point groupPosition_{};
  bool headUsed_[3] = {false, false, false};
  Point headPosition_[3] = {};
};

// Line-oriented program opening with "N:" and the program ID.
class FicepDrillPP : public FicepDrillBase {
 public:
  explicit FicepDrillPP(DrillPostEnvironment env);
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void EndHoleGroup(int station, int type) override;

 private:
  void WriteReclampStep(double step) override;
  void ResetDialect() override;
  bool toolBlockDue_ = false;
  bool previousHeads_[3] = {false, false, false};
};

// Sectioned file: [PRF], [MAT], [HEAD], [SHF], [HOL], [LIN].
class FicepPrfDrillPP : public FicepDrillBase {
 public:
  explicit FicepPrfDrillPP(DrillPostEnvironment env);
  void EndHoleGroup(int station, int type) override;

 private:
  enum Section { kNoSection, kShiftSection, kHoleSection, kLineSection };
  void WriteReclampStep(double step) override;
  void ResetDialect() override { section_ = kNoSection; }
  Section section_ = kNoSection;
};

// Conversational language: BEGIN PGM, TOOL DEF, TOOL CALL, a pecking cycle
// per tool, labelled subroutines, END PGM.
class ConversationalDrillPP : public DrillPostProcessor {
 public:
  explicit ConversationalDrillPP(DrillPostEnvironment env);
  void StartProgram() override;
  void StartBody() override;
  void EndProgram() override;
  void SetupTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void SelectTool(int station, int type, double size1, double size2, double angle, double corner) override;
  void ToolChange(int station, int type) override;
  void DrillAt(double x, double y, int head) override;
  void GetStationText(int station, std::string* text, int, int, int) override;
  void ReadSettings(int ppNumber) override;
  std::string CannotMake(int type, double size1, double size2) const override;

 private:
  void WriteCycleLine(const char* letter, char mode, int decimals, double value);
  // Defines the station's tool unless the tape's last definition of that
  // number is already this one.
  void DefineTool(int station, double radius);
  double finalX_ = 0, finalY_ = 0, finalZ_ = 100;
  double toolChangeX_ = 0, toolChangeY_ = 0, toolChangeZ_ = 100;
  double setupClearance_ = 5, markingDepth_ = 1, drillAngle_ = 118, overrun_ = 0;
  bool multiStation_ = false;
  int holeCount_ = 0;
  double depth_ = 0, feed_ = 0, radius_ = 0;
  // The radius each tool number was last defined with on the tape.
  std::map<int, double> defined_;
};

}  // namespace korv
