// A nest posted to a tape that another machine's queue names, at the real
// screen: Nest/Post Process asks, once the tape is made, before writing over
// it; No leaves the tape and both queues as they were and opens the options
// again with the tape's name selected, and the post goes on under the name
// typed over it, taking that tape and the machine's own queue entry while
// the other queue's job keeps the first tape.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/nest_desktop.h"
#include "desktop/wait_for.h"
#include "platform/testing/test_files.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOptionsTitle = "Post Processor Options";
constexpr const char* kOtherQueue = "TNC drill";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The line of `text` (CR LF lines) holding `part`; empty when none does.
std::string LineHolding(const std::string& text, const std::string& part) {
  const std::size_t at = Lower(text).find(Lower(part));
  if (at == std::string::npos) return {};
  const std::size_t begin = text.rfind('\n', at);
  const std::size_t end = text.find("\r\n", at);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  return text.substr(from, (end == std::string::npos ? text.size() : end) - from);
}

// The ESSI moves of a tape as the tape viewer reads them.
std::size_t ViewerEntities(const fs::path& tape) {
  TapeEntityList entities;
  TapeLoad load;
  load.tape = TextLineReader(testing::ReadFileBytes(tape));
  load.entities = &entities;
  ParseEssiTape(load);
  return entities.size();
}

class NestPostQueuedTapeTest : public NestDesktopTest {
 protected:
  fs::path Tapes() const { return fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "tape"; }
  fs::path QueueFile() const { return fs::path(DriveC()) / "nest" / "system" / "jobqueue.dat"; }

  // The tape of the tape folder whose name, without its extension, is
  // `stem` in any case.
  std::optional<fs::path> TapeNamed(const std::string& stem) const {
    for (const auto& entry : fs::directory_iterator(Tapes())) {
      if (Lower(entry.path().stem().string()) == stem) return entry.path();
    }
    return std::nullopt;
  }

  // Nest/Post Process with the options as they stand, up to the dialog
  // taking the keys.
  TopWindow OpenPostOptions() {
    Menu("n", "p");
    TopWindow options = WaitForWindow(kOptionsTitle);
    EXPECT_NE(options.id, 0u);
    EXPECT_TRUE(WaitForActive(kOptionsTitle)) << Diagnose();
    return options;
  }
};

TEST_F(NestPostQueuedTapeTest, ATapeAnotherQueueNamesIsAskedAboutAndMayBeNamedAnew) {
  fs::copy_file(testing::TestDataPath("nest") / "openings" / "ring.cmp",
                fs::path(DriveC()) / "nest" / "user" / "prod" / "job1" / "comp" / "ring.cmp");
  ASSERT_NO_FATAL_FAILURE(StartOnNewNest("shared"));
  ASSERT_NO_FATAL_FAILURE(AddComponentAt("ring", 1000, 300));

  // The first post: the tape and its job in the demo machine's queue.
  ASSERT_NE(OpenPostOptions().id, 0u);
  input().Key("Return");
  ASSERT_NO_FATAL_FAILURE(BackInMain(kOptionsTitle));
  std::optional<fs::path> tape;
  ASSERT_TRUE(WaitFor([&] { return (tape = TapeNamed("shared")).has_value(); })) << "no tape\n" << Diagnose();
  std::string queue;
  std::string job;
  ASSERT_TRUE(WaitFor([&] {
    queue = testing::ReadFileBytes(QueueFile());
    job = LineHolding(queue, tape->filename().string());
    return !job.empty();
  })) << "the tape is not queued\n" << queue;

  // The job moves to another machine's queue, as a post for that machine
  // under the same nest name would have put it there.
  const std::string otherJob = "[" + std::string(kOtherQueue) + "]\r\n00009999" + job.substr(job.find('=')) + "\r\n";
  queue.erase(queue.find(job), job.size() + 2);
  queue += otherJob;
  testing::WriteFileBytes(QueueFile(), queue);
  const std::string firstTape = testing::ReadFileBytes(*tape);

  // The second post asks, naming the tape and the job; No writes nothing
  // and opens the options again, the tape's name selected: what is typed
  // replaces it, and the post goes on.
  TopWindow options = OpenPostOptions();
  ASSERT_NE(options.id, 0u);
  input().Key("Return");
  TopWindow box = WaitForAnother(kMessageTitle, options.id);
  ASSERT_NE(box.id, 0u) << Diagnose();
  ExpectScreenMatches(box, "pellion_tape_queued_elsewhere");
  ASSERT_TRUE(WaitForKeysIn(box)) << Diagnose();
  input().Key("alt+n");
  TopWindow again = WaitForAnother(kOptionsTitle, options.id);
  ASSERT_NE(again.id, 0u) << "No did not open the options again\n" << Diagnose();
  ASSERT_TRUE(WaitForActive(kOptionsTitle)) << Diagnose();
  EXPECT_EQ(testing::ReadFileBytes(*tape), firstTape);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()), queue);
  input().Type("shared2");
  input().Key("Return");
  ASSERT_NO_FATAL_FAILURE(BackInMain(kOptionsTitle));
  std::optional<fs::path> renamed;
  ASSERT_TRUE(WaitFor([&] { return (renamed = TapeNamed("shared2")).has_value(); })) << "no tape\n" << Diagnose();
  std::string after;
  ASSERT_TRUE(WaitFor([&] {
    after = testing::ReadFileBytes(QueueFile());
    return !LineHolding(after, renamed->filename().string()).empty();
  })) << "the new tape is not queued\n" << after;

  EXPECT_EQ(testing::ReadFileBytes(*tape), firstTape) << "the other machine's tape was written over";
  EXPECT_NE(after.find(otherJob), std::string::npos) << "the other queue's job changed\n" << after;
  const std::string firstName = Lower(tape->filename().string()) + ",";
  EXPECT_EQ(Lower(after).find(firstName), Lower(after).rfind(firstName)) << "another job names the first tape\n"
                                                                          << after;
  EXPECT_EQ(ViewerEntities(*renamed), ViewerEntities(*tape)) << "the tape named anew is not the nest's";
  EXPECT_GT(ViewerEntities(*renamed), 0u);
  EXPECT_TRUE(HandledAllInput()) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop
