/*
 * Checks how a post processor run builds its tape and when that tape replaces the file on disk.
 * Opened takes a recorder through the options dialog, the path and the opening, in that order, and
 * the tests then drive it from StartProgram to EndProgram. Written lines gather in TapeBytes,
 * except the newest, which waits in heldLine until another line or EndProgram pushes it out.
 * Message boxes take scripted replies from ui.messages.answers, and their texts are read back
 * through ui.Told().
 */
#include <gtest/gtest.h>

#include "nest/tests/postproc/post_fixture.h"
#include "platform/fs/write_faults.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

class TapeOutputTest : public PostTest {
 protected:
  // A recorder through the dialog (tape file chosen) with its tape open.
  std::unique_ptr<RecordingPost> Opened(const std::string& section, int start = kChoiceRight) {
    auto pp = Post(section);
    ProgramConfiguration().user.PostProcess.Start = start;
    // Stands in for the user: it picks the tape file, and its 1 is what RunOptionsDialog hands
    // back.
    ui.options = [](NestPostProcessor& p) {
      p.output.tapeFile = 1;
      return 1;
    };
    EXPECT_EQ(pp->RunOptionsDialog(), 1);
    pp->BuildTapePath(header->drive, header->directory);
    EXPECT_EQ(pp->OpenTapeOutput(), 1);
    return pp;
  }
};

TEST_F(TapeOutputTest, TheTapeHasItsHeaderLinesAndEveryLineEndsWithCrLf) {
  // Looping puts LP in the first header line and kChoiceLeft puts LFT there; the run without
  // looping and with the default start further down shows only RGT.
  header->nest.looping = 1;
  auto pp = Opened("StartCode=G90,G21\r\nEndCode=M30\r\n", kChoiceLeft);
  EXPECT_EQ(pp->tapePath, "c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP");
  pp->StartProgram();
  pp->WriteTapeLine("X1", 1);
  pp->WriteEndCode();
  EXPECT_EQ(pp->TapeBytes(), "-P1234 PLATE7 . LP LFT\r\n***  3000, 1500, 1\r\nG90\r\nG21\r\nX1\r\n")
      << "the last line is held back";
  pp->heldLine += " F100";  // a machine class may still extend it
  pp->EndProgram();
  EXPECT_EQ(Tape(), "-P1234 PLATE7 . LP LFT\r\n***  3000, 1500, 1\r\nG90\r\nG21\r\nX1\r\nM30 F100\r\n");
  EXPECT_EQ(ui.status.back(),
            "Post processed nest to c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP; no job in the job queue names it: "
            "the site has no job queue file.");
  // Six lines reach the file: two of header, G90, G21, X1 and M30 F100. The count is still 7.
  EXPECT_EQ(pp->tapeLineCount, 7) << "the line held back in the last one's place counts too";
}

