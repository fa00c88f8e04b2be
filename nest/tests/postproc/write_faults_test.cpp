// A post-processing run under write faults: its tape, the tape's auxiliary
// copy and its job queue entry are each the old or the new one afterwards
// (the queue entry as the job queue manager reads it), and a failed write
// makes the run fail, told in a box.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/model/containers.h"
#include "jobqueue/tests/store/queued_job.h"
#include "nest/postproc/post_factory.h"
#include "nest/postproc/post_run.h"
#include "nest/tests/postproc/post_fixture.h"
#include "platform/clock/calendar.h"
#include "platform/clock/clock.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

class PostWriteFaults : public testing::PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    PostFactory() = PostFactoryState{};
    PostFactory().make = [](int, NestPostUi* ui, int) -> std::unique_ptr<NestPostProcessor> {
      return std::make_unique<testing::RecordingPost>(ui);
    };
    testing::WriteFileBytes(Config(), "[PostProcessors]\r\nPostProc1=Burny,1\r\n[PostProc1]\r\nJobQName=PLASMA1\r\n"
                                      "NoTapeHeader=1\r\nAuxFilePath=c:\\aux\r\n");
    testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n[PLASMA1]\r\nKEEP=c:\\x.tap, 0\r\n");
    move = AllocateElement(design, kIcmKind);
    move->icm.start = {0, 1500};
    AppendToContainer(design, move);
  }
  void TearDown() override {
    PostFactory() = PostFactoryState{};
    PostTest::TearDown();
  }

  // A whole run through the post-processing command's entry point: the two
  // versions move to another point and are queued at another time. True
  // when the run reported success without a word; a failed one must have
  // said why. A tape that cannot be opened is given up at its box (Abort)
  // and the run goes on without it: that run said why.
  // A run that wrote everything may still have told what the drive
  // reported after a file was in place: that is a failure told.
  bool Run(bool newer) {
    const int result = RunPost(newer);
    if (result == 1) {
      for (const std::string& box : ui.Told()) {
        EXPECT_TRUE(box.rfind(kTapeCannotOpen, 0) == 0 || box.find(kUnconfirmed) != std::string::npos)
            << "a run that succeeded showed " << box;
      }
    } else {
      EXPECT_FALSE(ui.Told().empty()) << "a run that failed told nothing";
    }
    return result == 1 && ui.Told().empty();
  }
  static constexpr char kTapeCannotOpen[] = "Open Tape File|Can't open file\n";
  static constexpr char kUnconfirmed[] = " was written, but the drive reported an error after it: ";

  // The run itself: its result, its boxes in ui.Told().
  int RunPost(bool newer) {
    move->icm.end = newer ? Point{200, 300} : Point{100, 100};
    TestClock queuedAt(LocalFromEpoch(newer ? 946782245 : 946695845));
    ui.ForgetTold();
    ui.options = [this](NestPostProcessor& pp) {
      pp.output.tapeFile = 1;
      pp.output.toJobQueue = 1;
      pp.BuildTapePath(header->drive, header->directory);
      return 1;
    };
    return PostProcessNest(header, ui);
  }

  // The tape and its copy as the machine control reads them, and the queue
  // entry as the job queue manager reads it, beside the entry it keeps.
  std::vector<std::optional<std::string>> Output() {
    return {Bytes(TapeFolder() / "PLATE7.TAP"), Bytes(install.driveC() / "aux" / "1234.TAP"),
            testing::QueuedJobView("PLASMA1", "1234", "KEEP")};
  }

  static std::optional<std::string> Bytes(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return testing::ReadFileBytes(file);
  }

  Element* move = nullptr;
};

TEST_F(PostWriteFaults, TheTapeItsCopyAndItsQueueEntryAreEachTheOldOrTheNewOne) {
  auto writer = testing::VersionedFilesWriter(
      "post-processor tape, its auxiliary copy and its job queue entry",
      {TapeFolder(), install.driveC() / "aux", QueueFile().parent_path()}, [&](bool newer) { return Run(newer); },
      [&] { return Output(); });
  // Each of the three marked read-only is refused with its own box for a
  // file that cannot be opened or created.
  writer.expectToldCannotOpen = [&](const std::filesystem::path& file) {
    const std::string told = ui.Told().empty() ? std::string() : ui.Told().front();
    const std::string name = file.filename().string();
    if (name == "PLATE7.TAP") {
      EXPECT_EQ(told, kTapeCannotOpen + std::string("c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP"));
    } else if (name == "1234.TAP") {
      EXPECT_EQ(told, "Create Auxiliary Tape|Can't create file\nC:\\AUX\\1234.TAP");
    } else {
      EXPECT_EQ(told.rfind("Post Processing|Can't add the tape c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP to the job "
                           "queue\n",
                           0),
                0u)
          << told;
    }
  };
  const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
  EXPECT_EQ(figures.steps, 18) << "the tape, its copy and the queue file, six steps each";
  EXPECT_EQ(figures.readOnlyRuns, 3);
  EXPECT_EQ(figures.faults, 0);
}

// The tape, its copy or the job queue file put in place before the drive
// reported an error (its close, its folder's flush) is written: the run
// ends as one that wrote its tape, its copy and its job, once each, and one
// box says which file the drive reported an error for, naming it as the
// user knows it. Nothing says the job was not queued.
TEST_F(PostWriteFaults, AFileTheDriveDidNotConfirmIsWrittenOnceAndTold) {
  ASSERT_EQ(RunPost(true), 1);
  const std::vector<std::optional<std::string>> written = Output();
  int result = 0;
  const int runs = testing::ForEachFailureAfterRename(
      [&] { ASSERT_EQ(RunPost(false), 1); },
      [&] { result = RunPost(true); },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Output(), written);
        const std::vector<std::string> boxes = ui.Told();
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& told = boxes.front();
        EXPECT_NE(told.find(kUnconfirmed), std::string::npos) << told;
        EXPECT_EQ(told.find(install.driveC().string()), std::string::npos) << told;
      });
  EXPECT_EQ(runs, 12) << "the tape's, its copy's and the queue file's close and folder flush";
}

}  // namespace
}  // namespace korv
