// The road of one part through the programs themselves, each started
// offscreen through its own start-up on one installation whose root is
// "\nest": the part drawn in the design program and made a component, the
// component nested on a plate, the nest post-processed into a Burny tape
// in the job queue (these three in the CAD programs' own process, see
// road_cad_steps.cpp), the job listed by the job queue manager, served by
// the DNC server to a simulated Burny control on a pseudo-terminal, and the
// tape shown by the tape viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/burny_control.h"
#include "e2e/burny_download.h"
#include "e2e/forms_program.h"
#include "e2e/road_install.h"
#include "e2e/road_names.h"
#include "jobqueue/manager/main_form.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/process/process.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"
#include "tapetools/viewer/jorrel_frame.h"
#include "tapetools/viewer/view_window.h"

namespace korv::e2e {
namespace {

// The DNC server's clock starts here; the job's new stamp tells this time.
const LocalDateTime kServerStart{2026, 12, 13, 6, 0, 0, 0};
constexpr const char* kServerStartStamp = "2612130600";

// A job of the job queue file: its key and value.
struct QueuedJob {
  std::string programId;
  std::string tapePath;
  std::string transmissions;  // as written, with its leading blank
  std::string stamp;
};

// The jobs of one queue of the job queue file, in file order.
std::vector<QueuedJob> JobsOf(const std::string& queueFile, const std::string& queue) {
  std::vector<QueuedJob> jobs;
  bool inQueue = false;
  std::size_t at = 0;
  while (at < queueFile.size()) {
    std::size_t end = queueFile.find("\r\n", at);
    if (end == std::string::npos) end = queueFile.size();
    const std::string line = queueFile.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line[0] == '[') {
      inQueue = line == "[" + queue + "]";
      continue;
    }
    const auto equals = line.find('=');
    if (!inQueue || equals == std::string::npos || line[0] == ';') continue;
    QueuedJob job;
    job.programId = line.substr(0, equals);
    std::vector<std::string> fields;
    std::size_t from = equals + 1;
    for (;;) {
      const auto comma = line.find(',', from);
      fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    fields.resize(std::max<std::size_t>(fields.size(), 3));
    job.tapePath = fields[0];
    job.transmissions = fields[1];
    job.stamp = fields[2];
    jobs.push_back(job);
  }
  return jobs;
}

class RoadTest : public ::testing::Test {
 protected:
  // Runs one step of the CAD programs in their own process; its failures
  // are printed by it, and fail this test.
  void RunCadStep(const std::string& step) {
    SCOPED_TRACE(step);
    std::string error;
    auto child = StartProgram(testing::BinDir() / "e2e_cad_steps", {"--gtest_filter=RoadCadSteps." + step}, &error);
    ASSERT_TRUE(child.has_value()) << error;
    std::string why;
    const WaitResult result = testing::WaitForToolToEnd(*child, why);
    ASSERT_EQ(result.status, WaitStatus::kExited) << "the CAD step ended by signal " << result.signal << " " << why;
    ASSERT_EQ(result.exitCode, 0) << "the CAD step failed: its output above says how";
  }

  std::vector<QueuedJob> Jobs() {
    return JobsOf(testing::ReadFileBytes(install_.paths().jobQueueFile()), kQueueName);
  }

  // Step 4: the job queue manager lists the job in its queue; the job's
  // line in the list.
  std::string ListTheJob(const std::string& programId) {
    FormsProgram runtime({"ibrant"});
    FormDriver driver;
    JobQueueApp app;
    std::string listed;
    {
      FrmJobQueue form(app);
      form.Load();
      EXPECT_TRUE(form.Visible());
      EXPECT_EQ(form.lstQueues.Text(), kQueueName);
      for (int i = 0; i < form.lstJobs.ListCount(); ++i) {
        if (form.lstJobs.List(i).rfind("\xA0" + programId + "\xA0", 0) == 0) listed = form.lstJobs.List(i);
      }
      EXPECT_FALSE(listed.empty()) << "the job " << programId << " in the list";
      driver.Press(form.cmdClose);
      EXPECT_FALSE(form.Loaded());
    }
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "job queue manager: " << failure;
    return listed;
  }

  // Step 5: the DNC server serves the job to the simulated control, which
  // reads until it has as many bytes as `expected`, and then while more
  // keep coming; it closes with DC4. What the control received.
  std::string ServeTheJob(const std::string& programId, const std::string& expected) {
    return DownloadWithBurnyControl(
        programId, expected.size(), [this](const std::string& device) { install_.MapCom1(device); }, kServerStart);
  }