TEST_F(TapeOutputTest, WithoutHeaderTheTapeStartsWithTheStartCodeAndAnEmptyCodeIsAnEmptyLine) {
  struct Case {
    const char* section;
    const char* tape;
  };
  // An empty StartCode still writes one empty line, while NONE in either case writes nothing. So
  // the second case leaves just one CRLF on the tape.
  const Case cases[] = {
      {"NoTapeHeader=1\r\nStartCode=G90\r\nEndCode=M30\r\n", "G90\r\nM30\r\n"},
      {"NoTapeHeader=1\r\nStartCode=\r\nEndCode=NONE\r\n", "\r\n"},
      {"StartCode=\r\nEndCode=none\r\nFileExtension=.nc\r\n", "-P1234 PLATE7 . RGT\r\n***  3000, 1500, 1\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    auto pp = Opened(c.section);
    pp->StartProgram();
    pp->WriteEndCode();
    pp->EndProgram();
    // The third case sets its own extension, so the name to read comes from the settings.
    EXPECT_EQ(testing::ReadFileBytes(TapeFolder() / ("PLATE7" + pp->settings.fileExtension)), c.tape);
  }
}

TEST_F(TapeOutputTest, ATapeThatCannotBeCreatedIsGivenUpWithAbortAndTheRunGoesOn) {
  std::filesystem::remove_all(TapeFolder());
  // Three boxes for three answers: Retry and Ignore each lead to another failed attempt, and only
  // Abort ends the asking. OpenTapeOutput then still returns 1, as Opened checks, so the run
  // carries on without a tape.
  ui.messages.answers = {IDRETRY, IDIGNORE, IDABORT};
  auto pp = Opened("");
  EXPECT_EQ(ui.Told().size(), 3u);
  EXPECT_EQ(ui.Told()[0], "Open Tape File|Can't open file\nc:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP");
  pp->StartProgram();
  pp->EndProgram();
  EXPECT_EQ(ui.status.back(), "Post processing completed");
  EXPECT_FALSE(pp->TapeWritten());
}

TEST_F(TapeOutputTest, ANameThatWouldLeaveTheDataTreeNamesNoTape) {
  header->directory = "..\\..\\etc";
  auto pp = Post();
  pp->output.tapeFile = 1;
  // Set by hand because this test skips the options dialog.
  pp->nestName = "plate7";
  pp->BuildTapePath(header->drive, header->directory);
  EXPECT_EQ(pp->OpenTapeOutput(), 1);
  EXPECT_EQ(ui.Told().size(), 1u) << "the create box, answered Abort";
  EXPECT_FALSE(pp->TapeOpen());
}

TEST_F(TapeOutputTest, OpeningTwiceAsksWhetherToStartAgain) {
  auto pp = Opened("");
  ui.messages.answers = {IDABORT};
  // Abort here returns 0 and stops the run, unlike Abort on a failed create, which returns 1.
  EXPECT_EQ(pp->OpenTapeOutput(), 0);
  EXPECT_EQ(ui.Told().back(), "Open Tape File|Attempt to reinitialise BurnyPP object!");
}

TEST_F(TapeOutputTest, AFailedWriteAbandonsTheRunAndAnAbandonedRunLeavesTheOldTape) {
  // The old tape must survive until EndProgram has a whole new one to put in its place, so a run
  // dropped after StartProgram leaves these bytes as they were.
  testing::WriteFileBytes(TapeFolder() / "PLATE7.TAP", "old tape\r\n");
  {
    auto pp = Opened("StartCode=G90\r\n");
    pp->StartProgram();
    pp->Cleanup();  // abandoned before the end
  }
  EXPECT_EQ(Tape(), "old tape\r\n");

  auto pp = Opened("StartCode=G90\r\n");
  pp->StartProgram();
  // Removed only after the opening has succeeded, so the failure first shows in EndProgram, which
  // tells the user and throws PostProcessAbort.
  std::filesystem::remove_all(TapeFolder());
  EXPECT_THROW(pp->EndProgram(), PostProcessAbort);
  EXPECT_EQ(ui.Told().back(), "Post Processing|End - error closing file");
  EXPECT_FALSE(pp->TapeWritten());
  EXPECT_FALSE(std::filesystem::exists(TapeFolder() / "PLATE7.TAP"));
}

// The box names the cause that was met: a full drive (at the first byte
// or part way) says so and names the tape, so the user can make room and
// post again; a folder gone or a disk that fails keeps the usual heading.
TEST_F(TapeOutputTest, AFullDriveIsNamedWhenTheTapeCannotBeWritten) {
  const std::string full =
      "Post Processing|End - error closing file\nThe drive is full: no room for\n"
      "c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP";
  const std::string other = "Post Processing|End - error closing file";
  const struct {
    const char* name;
    std::optional<std::size_t> freeBytes;
    int failAtStep;
    bool removeFolder;
    std::string told;
  } cases[] = {
      {"drive full", 0, 0, false, full},
      {"drive full part way", 10, 0, false, full},
      {"disk error", std::nullopt, 2, false, other},
      {"folder gone", std::nullopt, 0, true, other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFileBytes(TapeFolder() / "PLATE7.TAP", "old tape\r\n");
    auto pp = Opened("StartCode=G90\r\n");
    pp->StartProgram();
    // Must come after Opened, or the create box would appear there instead of the error at the
    // end.
    if (c.removeFolder) std::filesystem::remove_all(TapeFolder());
    WriteFaultPlan plan;
    plan.freeBytes = c.freeBytes;
    plan.failAtStep = c.failAtStep;
    {
      // Scoped to EndProgram alone, so the plan is gone before the checks below and before the
      // next case sets up its files.
      ScopedWriteFaultPlan installed(plan);
      EXPECT_THROW(pp->EndProgram(), PostProcessAbort);
    }
    EXPECT_EQ(ui.Told().back(), c.told);
    EXPECT_FALSE(pp->TapeWritten());
    // With the folder removed the old tape went too, so there is nothing to compare.
    if (!c.removeFolder) {
      EXPECT_EQ(Tape(), "old tape\r\n");
    }
    std::filesystem::create_directories(TapeFolder());
  }
}

}  // namespace
}  // namespace korv
