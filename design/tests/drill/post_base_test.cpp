/*
 * Checks how a drill tape is composed and filed, from one word laid out by NumberFormatField up to
 * the finished tape, its auxiliary copy and its job queue entry. The field tests stand alone; the
 * others share a fixture with a one-component design, a folder tree for settings, tapes and queue,
 * and a scripted user interface that keeps boxes and status lines. A driver reads its settings,
 * opens the tape, starts the program, takes blocks and ends the post, which puts the tape in place
 * and queues its job. Listing and auxiliary copy are taken after that end.
 */
#include <gtest/gtest.h>

#include "design/drill/drill_post_processor.h"
#include "design/tests/drill/drill_fixtures.h"
#include "platform/clock/calendar.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/testing/started_program.h"
#include "platform/testing/not_a_file.h"

#include <filesystem>

namespace korv {
namespace {

using testing::DrillTree;
using testing::RecordingDriver;
using testing::ScriptedUi;

TEST(NumberFormatField, NumbersAreLaidOutByWidthAndDecimals) {
  struct Case {
    int width, decimals;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {4, 3, 7.25, "0007.250"}, {1, -2, 5.0, "5"},      {1, -2, 1234.5, "1234.5"}, {-1, 0, 81, "81"},
      {4, 0, 12, "0012"},       {-1, 2, 3.14159, "3.14"}, {-5, 4, 2.5, "2.5000"},  {0, -3, 12.5, "12.5"},
  };
  for (const Case& c : cases) {
    NumberFormatField f;
    f.Configure({.order = 1, .letter = "X", .sign = kSignNone, .width = c.width, .decimals = c.decimals});
    f.FormatValue(c.value);
    EXPECT_EQ(f.Text(), std::string("X") + c.text) << c.width << " " << c.decimals << " " << c.value;
  }
}

// The sign is settled after rounding to the decimals written: -0.0004 at three places is zero, so
// it gives X0, X+0 or X 0 and no minus. Mode '#' drops the sign, '-' writes just a minus, '+'
// writes either sign and a blank holds the sign's place for positive values. Modes '!' and '$'
// ignore the number and write letter and suffix alone.
TEST(NumberFormatField, SignModesScaleAndFixedWords) {
  struct Case {
    char mode;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {'#', -12.5, "X12.5;"}, {'-', -12.5, "X-12.5;"}, {'-', 12.5, "X12.5;"},   {'+', 12.5, "X+12.5;"},
      {'+', -12.5, "X-12.5;"}, {' ', 3, "X 3;"},       {' ', -3, "X-3;"},       {'-', -0.0004, "X0;"},
      {'+', -0.0004, "X+0;"},  {' ', -0.0004, "X 0;"}, {'!', 99, "X;"},         {'$', 5, "X;"},
  };
  for (const Case& c : cases) {
    NumberFormatField f;
    f.Configure({.order = 1, .letter = "X", .sign = c.mode, .width = -1, .decimals = -3, .suffix = ";"});
    f.FormatValue(c.value);
    EXPECT_EQ(f.Text(), c.text) << c.mode << " " << c.value;
  }
  // With no decimals set, -0.3 would round to zero by itself; scaled by 10 it is -3, and the minus
  // must survive.
  NumberFormatField scaled;
  scaled.Configure({.order = 1, .letter = "F", .sign = kSignMinusOnly, .width = -1, .scale = 10.0});
  scaled.FormatValue(-0.3);
  EXPECT_EQ(scaled.Text(), "F-3") << "the sign comes from the value before scaling";
  // A text word gets its content through SetText instead of FormatValue, and letter and suffix
  // enclose it like a pair of brackets.
  NumberFormatField text;
  text.Configure({.order = 1, .letter = "(", .sign = kTextWord, .width = 0, .suffix = ")"});
  text.SetText("HELLO");
  EXPECT_TRUE(text.IsChanged());
  EXPECT_EQ(text.Text(), "(HELLO)");
}

// A modal word stays in force on the machine until another value replaces it, so a field reports a
// change only against the value it last took as new. TakeText hands the word over and clears the
// change; Forget drops the remembered value so that the next one is written even if equal.
TEST(NumberFormatField, ModalWordsAreWrittenOnlyWhenTheyChange) {
  NumberFormatField f;
  f.FormatValue(1);
  EXPECT_FALSE(f.IsChanged()) << "a field not configured ignores everything";
  f.Configure({.order = 3, .letter = "X", .sign = kSignNone, .width = -1, .decimals = 3});
  f.FormatValue(10.0);
  EXPECT_TRUE(f.IsChanged());
  std::string out;
  f.TakeText(&out);
  EXPECT_FALSE(f.IsChanged());
  // This value is within the tolerance and must not become the new reference. If it did, the
  // 10.0005 below would be just 0.0001 away and go unwritten, and a slow drift in small steps
  // would be lost from the tape.
  f.FormatValue(10.0004);
  EXPECT_FALSE(f.IsChanged()) << "0.0004 apart";
  f.FormatValue(10.0005);
  EXPECT_TRUE(f.IsChanged()) << "0.0005 apart";
  f.TakeText(&out);
  f.Forget();
  f.FormatValue(10.0005);
  EXPECT_TRUE(f.IsChanged()) << "after Forget the same value is written";
  EXPECT_DOUBLE_EQ(f.GetLastValue(), 10.0005);
}

// Gives each test a fresh design, folder tree and scripted user interface. Drivers hold on to the
// component and report to ui, so they have to be gone before TearDown destroys the design; as
// locals of the test body they are.
class PostBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConstructDesign(design);
    component = CreateComponent(design, "c:", "PROD1", "bracket.cmp", "", 0);
    component->cmp.lowerLeft = {0, 0};
    // The sizes and the datum have fractions or odd halves on purpose of the token test:
    // whole-number tokens cut instead of rounding, so 301.7 becomes 301, half of it, 150.85,
    // becomes 150, half of 151 becomes 75, and 12.9 becomes 12.
    component->cmp.upperRight = {301.7, 151};
    component->cmp.description->cmpDesc.drillDatum = {12.9, 7};
  }
  void TearDown() override { DestroyDesign(design); }
  // The order matters: the machine section has to be on disk before ReadSettings looks for it, and
  // the component is set first. A second call in the same test writes the section anew, while a
  // driver made earlier keeps the settings it has already read.
  std::unique_ptr<RecordingDriver> Driver(const std::string& section) {
    tree.WriteConfig(section);
    auto pp = std::make_unique<RecordingDriver>(tree.Environment(&ui));
    pp->SetComponent(component);
    pp->ReadSettings(1);
    return pp;
  }
  // Reads the tape under its default name, the component's base name in upper case with .TAP.
  // Tests that change the extension or rename the tape have to build their own path.
  std::string Tape() { return testing::ReadFileBytes(tree.TapeFolder() / "BRACKET.TAP"); }
  // The tape posted with its job queued, as the run posts it with To
  // Jobqueue ticked: what QueueEntryResult then says.
  static int QueuedPost(RecordingDriver& pp) {
    pp.SetQueueJob(true);
    // A tape that does not open gives -1, which cannot be mistaken for the 0 (entry refused) and 1
    // (nothing went wrong) that QueueEntryResult gives.
    if (pp.OpenTapeFile(nullptr) != 1) return -1;
    pp.StartProgram();
    pp.EndPostProcess();
    return pp.QueueEntryResult();
  }
  DrillTree tree;
  ScriptedUi ui;
  DesignDatabase design;
  Element* component = nullptr;
};