  // Step 6: the tape viewer started with the tape's path, as the job queue
  // manager starts it; the extents of what it shows hold the outline of
  // the part where it was placed.
  void ViewTheTape(const std::string& tapePath) {
    FormsProgram runtime({"jorrel", tapePath});
    FormDriver driver;
    JorrelState state;
    {
      FrmJorrel frame(state);
      frame.Show();
      frame.LoadCommandLineTape();
      driver.Pump();
      ASSERT_EQ(frame.Views().size(), 1u);
      FrmView& view = *frame.Views()[0];
      EXPECT_EQ(view.Caption(), tapePath + " (ESSI)");
      // The tape's frame is the machine's (its origin and axes as the
      // start corner puts them), so the outline is known by its shape: the
      // long straight cuts along the axes span 200 x 100, and the extents
      // of everything the viewer shows hold them.
      CPoint low{1e9, 1e9}, high{-1e9, -1e9};
      CPoint outlineLow{1e9, 1e9}, outlineHigh{-1e9, -1e9};
      for (const auto& entity : view.Entities()) {
        CPoint a, b;
        entity->GetExtents(a, b);
        low = {std::min(low.X, a.X), std::min(low.Y, a.Y)};
        high = {std::max(high.X, b.X), std::max(high.Y, b.Y)};
        const auto* line = dynamic_cast<const CLine*>(entity.get());
        if (line == nullptr || line->LAttribute.AStyle != kStyleSolid || line->Length() < 40) continue;
        const bool alongAxis = std::fabs(line->LStart.X - line->LEnd.X) < 1e-6 || std::fabs(line->LStart.Y - line->LEnd.Y) < 1e-6;
        if (!alongAxis) continue;
        outlineLow = {std::min(outlineLow.X, a.X), std::min(outlineLow.Y, a.Y)};
        outlineHigh = {std::max(outlineHigh.X, b.X), std::max(outlineHigh.Y, b.Y)};
      }
      EXPECT_NEAR(outlineHigh.X - outlineLow.X, 200, 0.11);
      EXPECT_NEAR(outlineHigh.Y - outlineLow.Y, 100, 0.11);
      EXPECT_LE(low.X, outlineLow.X);
      EXPECT_LE(low.Y, outlineLow.Y);
      EXPECT_GE(high.X, outlineHigh.X);
      EXPECT_GE(high.Y, outlineHigh.Y);
      frame.Unload();
    }
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "tape viewer: " << failure;
  }

  // The road's products become the demo installation's samples: the
  // design, the component, the nest, the tape and the job queue file as
  // the post-processing left it.
  void WriteDemoSamples(const std::string& queueFile) {
    const RoadPaths demo(testing::TestDataPath("demo"));
    for (const std::filesystem::path& old : RoadProducts(demo.root())) std::filesystem::remove(old);
    for (const std::filesystem::path& made : RoadProducts(install_.paths().root())) {
      const std::filesystem::path relative = std::filesystem::relative(made, install_.paths().root());
      std::filesystem::copy_file(made, demo.root() / relative);
    }
    testing::WriteFileBytes(demo.jobQueueFile(), queueFile);
  }

  RoadInstall install_;
};

// How many lines of a tape read exactly `line` (CR LF or LF ends).
int CountLines(const std::string& tape, const std::string& line) {
  int count = 0;
  std::size_t start = 0;
  while (start < tape.size()) {
    std::size_t end = tape.find('\n', start);
    if (end == std::string::npos) end = tape.size();
    std::size_t stop = end > start && tape[end - 1] == '\r' ? end - 1 : end;
    count += tape.compare(start, stop - start, line) == 0 ? 1 : 0;
    start = end + 1;
  }
  return count;
}

TEST_F(RoadTest, APartFromTheDrawingBoardToTheMachine) {
  RunCadStep("DrawThePart");
  RunCadStep("NestThePart");
  RunCadStep("PostProcess");

  // Step 3's result: the tape in the production folder's tape folder, its
  // job in queue Burny, not yet sent.
  const std::filesystem::path tapeFile = FindNoCase(install_.paths().prodFolder(kProdFolder) / "tape", kTapeName);
  ASSERT_FALSE(tapeFile.empty());
  const std::string tapeBytes = testing::ReadFileBytes(tapeFile);
  ASSERT_NE(WithoutHeaderLines(tapeBytes), "");
  // The outline is cut once round, from its lead-in to its overrun: each of
  // its long sides (200 mm, in tenths) is one block, once.
  EXPECT_EQ(CountLines(tapeBytes, "+2000+0"), 1);
  EXPECT_EQ(CountLines(tapeBytes, "-2000+0"), 1);
  std::vector<QueuedJob> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const QueuedJob queued = jobs[0];
  EXPECT_EQ(queued.transmissions, " 0");
  EXPECT_NE(queued.tapePath.find("\\" + std::string(kProdFolder) + "\\"), std::string::npos) << queued.tapePath;

  const std::string queueAfterPost = testing::ReadFileBytes(install_.paths().jobQueueFile());

  ListTheJob(queued.programId);

  const std::string received = ServeTheJob(queued.programId, WithoutHeaderLines(tapeBytes));
  EXPECT_EQ(received, WithoutHeaderLines(tapeBytes));
  jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].tapePath, queued.tapePath);
  EXPECT_EQ(jobs[0].transmissions, " 1");
  EXPECT_EQ(jobs[0].stamp.rfind(kServerStartStamp, 0), 0u) << jobs[0].stamp;
  EXPECT_NE(testing::ReadFileBytes(install_.paths().logFile()).find("Sent Program " + queued.programId),
            std::string::npos);

