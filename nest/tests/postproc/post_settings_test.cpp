/*
 * Checks how LoadSettings turns a numbered [PostProc] section of the configuration file into a
 * post's settings: defaults, limits, cut and upper-cased texts, and which file is read. A test
 * writes the configuration first, then constructs a RecordingPost, sets on it what a machine class
 * would where that matters, and only then calls LoadSettings, which lays the keys it finds over
 * those values. Each load goes to a new post, so nothing carries over from an earlier one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

using PostSettingsTest = PostTest;

// Loads each row's one-line section into a new post and compares a single field. Several rows
// share a key where its absent, empty, in-range and out-of-range forms must be told apart.
TEST_F(PostSettingsTest, EveryKeyHasItsDefaultAndItsClamp) {
  using Field = std::function<double(const RecordingPost&)>;
  // Returning every field as a double, whatever its own type, lets one table and one comparison
  // serve them all.
  const Field maxRadius = [](const RecordingPost& p) { return p.settings.maxRadius; };
  const Field chord = [](const RecordingPost& p) { return p.settings.chordHeight; };
  const Field maxMove = [](const RecordingPost& p) { return p.settings.maxMove; };
  const Field moveHome = [](const RecordingPost& p) { return p.settings.moveHome; };
  const Field kerfStart = [](const RecordingPost& p) { return p.settings.kerfStartMode; };
  // Reads the tool's state, not the settings: KerfStartMode must reach both, so the table checks
  // -1 in each.
  const Field kerfState = [](const RecordingPost& p) { return p.tool.kerf; };
  const Field idLen = [](const RecordingPost& p) { return p.settings.progIDLen; };
  const Field idPad = [](const RecordingPost& p) { return p.settings.progIDPad; };
  const Field idNumeric = [](const RecordingPost& p) { return p.settings.progIDNumeric; };
  const Field noHeader = [](const RecordingPost& p) { return p.settings.noTapeHeader; };
  const Field auxId = [](const RecordingPost& p) { return p.settings.auxUseProgID; };
  const Field auxNoHeader = [](const RecordingPost& p) { return p.settings.auxNoTapeHeader; };
  const Field freeze = [](const RecordingPost& p) { return p.settings.heightControlFreeze; };
  const Field arcSplit = [](const RecordingPost& p) { return p.settings.arcSplitting; };
  const Field clampInc = [](const RecordingPost& p) { return p.settings.plateClampIncX; };
  const Field openMinors = [](const RecordingPost& p) { return p.settings.lowPowerPierceOpenMinors; };
  const Field plasmaOverride = [](const RecordingPost& p) { return p.settings.plasmaOverride; };
  const Field vectorText = [](const RecordingPost& p) { return p.settings.vectorTextMarking; };
  const Field autoPierce = [](const RecordingPost& p) { return p.settings.autoPrePierceThickness; };
  const Field pierceRadius = [](const RecordingPost& p) { return p.settings.prePierceRadius; };
  const Field pierceKerf = [](const RecordingPost& p) { return p.settings.prePierceKerf; };
  const Field lowPierce = [](const RecordingPost& p) { return p.settings.lowPowerPrePierce; };
  const Field lowPierceCut = [](const RecordingPost& p) { return p.settings.lowPowerPrePierceCutting; };
  const Field onDwell = [](const RecordingPost& p) { return p.settings.heightOnDwell; };
  const Field offDwell = [](const RecordingPost& p) { return p.settings.heightOffDwell; };
  const Field punch = [](const RecordingPost& p) { return p.settings.punchEnabled; };

  struct Case {
    const char* line;  // the section's one key, or "" for none
    // Points at one of the locals above, which outlive the table.
    const Field* field;
    double expected;
  };
  // Out-of-range values are not treated alike. Some fall back to the default (MaxRadius=0.5 gives
  // 99999), some stop at a limit (ProgIDLen=20 gives 14, HeightOnDwell=-3 gives 0), and
  // ProgIDLen=-6 loses its sign and gives 6. Flags differ too: ProgIDPad=5 counts as 1,
  // PunchEnabled=2 as 0. DisableMoveHome is stored inverted, so 1 gives moveHome 0. An empty value
  // can differ from an absent key: AuxUseProgID= gives 0, no key gives 1.
  const Case cases[] = {
      {"", &maxRadius, 99999},          {"MaxRadius=0.5", &maxRadius, 99999},
      {"MaxRadius=150", &maxRadius, 150}, {"", &chord, 0.25},
      {"ChordHeight=0", &chord, 0.25},  {"ChordHeight=0.1", &chord, 0.1},
      {"", &maxMove, 99999},            {"MaxMove=0.9", &maxMove, 99999},
      {"MaxMove=400", &maxMove, 400},   {"", &moveHome, 7},
      {"DisableMoveHome=", &moveHome, 7}, {"DisableMoveHome=0", &moveHome, 1},
      {"DisableMoveHome=1", &moveHome, 0}, {"", &kerfStart, 1},
      {"KerfStartMode=2", &kerfStart, 1}, {"KerfStartMode=-1", &kerfStart, -1},
      {"KerfStartMode=-1", &kerfState, -1}, {"KerfStartMode=0", &kerfState, 0},
      {"KerfStartMode=-2", &kerfStart, 1}, {"", &idLen, 8},
      {"ProgIDLen=-6", &idLen, 6},      {"ProgIDLen=20", &idLen, 14},
      {"", &idPad, 1},                  {"ProgIDPad=0", &idPad, 0},
      {"ProgIDPad=5", &idPad, 1},       {"ProgIDNumeric=3", &idNumeric, 1},
      {"", &noHeader, 0},               {"NoTapeHeader=1", &noHeader, 1},
      {"", &auxId, 1},                  {"AuxUseProgID=", &auxId, 0},
      {"", &auxNoHeader, 1},            {"AuxNoTapeHeader=", &auxNoHeader, 0},
      {"", &freeze, 0},                 {"HeightControlFreeze=2", &freeze, 0},
      {"HeightControlFreeze=1", &freeze, 1}, {"", &arcSplit, 0},
      {"ArcSplitting=2", &arcSplit, 1}, {"", &clampInc, 0},
      {"PlateClampIncX=-5", &clampInc, 0}, {"PlateClampIncX=500", &clampInc, 500},
      {"LowPowerPierceOpenMinors=3", &openMinors, 1}, {"PlasmaOverride=7", &plasmaOverride, 1},
      {"VectorTextMarking=1", &vectorText, 1}, {"", &autoPierce, 1000},
      {"AutoPrePierceThickness=-1", &autoPierce, 0}, {"", &pierceRadius, 1},
      {"PrePierceRadius=-1", &pierceRadius, 0}, {"PrePierceKerf=-1", &pierceKerf, -1},
      {"LowPowerPrePierce=4", &lowPierce, 1}, {"LowPowerPrePierceCutting=1", &lowPierceCut, 1},
      {"", &onDwell, 2},                {"HeightOnDwell=-3", &onDwell, 0},
      {"", &offDwell, 2},               {"HeightOffDwell=0.5", &offDwell, 0.5},
      {"", &punch, 0},                  {"PunchEnabled=2", &punch, 0},
      {"PunchEnabled=1", &punch, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A row with an empty line writes just a line end, so the section holds no key and the default
    // shows.
    WriteSection(std::string(c.line) + "\r\n");
    RecordingPost pp(&ui);
    // Class defaults a machine class might set.
    pp.settings.moveHome = 7;
    pp.settings.progIDLen = 8;
    pp.settings.progIDPad = 1;
    // Has to come after the class defaults, which it would otherwise not find to keep. The 7 in
    // moveHome proves the keeping, since DisableMoveHome=0 and =1 give 1 and 0.
    pp.LoadSettings(0);
    EXPECT_DOUBLE_EQ((*c.field)(pp), c.expected);
  }
}

TEST_F(PostSettingsTest, TextsAreCutToTheirFieldsAndKeepTheClassDefaults) {
  const std::string longCode(100, 'G');
  WriteSection("FileExtension=.nc\r\nAuxFileExtension=.longer\r\nAuxFilePath=d:\\dnc\\out\r\nJobQName=\r\n"
               "StartCode=" + longCode + "\r\nPunchOnCode=P1234567890123456789\r\nLineOffCode=\r\n");
  RecordingPost pp(&ui);
  // These three codes take different paths: endCode and lineOnCode have no key in the section and
  // must survive, while LineOffCode is present but empty and must wipe L0.
  pp.settings.endCode = "M30";
  pp.settings.lineOffCode = "L0";
  pp.settings.lineOnCode = "L1";
  pp.LoadSettings(0);
  const PostProcSettings& s = pp.settings;
  EXPECT_EQ(s.fileExtension, ".NC");
  EXPECT_EQ(s.auxFileExtension, ".LON");
  EXPECT_EQ(s.auxFilePath, "D:\\DNC\\OUT");
  EXPECT_EQ(s.jobQName, "RECORDER") << "an empty queue name keeps the class's";
  EXPECT_EQ(s.startCode, std::string(79, 'G'));
  EXPECT_EQ(s.endCode, "M30");
  EXPECT_EQ(s.punchOnCode, "P12345678901234");
  EXPECT_EQ(s.lineOffCode, "") << "a key given empty replaces the class default";
  EXPECT_EQ(s.lineOnCode, "L1");
  // Neither this test nor its section sets this text or the next, so both show built-in defaults.
  EXPECT_EQ(s.textMarkFontSizeCode, "225");
  EXPECT_EQ(s.textMarkOffsetOffCode, "12");

  // The empty JobQName above could not show the length limit, so a second section does: 40
  // characters are cut to 31.
  WriteSection("JobQName=" + std::string(40, 'Q') + "\r\n");
  RecordingPost named(&ui);
  named.LoadSettings(0);
  EXPECT_EQ(named.settings.jobQName, std::string(31, 'Q'));
}

// LoadSettings counts from 0 and the sections from 1, so index 1 reads [PostProc2] and yields 20,
// not 10.
TEST_F(PostSettingsTest, TheSectionIsNumberedFromOneAndTheOlderConfigurationNameServes) {
  // The current file must be gone first: while it exists it is preferred, as the second half
  // shows.
  std::filesystem::remove(Config());
  testing::WriteFileBytes(install.windowsDir() / "zovazer.ini",
                          "[PostProc1]\r\nMaxRadius=10\r\n[PostProc2]\r\nMaxRadius=20\r\n");
  Configuration config;
  ReadConfiguration(config, install.windowsDir());
  ProgramConfiguration().configurationFile = config.configurationFile;
  RecordingPost second(&ui);
  second.LoadSettings(1);
  EXPECT_DOUBLE_EQ(second.settings.maxRadius, 20);

  testing::WriteFileBytes(Config(), "[PostProc1]\r\nMaxRadius=30\r\n");
  // The choice between the two names is made here, so this has to run again once both files exist.
  // The older file still says 10 for this section, which tells the two apart.
  ReadConfiguration(config, install.windowsDir());
  ProgramConfiguration().configurationFile = config.configurationFile;
  RecordingPost first(&ui);
  first.LoadSettings(0);
  EXPECT_DOUBLE_EQ(first.settings.maxRadius, 30) << "the current name wins over the older one";
  RecordingPost missing(&ui);
  // Index 5 means [PostProc6], which the file lacks, so the field gets its default.
  missing.LoadSettings(5);
  EXPECT_DOUBLE_EQ(missing.settings.maxRadius, 99999);
}

}  // namespace
}  // namespace korv