// Covers values given, given empty and left out. The extension is turned to upper case, "1000mm"
// is read as 1000 with its unit ignored, and a missing StartCode reads as NONE. With the X axis
// reversed, X 10 is tested as -10 and just meets MinXLimit, while 10.001 becomes -10.001 and falls
// outside.
TEST_F(PostBaseTest, SettingsAndTheTapePath) {
  auto pp = Driver(
      "FileExtension=.nc\r\nMinXLimit=-10\r\nMaxYLimit=500\r\nSpindles=\r\nPlateClampIncX=1000mm\r\n"
      "JobQName=DRILL2\r\nProgIDLen=-20\r\nReverseXAxis=1\r\n");
  EXPECT_EQ(pp->TapePath(), "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.NC");
  EXPECT_EQ(pp->BaseName(), "BRACKET");
  EXPECT_EQ(pp->QueueName(), "DRILL2");
  EXPECT_EQ(pp->spindles, 1) << "an empty value counts 1";
  EXPECT_DOUBLE_EQ(pp->plateClampIncX, 1000);
  EXPECT_DOUBLE_EQ(pp->minSpindleSep, 1);
  EXPECT_EQ(pp->StartCode(), "NONE");
  EXPECT_EQ(pp->IsWithinLimits(10, 500), 1) << "bounds included; X reversed";
  EXPECT_EQ(pp->IsWithinLimits(10.001, 0), 0);
  EXPECT_EQ(pp->IsWithinLimits(0, 500.001), 0);
  pp->SetProgID("123456789012345678");
  EXPECT_EQ(pp->ProgID(), "123456789012345") << "at most 15 characters";
}

TEST_F(PostBaseTest, ProgramIdFillValidationAndRecovery) {
  struct Case {
    int pad, numeric;
    const char* in;
    const char* padded;
  };
  // Filling brings the ID to the length of 8 given to SetDefaults: zeros in front for a numeric
  // ID, blanks otherwise. With filling off the ID stays as it is, however short.
  const Case pads[] = {{1, 1, "123", "00000123"}, {1, 0, "123", "     123"}, {0, 1, "123", "123"}};
  auto pp = Driver("");
  for (const Case& c : pads) {
    pp->SetDefaults(0, 8, c.pad, c.numeric);
    EXPECT_EQ(pp->PadProgID(c.in), c.padded);
  }
  struct Valid {
    int numeric;
    const char* id;
    int valid;
  };
  // A numeric ID takes digits alone; otherwise letters, digits and a hyphen pass but an underscore
  // does not. The length limit is 8, so nine letters fail and eight digits pass, and an empty ID
  // fails in either mode.
  const Valid checks[] = {{1, "12A", 0}, {0, "AB-12", 1}, {0, "AB_12", 0}, {0, "ABCDEFGHI", 0},
                          {0, "", 0},    {1, "12345678", 1}};
  for (const Valid& v : checks) {
    pp->SetDefaults(0, 8, 0, v.numeric);
    EXPECT_EQ(pp->ValidateProgID(v.id), v.valid) << v.id;
  }
  // The ID is looked for in the -P word of the existing tape's header first. The first argument of
  // SetDefaults permits the component's name as a substitute, so BRACKET comes back only while
  // there is no tape; once one starts with -P123, 123 wins although the substitute is still
  // permitted.
  std::string id;
  pp->SetDefaults(0, 8, 0, 0);
  EXPECT_EQ(pp->ReadProgIDFromTape(&id), 0) << "no tape, no component name";
  pp->SetDefaults(1, 8, 0, 0);
  EXPECT_EQ(pp->ReadProgIDFromTape(&id), 1);
  EXPECT_EQ(id, "BRACKET");
  testing::WriteFileBytes(tree.TapeFolder() / "BRACKET.TAP", "-P123 BRACKET.TAP\r\nG90\r\n");
  EXPECT_EQ(pp->ReadProgIDFromTape(&id), 1);
  EXPECT_EQ(id, "123");
  testing::WriteFileBytes(tree.TapeFolder() / "BRACKET.TAP", "G90\r\n");
  // The substitute is switched off again, so a tape without a -P header yields no ID.
  pp->SetDefaults(0, 8, 0, 0);
  EXPECT_EQ(pp->ReadProgIDFromTape(&id), 0);
}

// A comma in a code setting ends a line, so two in a row give an empty one. Known tokens are
// replaced, while an unknown @Odd@ and an unclosed @open reach the tape as typed. @BlockNo@ takes
// the next number and @BlockNo3@ does so with three digits: numbering from 1 gives N1, then N002,
// and leaves 3 as the next.
TEST_F(PostBaseTest, CodesTokensAndHeldLinesMakeTheTape) {
  auto pp = Driver(
      "StartCode=%@ProgID@ @CmpX@x@CmpY@ h@HalfCmpX@/@HalfCmpY@,,T@Thickness@ D@DatumX@/@DatumY@,@Odd@ @open\r\n"
      "EndCode=N@BlockNo@,N@BlockNo3@,M30\r\n");
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  // The program ID is set after the tape is opened and still appears in the header line, so the
  // header must not be fixed at opening.
  pp->SetProgID("77");
  pp->SetBlock(1, 1);
  pp->StartProgram();
  pp->WriteEndCode();
  EXPECT_EQ(pp->BlockNumber(), 3);
  ASSERT_EQ(pp->EndPostProcess(), 1);
  EXPECT_EQ(Tape(),
            "-P77 BRACKET.TAP\r\n%77 301x151 h150/75\r\n\r\nT0 D12/7\r\n@Odd@ @open\r\nN1\r\nN002\r\nM30\r\n");
  EXPECT_EQ(ui.status.back(),
            "Post processed component to C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP; no job in the job queue "
            "names it: the site has no job queue file.");
  // The listing holds each code line after a block opener.
  ASSERT_EQ(pp->StartListing(), 1);
  int column = 0;
  std::string text;
  // The opener carries no text position, which the column of -1 tells; the code line follows on
  // the next call.
  pp->NextListingLine(&column, &text);
  EXPECT_EQ(column, -1);
  pp->NextListingLine(&column, &text);
  EXPECT_EQ(text, "%77 301x151 h150/75");

  auto none = Driver("StartCode=none\r\nEndCode=\r\nNoTapeHeader=1\r\n");
  ASSERT_EQ(none->OpenTapeFile(nullptr), 1);
  none->StartProgram();
  none->WriteEndCode();
  none->EndPostProcess();
  EXPECT_EQ(Tape(), "\r\n") << "NONE writes nothing, an empty code one empty line";
}