  ViewTheTape(queued.tapePath);

  // Once more with NoTapeHeader: the tape has no header lines, and the
  // control receives it byte for byte, its first line (the start code)
  // included, though the tape's path holds "\nest\user\".
  // The only machine, with no [PostProcessors] list, is the Burny one of
  // section [PostProc1].
  const std::filesystem::path configFile = install_.paths().windowsDir() / "dedever32.ini";
  const std::string config = testing::ReadFileBytes(configFile);
  ASSERT_EQ(config.find("[PostProc"), std::string::npos);
  testing::WriteFileBytes(configFile, config + "[PostProc1]\r\nNoTapeHeader=1\r\n");
  RunCadStep("PostProcess");
  const std::string bareTape = testing::ReadFileBytes(tapeFile);
  EXPECT_EQ(bareTape, WithoutHeaderLines(tapeBytes));
  jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].transmissions, " 0");
  EXPECT_EQ(ServeTheJob(queued.programId, bareTape), bareTape);
  EXPECT_EQ(Jobs()[0].transmissions, " 1");

  if (!HasFailure() && std::getenv("KORV_WRITE_DEMO") != nullptr) {
    testing::WriteFileBytes(tapeFile, tapeBytes);
    WriteDemoSamples(queueAfterPost);
  }
}

// A production folder and a nest named with letters outside ASCII, as the
// host names them (UTF-8): the post-processing writes the tape under the
// nest's name and queues its path with every byte of those letters; the job
// queue manager lists it, the DNC server finds and sends it, the tape viewer
// opens it. A job line a Windows PC wrote in its code page names the same
// tape and is served and shown as well, its line kept byte for byte.
TEST_F(RoadTest, NamesOutsideAsciiKeepEveryByteOnTheRoad) {
  const RoadPaths demo(testing::TestDataPath("demo"));
  const std::filesystem::path from = demo.prodFolder(kProdFolder);
  const std::filesystem::path folder = install_.paths().prodFolder(kAccentedProdFolder);
  for (const char* kind : {"comp", "nest", "tape"}) std::filesystem::create_directories(folder / kind);
  std::filesystem::copy_file(from / "material.dat", folder / "material.dat");
  std::filesystem::copy_file(from / "comp" / (std::string(kComponentName) + ".cmp"),
                             folder / "comp" / (std::string(kComponentName) + ".cmp"));
  std::filesystem::copy_file(FindNoCase(from / "nest", std::string(kNestName) + ".nst"),
                             folder / "nest" / kAccentedNestName);

  RunCadStep("PostProcessAccentedNest");
  const std::filesystem::path tapeFile = folder / "tape" / kAccentedTapeName;
  ASSERT_TRUE(std::filesystem::is_regular_file(tapeFile)) << "the tape under the nest's own name";
  const std::string tape = WithoutHeaderLines(testing::ReadFileBytes(tapeFile));
  ASSERT_NE(tape, "");
  std::vector<QueuedJob> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  const QueuedJob utf8 = jobs[0];
  // The command line's capitals are lower-cased, "A" to "Z" alone.
  EXPECT_EQ(utf8.tapePath, std::string("c:\\nest\\USER\\PROD\\b\xC3\xBCgel\\TAPE\\") + kAccentedTapeName);

  // The same tape as a Windows PC queues it, in Windows-1252.
  const std::string cp1252Id = "00000099";
  const std::string cp1252Path = "c:\\nest\\USER\\PROD\\B\xFCgel\\TAPE\\\xD8resund.TAP";
  const std::string queue = testing::ReadFileBytes(install_.paths().jobQueueFile());
  ASSERT_TRUE(queue.size() >= 2 && queue.compare(queue.size() - 2, 2, "\r\n") == 0) << "the queue Burny ends the file";
  testing::WriteFileBytes(install_.paths().jobQueueFile(), queue + cp1252Id + "=" + cp1252Path + ", 0, 261213115906\r\n");

  EXPECT_NE(ListTheJob(utf8.programId).find("\xC3\x98RESUND.TAP"), std::string::npos);
  EXPECT_NE(ListTheJob(cp1252Id).find("\xD8resund.TAP"), std::string::npos);

  EXPECT_EQ(ServeTheJob(utf8.programId, tape), tape);
  EXPECT_EQ(ServeTheJob(cp1252Id, tape), tape);
  jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].tapePath, utf8.tapePath);
  EXPECT_EQ(jobs[1].tapePath, cp1252Path);
  for (const QueuedJob& job : jobs) EXPECT_EQ(job.transmissions, " 1") << job.programId;
  const std::string log = testing::ReadFileBytes(install_.paths().logFile());
  EXPECT_NE(log.find("Sent Program " + utf8.programId), std::string::npos);
  EXPECT_NE(log.find("Sent Program " + cp1252Id), std::string::npos);

  ViewTheTape(utf8.tapePath);
  ViewTheTape(cp1252Path);
}

}  // namespace
}  // namespace korv::e2e
