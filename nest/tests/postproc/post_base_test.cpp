#include <gtest/gtest.h>

#include "common/model/containers.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;

using PostBaseTest = PostTest;

TEST_F(PostBaseTest, ProgramIdsAreCheckedByLengthAndCharacters) {
  struct Case {
    const char* id;  // null: no text
    int numeric;
    int valid;
  };
  const Case cases[] = {
      {"123456", 1, 1},  {"1234567", 1, 0}, {"12-4", 1, 0}, {"12-4", 0, 1},   {"AB_1", 0, 0},
      {"abC-9", 0, 1},   {"", 0, 0},        {nullptr, 0, 0}, {"12 4", 0, 0},   {"A1", 1, 0},
  };
  auto pp = Post("ProgIDLen=6\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id != nullptr ? c.id : "(null)");
    pp->settings.progIDNumeric = c.numeric;
    EXPECT_EQ(pp->IsValidProgID(c.id), c.valid);
  }
}

TEST_F(PostBaseTest, PaddingFillsToTheLengthFromTheLeft) {
  struct Case {
    int pad, numeric, length;
    const char* id;
    const char* padded;
  };
  const Case cases[] = {
      {1, 1, 8, "123", "00000123"}, {1, 0, 8, "123", "     123"}, {0, 1, 8, "123", "123"},
      {1, 1, 3, "12345", "345"},    {1, 1, 14, "7", "00000000000007"},
  };
  auto pp = Post();
  for (const Case& c : cases) {
    pp->settings.progIDPad = c.pad;
    pp->settings.progIDNumeric = c.numeric;
    pp->settings.progIDLen = c.length;
    EXPECT_EQ(pp->PadProgID(c.id), c.padded) << c.id << " " << c.length;
  }
}

TEST_F(PostBaseTest, StoringAProgramIdPadsItInTheNestAndMarksTheDocumentOnlyWhenItChanged) {
  auto pp = Post("ProgIDLen=6\r\nProgIDPad=1\r\nProgIDNumeric=1\r\n");
  EXPECT_EQ(pp->StoreProgID("1234"), 1);
  EXPECT_EQ(ui.modified, 0) << "the same text changes nothing";
  pp->StoreProgID("77");
  EXPECT_EQ(NestProgramId(header), "000077");
  EXPECT_EQ(ui.modified, 1);
  EXPECT_EQ(pp->FormatBlockNumber(), "N10");
  EXPECT_EQ(pp->FormatBlockNumber(), "N11");
}

TEST_F(PostBaseTest, TheNestGivesPierceTimeThicknessAndThePlasmaProcess) {
  auto pp = Post();
  EXPECT_DOUBLE_EQ(pp->pierceTime, 2.5);
  EXPECT_DOUBLE_EQ(pp->thickness, 10);
  EXPECT_EQ(pp->plasmaProcess, 0);
  testing::WriteFileBytes(install.driveC() / "nest" / "user" / "prod" / "job1" / "material.dat",
                          "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=plasma\r\n");
  testing::RecordingPost plasma(&ui);
  plasma.plasmaByMaterial = true;
  plasma.SetNest(header);
  EXPECT_EQ(plasma.plasmaProcess, 1) << "a class that cuts plasma by the material, with a process named plasma in any case";
  testing::RecordingPost other(&ui);
  other.plasmaByMaterial = false;
  other.SetNest(header);
  EXPECT_EQ(other.plasmaProcess, 0);
}

class OptionsDialogTest : public PostTest {
 protected:
  Element* AddStartMarker(Point at) {
    Element* marker = AllocateElement(design, kStartKind);
    marker->marker.position = at;
    AppendToContainer(design, marker);
    return marker;
  }
};

TEST_F(OptionsDialogTest, ACancelledDialogChangesNothing) {
  auto pp = Post();
  header->nest.looping = 1;
  ui.options = [](NestPostProcessor& p) {
    p.options.looping = 0;
    return 0;
  };
  EXPECT_EQ(pp->RunOptionsDialog(), 0);
  EXPECT_EQ(header->nest.looping, 1);
  EXPECT_EQ(ui.modified, 0);
}

TEST_F(OptionsDialogTest, ChangedOptionsGoBackToTheNestAndTheSwitchesAreReadAgain) {
  auto pp = Post();
  ProgramConfiguration().user.Nest.PrePiercingEnabled = true;
  header->nest.prePiercePlate = 1;
  header->nest.markPlateFirst = 0;
  ui.options = [this](NestPostProcessor& p) {
    EXPECT_EQ(p.options.prePiercePlate, 1);
    EXPECT_EQ(p.options.nestHasLineMarking, 0);
    EXPECT_EQ(p.options.freezeHeightWhileMarking, 0) << "marking at 3000 is below the rapid rate";
    p.options.looping = 1;
    p.options.tracePlateOutline = 1;
    p.options.markPlateFirst = 1;  // the nest has no marking: not stored
    ProgramConfiguration().user.PostProcess.ToPrinter = true;
    ProgramConfiguration().user.PostProcess.Start = kChoiceLeft;
    return 1;
  };
  EXPECT_EQ(pp->RunOptionsDialog(), 1);
  EXPECT_EQ(header->nest.looping, 1);
  EXPECT_EQ(header->nest.tracePlateOutline, 1u);
  EXPECT_EQ(header->nest.markPlateFirst, 0u);
  EXPECT_EQ(ui.modified, 1);
  EXPECT_EQ(pp->output.printer, 1);
  EXPECT_EQ(pp->startCorner, kStartLeft);
  EXPECT_EQ(pp->origin, (Point{0, 0}));
  EXPECT_EQ(pp->nestName, "plate7");
}

TEST_F(OptionsDialogTest, TheStartCornerPlacesTheOrigin) {
  struct Case {
    int start;
    bool marker;
    Point origin;
  };
  const Case cases[] = {
      {kChoiceLeft, false, {0, 0}},
      {kChoiceRight, false, {0, 1500}},
      {kStartUser, false, {5, 7}},  // the datum of the nest file
      {kStartUser, true, {40, 60}},  // the start marker (stays for the rest)
  };
  header->nest.datum = {5, 7};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    if (c.marker) AddStartMarker({40, 60});
    ProgramConfiguration().user.PostProcess.Start = kChoiceRight;
    auto pp = Post("PlateClampIncX=500\r\n");
    ui.options = [&c](NestPostProcessor&) {
      ProgramConfiguration().user.PostProcess.Start = c.start;
      return 1;
    };
    ASSERT_EQ(pp->RunOptionsDialog(), 1);
    EXPECT_EQ(pp->origin, c.origin);
    EXPECT_EQ(pp->lastMoveEnd, c.origin);
    EXPECT_EQ(pp->lastLineTo, c.origin);
    EXPECT_EQ(pp->outsideWindow, 0);
    if (c.start == kStartUser) {
      EXPECT_EQ(pp->startCorner, kStartUser);
      EXPECT_EQ(ProgramConfiguration().user.PostProcess.Start, kChoiceRight) << "the setting keeps its corner";
    }
  }
}

TEST_F(OptionsDialogTest, AnUnknownStartCornerAbandonsTheRunWithItsMessage) {
  auto pp = Post();
  ui.options = [](NestPostProcessor&) {
    ProgramConfiguration().user.PostProcess.Start = 201;
    return 1;
  };
  EXPECT_THROW(pp->RunOptionsDialog(), PostProcessAbort);
  EXPECT_EQ(ui.Told(), std::vector<std::string>{"string 50540"});
}

TEST_F(OptionsDialogTest, TheRemoteDriveIsSettledBeforeTheDialogChecksTheQueue) {
  ProgramConfiguration().system.RemoteDrive = "C:";
  ProgramConfiguration().system.JobQueueFile = "x:\\nest\\system\\jobqueue.dat";
  ProgramConfiguration().user.CurrentProdDrive = "c:";
  auto pp = Post();
  std::string seen;
  ui.options = [&seen](NestPostProcessor& p) {
    seen = p.JobQueueFilePath();
    return 1;
  };
  pp->RunOptionsDialog();
  EXPECT_EQ(seen, "C:\\nest\\system\\jobqueue.dat");
  EXPECT_EQ(ProgramConfiguration().system.JobQueueFile, seen) << "for the rest of the program's run";
}

}  // namespace
}  // namespace korv