// Words are sorted by their order number and, when equal, by field index: X (field 3) and Z (field
// 4) share order 1 and precede Y of order 2. Q with order 37 stays off the tape although it has a
// value.
TEST_F(PostBaseTest, BlocksComeOutInOrderAndEmptyBlocksAreNotWritten) {
  auto pp = Driver("NoTapeHeader=1\r\n");
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  pp->SetBlock(10, 5);
  pp->Field(2).Configure({.order = 2, .letter = "Y", .sign = kSignMinusOnly, .width = -1, .decimals = -3,
      .listingColumn = 10});
  pp->Field(3).Configure({.order = 1, .letter = "X", .sign = kSignMinusOnly, .width = -1, .decimals = -3});
  pp->Field(4).Configure({.order = 1, .letter = "Z", .sign = kSignMinusOnly, .width = -1, .decimals = -3,
      .listingColumn = 20});
  pp->Field(5).Configure({.order = 37, .letter = "Q", .sign = kSignMinusOnly, .width = -1, .decimals = -3,
      .listingColumn = 30});
  pp->Field(2).FormatValue(2);
  pp->Field(3).FormatValue(1);
  pp->Field(4).FormatValue(3);
  pp->Field(5).FormatValue(4);
  // OutputBlock returns the number the next block will have, 10 + 5 = 15, or 0 when no word
  // changed. An empty block uses up no number, so the next one written is still 15.
  EXPECT_EQ(pp->OutputBlock(), 15);
  pp->Field(3).FormatValue(1);
  EXPECT_EQ(pp->OutputBlock(), 0) << "nothing changed";
  EXPECT_EQ(pp->BlockNumber(), 15);
  // Fields 0 and 1 are the block-number words, so their text comes from the block counter. N is
  // written by default, as in N15X7.
  pp->Field(0).Configure({.order = 0, .letter = "N", .sign = kSignNone, .width = -1});
  pp->Field(1).Configure({.order = 0, .letter = "H", .sign = kSignNone, .width = -1});
  pp->Field(3).FormatValue(7);
  EXPECT_EQ(pp->OutputBlock(), 20);
  // The value 0 merely calls for field 1: the block then carries the current number, 20, under H
  // in place of N.
  pp->Field(1).FormatValue(0);
  EXPECT_EQ(pp->OutputBlock(), 25) << "the second block-number word once";
  pp->EndPostProcess();
  EXPECT_EQ(Tape(), "X1Z3Y2\r\nN15X7\r\nH20\r\n");
}

// A new tape is written beside the old one and takes its place only when the post ends well, so
// dropping it midway must leave the old bytes and no extra file.
TEST_F(PostBaseTest, AFailedOrAbandonedTapeLeavesTheOldTapeAlone) {
  testing::WriteFileBytes(tree.TapeFolder() / "BRACKET.TAP", "OLD TAPE\r\n");
  auto pp = Driver("");
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  pp->StartProgram();
  pp->DiscardTape();
  EXPECT_EQ(Tape(), "OLD TAPE\r\n");
  std::size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(tree.TapeFolder())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file stays behind";

  std::filesystem::remove_all(tree.TapeFolder());
  auto missing = Driver("");
  // Retry runs into the same missing folder and brings a second box, and Abort then makes the
  // opening fail; hence two boxes for one call.
  ui.messages.answers = {4, kAnswerAbort};  // Retry, then Abort
  EXPECT_EQ(missing->OpenTapeFile(nullptr), 0);
  ASSERT_EQ(ui.messages.boxes.size(), 2u);
  EXPECT_EQ(ui.messages.CaptionsAndTexts("|")[0], "Open Tape File|Can't open file\nC:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP");
  EXPECT_EQ(ui.messages.Styles()[0], static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONSTOP));

  // The tape path is built from the component's directory, so one that climbs out with ".." is
  // refused by name. That happens before any attempt to open the file: the folder is still missing
  // here, yet the box speaks of the name and offers no second round.
  component->directory = "..\\..\\X";
  auto unsafe = Driver("");
  ui.messages.boxes.clear();
  EXPECT_EQ(unsafe->OpenTapeFile(nullptr), 0);
  ASSERT_EQ(ui.messages.boxes.size(), 1u);
  EXPECT_NE(ui.messages.CaptionsAndTexts("|")[0].find("is not a valid filename"), std::string::npos);
}

// By default the copy is named after the program ID and loses its header line; the second case
// turns both off and sets an extension of its own, which is put in upper case like the tape's.
TEST_F(PostBaseTest, TheAuxiliaryCopyEqualsTheTapeButItsHeader) {
  struct Case {
    const char* section;
    const char* auxName;
    bool stripped;
  };
  const Case cases[] = {
      {"AuxFilePath=c:\\aux\r\n", "77.TAP", true},
      {"AuxFilePath=c:\\aux\r\nAuxUseProgID=0\r\nAuxNoTapeHeader=0\r\nAuxFileExtension=.txt\r\n", "BRACKET.TXT",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    auto pp = Driver(std::string(c.section) + "StartCode=G90\r\n");
    ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
    pp->SetProgID("77");
    pp->StartProgram();
    pp->DrillAt(1, 2, 1);
    pp->EndPostProcess();
    ASSERT_EQ(pp->CreateAuxiliaryTape(), 1);
    const std::string tape = Tape();
    const std::string copy = testing::ReadFileBytes(tree.Drive() / "aux" / c.auxName);
    // Cutting after the first line feed removes exactly the header line "-P77 BRACKET.TAP", and
    // the remaining bytes must match.
    EXPECT_EQ(copy, c.stripped ? tape.substr(tape.find('\n') + 1) : tape);
    EXPECT_EQ(tape, "-P77 BRACKET.TAP\r\nG90\r\nX1Y2\r\n");
  }
}

// A name the user gives the tape: upper case, the machine's extension when
// it has none, in the tape folder; a name no tape there can have, or one
// the queue entry cannot hold, leaves the tape as it was named.
TEST_F(PostBaseTest, ATapeNamedAnewKeepsToTheNameRuleAndTakesTheMachinesExtension) {
  struct Case {
    std::string typed;
    std::string expected;  // empty: refused
  };
  // The folder has 29 characters, so 50 letters and ".NC" make a path of 82, and one letter more
  // is refused. An extension is added only if the name has none, so A.B.C stays. Refused are
  // blanks at either end, path and wildcard characters, Windows device names even with an
  // extension, and a comma, which separates the parts of a queue value.
  const Case cases[] = {
      {"bracket2", "BRACKET2.NC"},
      {"P102.tnc", "P102.TNC"},
      {"A.B.C", "A.B.C"},
      {std::string(50, 'B'), std::string(50, 'B') + ".NC"},
      {std::string(51, 'B'), ""},
      {"", ""},
      {".NC", ""},
      {"X.", ""},
      {" X", ""},
      {"X ", ""},
      {"X\t", ""},
      {"X .tnc", "X .TNC"},
      {"A\\B", ""},
      {"..\\X", ""},
      {"C:X", ""},
      {"CON", ""},
      {"lpt1.txt", ""},
      {"A*B", ""},
      {"A,B", ""},
  };
  const std::string folder = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto pp = Driver("FileExtension=.nc\r\n");
    const bool taken = !c.expected.empty();
    EXPECT_EQ(pp->NameTape(c.typed), taken);
    // A refused name must change nothing, so both path and name are still those made from the
    // component.
    const std::string name = taken ? c.expected : "BRACKET.NC";
    EXPECT_EQ(pp->TapePath(), folder + name);
    EXPECT_EQ(pp->TapeName(), name);
  }
}

// The tape, its header, its queue entry and a copy named after the tape go
// by the new name; the program ID stays.
TEST_F(PostBaseTest, ATapeNamedAnewIsWrittenQueuedAndCopiedUnderThatName) {
  // Entries are added to an existing queue file only, so it has to be there before the post ends.
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
  auto pp = Driver("AuxFilePath=c:\\aux\r\nAuxUseProgID=0\r\nAuxNoTapeHeader=0\r\n");
  ASSERT_TRUE(pp->NameTape("bracket2"));
  pp->SetProgID("77");
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  pp->StartProgram();
  pp->DrillAt(1, 2, 1);
  // The wish to queue is read when the post ends, so it may still be set after blocks have been
  // written.
  pp->SetQueueJob(true);
  ASSERT_EQ(pp->EndPostProcess(), 1);
  ASSERT_EQ(pp->QueueEntryResult(), 1);
  ASSERT_EQ(pp->CreateAuxiliaryTape(), 1);
  const std::string tape = testing::ReadFileBytes(tree.TapeFolder() / "BRACKET2.TAP");
  EXPECT_EQ(tape, "-P77 BRACKET2.TAP\r\nX1Y2\r\n");
  EXPECT_EQ(testing::ReadFileBytes(tree.Drive() / "aux" / "BRACKET2.TAP"), tape);
  EXPECT_FALSE(std::filesystem::exists(tree.TapeFolder() / "BRACKET.TAP"));
  EXPECT_EQ(GetPrivateProfileString("TESTMC", "77", "", tree.QueueFile()),
            "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET2.TAP, 0");
}

// A tape written without a job that names it is said on the status line,
// with why: the machine's control cannot call it by its number.
TEST_F(PostBaseTest, TheStatusLineSaysWhenNoJobNamesTheTapeWritten) {
  const std::string processed = "Post processed component to C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP";
  struct Case {
    const char* what;
    bool queueFile, toJobqueue, progID;
    const char* why;  // none: the job was queued
  } cases[] = {
      {"queued", true, true, true, nullptr},
      {"To Jobqueue cleared", true, false, true, "To Jobqueue was not ticked"},
      {"no queue file", false, true, true, "the site has no job queue file"},
      {"no program ID", true, true, false, "it has no program ID"},
  };
  // Apart from the first, each case lacks exactly one condition for a job. The status line and
  // NoJobReason have to give the same reason, and both stay free of it when the job was queued.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The queue file of the case before would otherwise let the case without one find a file.
    std::filesystem::remove(tree.QueueFile());
    if (c.queueFile) testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=0\r\n");
    auto pp = Driver("");
    if (c.progID) pp->SetProgID("77");
    pp->SetQueueJob(c.toJobqueue);
    ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
    pp->StartProgram();
    ASSERT_EQ(pp->EndPostProcess(), 1);
    EXPECT_EQ(ui.status.back(), c.why == nullptr ? processed : processed + "; no job in the job queue names it: " + c.why + ".");
    EXPECT_EQ(pp->NoJobReason(), c.why == nullptr ? "" : c.why);
  }
}

TEST_F(PostBaseTest, QueueValuesForBothFileVersions) {
  struct Case {
    const char* queueFile;
    const char* expected;
  };
  // Version 0 stores the path and a 0; version 1 adds a time stamp as a third part. An existing
  // section gets the key after its last entry and keeps the others, while a missing section is
  // added at the end behind an empty line.
  const Case cases[] = {
      {"[System]\r\nFileVersion=0\r\n[TESTMC]\r\nOTHER=c:\\x.tap, 3\r\n",
       "[System]\r\nFileVersion=0\r\n[TESTMC]\r\nOTHER=c:\\x.tap, 3\r\n"
       "77=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP, 0\r\n"},
      {"[System]\r\nFileVersion=1\r\n",
       "[System]\r\nFileVersion=1\r\n\r\n[TESTMC]\r\n77=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP, 0, %s\r\n"},
  };
  for (const Case& c : cases) {
    testing::WriteFileBytes(tree.QueueFile(), c.queueFile);
    auto pp = Driver("");
    EXPECT_EQ(QueuedPost(*pp), 1) << "no program ID, nothing to write";
    EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), c.queueFile);
    pp->SetProgID("77");
    EXPECT_EQ(QueuedPost(*pp), 1);
    std::string expected = c.expected;
    std::size_t stamp = expected.find("%s");
    // The stamp is in local time, so the expected one is worked out through the same conversion
    // and the test holds in whatever time zone it runs.
    if (stamp != std::string::npos) expected.replace(stamp, 2, JobStamp(LocalFromEpoch(946782245)));
    EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), expected);
  }
  EXPECT_EQ(JobStamp(LocalFromEpoch(946782245)).size(), 12u);

  std::filesystem::remove(tree.QueueFile());
  auto pp = Driver("");
  pp->SetProgID("77");
  EXPECT_EQ(QueuedPost(*pp), 1);
  EXPECT_FALSE(std::filesystem::exists(tree.QueueFile())) << "a missing queue file takes no entry";
  EXPECT_EQ(pp->IsProgIDQueued("77"), 0);
}

// A queue file that is there but cannot take the entry (read-only, no file
// at all) is told with the tape that was written and is not queued; only a
// site without a queue file takes no entry without a word.
TEST_F(PostBaseTest, AQueueFileThatCannotTakeTheEntryIsToldWithTheTape) {
  for (const testing::FileStandIn& standIn : testing::UnwritableStandIns("[System]\r\nFileVersion=1\r\n")) {
    SCOPED_TRACE(standIn.name);
    std::filesystem::remove_all(tree.QueueFile());
    standIn.place(tree.QueueFile());
    ui.messages.boxes.clear();
    auto pp = Driver("");
    pp->SetProgID("77");
    EXPECT_EQ(QueuedPost(*pp), 0);
    ASSERT_EQ(ui.messages.boxes.size(), 1u);
    EXPECT_EQ(ui.messages.boxes[0].caption, "Post Processing");
    EXPECT_EQ(ui.messages.boxes[0].text.rfind("Can't add the tape C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP "
                                              "to the job queue\n",
                                              0),
              0u)
        << ui.messages.boxes[0].text;
    // The reason names the file as the box does, by its drive path.
    EXPECT_EQ(ui.messages.boxes[0].text.find(tree.Drive().string()), std::string::npos) << ui.messages.boxes[0].text;
  }
  std::filesystem::remove_all(tree.QueueFile());
}

// A queue file on a drive that is not there (a network drive not mounted,
// or a letter the drive map does not give) cannot be locked, and a job in
// it may name the tape: nothing is written, and the box names the drive.
TEST_F(PostBaseTest, AQueueFileOnADriveNotThereIsToldWithTheDriveAndNothingIsWritten) {
  // Two ways for a drive to be absent: n: is in the drive map but leads to a folder that does not
  // exist, and q: has no mapping. The box has to tell them apart.
  const std::filesystem::path notMounted = tree.MapMissingDrive('n');
  const struct {
    const char* queueFile;
    std::string cause;
  } cases[] = {
      {"n:\\nest\\system\\jobqueue.dat", "Drive n: is mapped to " + notMounted.string() + ", which is not there."},
      {"q:\\nest\\system\\jobqueue.dat", "Drive q: is not in the drive map "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queueFile);
    testing::WriteFileBytes(tree.TapeFolder() / "BRACKET.TAP", "-P102 BRACKET.TAP\r\n");
    tree.WriteConfig("");
    DrillPostEnvironment env = tree.Environment(&ui);
    env.jobQueueFile = c.queueFile;
    RecordingDriver pp(env);
    pp.SetComponent(component);
    pp.ReadSettings(1);
    pp.SetProgID("77");
    ui.messages.boxes.clear();
    // The result is left unchecked on purpose of what follows: the old tape with its ID 102 must
    // be untouched, and a single box must say why.
    QueuedPost(pp);
    EXPECT_EQ(Tape(), "-P102 BRACKET.TAP\r\n");
    ASSERT_EQ(ui.messages.boxes.size(), 1u);
    EXPECT_EQ(ui.messages.boxes[0].caption, "Post Processing");
    const std::string& text = ui.messages.boxes[0].text;
    EXPECT_EQ(text.rfind(std::string("The job queue file ") + c.queueFile + " cannot be locked:\n" + c.cause, 0), 0u)
        << text;
    EXPECT_NE(text.find("\nThe tape C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\BRACKET.TAP was not written."),
              std::string::npos)
        << text;
  }
}

TEST_F(PostBaseTest, FixtureQueueFilesOfBothVersionsTakeTheEntryByteForByte) {
  for (const char* version : {"v0", "v1"}) {
    SCOPED_TRACE(version);
    const std::string name = std::string("design/drill/jobqueue_") + version;
    testing::WriteFileBytes(tree.QueueFile(), testing::ReadFileBytes(testing::TestDataPath(name + ".dat")));
    auto pp = Driver("");
    pp->SetProgID("77");
    ASSERT_EQ(QueuedPost(*pp), 1);
    std::string expected = testing::ReadFileBytes(testing::TestDataPath(name + "_after.dat"));
    // The placeholder is seven characters long; an expected file without it is compared as it
    // stands.
    const std::size_t stamp = expected.find("@STAMP@");
    if (stamp != std::string::npos) expected.replace(stamp, 7, JobStamp(LocalFromEpoch(946782245)));
    EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), expected);
  }
}

// An ID counts as queued only when its job names a different tape, since posting the same tape
// again may reuse its ID. Paths are compared without regard to case and with "..", "." and doubled
// backslashes resolved, and as a whole: bracket.tapx is another tape although it begins with this
// one's path.
TEST_F(PostBaseTest, QueuedProgramIdsAndUnsafeValues) {
  testing::WriteFileBytes(tree.QueueFile(),
                          "[TESTMC]\r\n77=c:\\nest\\user\\prod\\prod1\\tape\\bracket.tap, 0\r\n"
                          "78=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\OTHER.TAP, 0\r\n"
                          "75=c:\\nest\\user\\prod\\prod1\\tape\\..\\TAPE\\\\.\\BRACKET.TAP, 0\r\n"
                          "74=c:\\nest\\user\\prod\\prod1\\tape\\bracket.tapx, 0\r\n");
  auto pp = Driver("");
  EXPECT_EQ(pp->IsProgIDQueued("78"), 0) << "nothing is queued before a program ID is set";
  pp->SetProgID("1");
  EXPECT_EQ(pp->IsProgIDQueued("77"), 0) << "this very tape";
  EXPECT_EQ(pp->IsProgIDQueued("75"), 0) << "this very tape, spelt another way";
  EXPECT_EQ(pp->IsProgIDQueued("74"), 1) << "a tape whose path begins with this one's";
  EXPECT_EQ(pp->IsProgIDQueued("78"), 1);
  EXPECT_EQ(pp->IsProgIDQueued("79"), 0);
  // An equals sign ends the key in a queue line, so this ID would be read back as key 7 with a
  // value starting with 8. It is refused with an error, and the queue file stays byte for byte the
  // same.
  pp->SetProgID("7=8");
  // No job names the tape now, so nothing is asked.
  testing::WriteFileBytes(tree.QueueFile(), "[TESTMC]\r\n78=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\OTHER.TAP, 0\r\n");
  std::string error;
  EXPECT_EQ(pp->JobQueueValue(&error), "");
  EXPECT_FALSE(error.empty());
  const std::string before = testing::ReadFileBytes(tree.QueueFile());
  EXPECT_EQ(QueuedPost(*pp), 0);
  EXPECT_EQ(testing::ReadFileBytes(tree.QueueFile()), before);
  EXPECT_EQ(ui.messages.boxes.size(), 1u);
}

TEST_F(PostBaseTest, TheRemoteDriveRuleIsAppliedOncePerPostProcessor) {
  std::filesystem::create_directories(tree.Drive() / "nest" / "system");
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\n");
  DrillPostEnvironment env = tree.Environment(&ui);
  // The unmapped drive shows that the rule works: the entry can reach the tree's queue file only
  // if q: was replaced by C: for the access, while the setting itself must keep q:.
  env.jobQueueFile = "q:\\nest\\system\\jobqueue.dat";  // q: is not mapped
  env.remoteDrive = "C:";
  env.currentProdDrive = "c:";
  tree.WriteConfig("");
  RecordingDriver pp(env);
  pp.SetComponent(component);
  pp.ReadSettings(1);
  pp.SetProgID("5");
  EXPECT_EQ(QueuedPost(pp), 1);
  EXPECT_NE(testing::ReadFileBytes(tree.QueueFile()).find("5=C:\\NEST"), std::string::npos);
  EXPECT_EQ(pp.Environment().jobQueueFile, "q:\\nest\\system\\jobqueue.dat") << "the setting stays";
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// Two processes add 40 entries each to one queue file at the same time. Adding an entry means
// reading the file and writing it back, so without a lock around both steps one program would
// overwrite what the other had just added.
TEST_F(PostBaseTest, EntriesAddedBesideAnotherProgramAreAllKept) {
  testing::WriteFileBytes(tree.QueueFile(), "[System]\r\nFileVersion=1\r\n[OTHERMC]\r\n[TESTMC]\r\n");
  constexpr int kEach = 40;
  std::string error;
  auto child = StartProgram(testing::BinDir() / "queue_writer", {std::to_string(kEach), "PROD1"}, &error);
  ASSERT_TRUE(child.has_value()) << error;
  auto pp = Driver("");
  for (int i = 1; i <= kEach; ++i) {
    // A tape of its own for each: no job asks to be replaced.
    ASSERT_TRUE(pp->NameTape("B" + std::to_string(i)));
    pp->SetProgID(std::to_string(i));
    EXPECT_EQ(QueuedPost(*pp), 1) << i;
  }
  std::string why;
  // The file may be read only after the other program has ended, or its last entries could still
  // be missing. The limit is five minutes.
  const WaitResult done = testing::WaitForToolToEnd(*child, why, {.latestMs = 300000});
  EXPECT_EQ(done.status, WaitStatus::kExited) << why;
  EXPECT_EQ(done.exitCode, 0);
  const std::string queue = testing::ReadFileBytes(tree.QueueFile());
  for (int i = 1; i <= kEach; ++i) {
    // The line break in front ties the match to the whole key; without it, the search for 1= would
    // also be met by 11= or W1=.
    EXPECT_NE(queue.find("\r\n" + std::to_string(i) + "=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\B" + std::to_string(i) +
                         ".TAP, 0, "),
              std::string::npos)
        << i;
    EXPECT_NE(queue.find("\r\nW" + std::to_string(i) + "="), std::string::npos) << i;
  }
}

}  // namespace
}  // namespace korv
