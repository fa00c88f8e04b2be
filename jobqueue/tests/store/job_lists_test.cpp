/*
 * Exercises the code that fills tape lists and job directory lists, which reads real folders, a
 * list file or a tape directory library depending on the store's currentDirType. Each test lays
 * out files under the fixture's c_ folder, points a store at a scripted message sink, then fills a
 * list that records what it is given. The message sink is shared by successive fills, so its boxes
 * and beeps add up over a test. The last test replaces the fake library function with the real
 * library and a key file built through the engine.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "jobqueue/store/avl_library.h"
#include "jobqueue/store/job_queue_store.h"
#include "formshared/message_sink.h"
#include "tapedir/avl_key_file.h"
#include "jobqueue/tests/store/store_fixture.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

class RecordingList : public ListSink {
 public:
  void Clear() override { items.clear(); }
  void AddItem(const std::string& text) override { items.push_back(text); }
  // The starting entry shows up in the first comparison if a fill adds names without calling Clear
  // first.
  std::vector<std::string> items{"stale"};
};

using JobListsTest = testing::StoreFixture;

TEST_F(JobListsTest, TapeListByDirectoryType) {
  auto tape = c_ / "vendrake" / "user" / "prod" / "job7" / "tape";
  std::filesystem::create_directories(tape / "sub");
  // Mixed case and a sibling folder are deliberate: the expected names are lower-cased and sorted,
  // and "sub" is not among them.
  for (const char* name : {"B2.TAP", "a1.tap", "Note.txt"}) WriteFileBytes(tape / name, "");
  testing::ScriptedMessageSink messages(kFormAnswerOk);
  JobQueueStore store(Config());
  store.messages = &messages;
  RecordingList list;

  FillTapeList(store, list, "c:", "JOB7");
  EXPECT_EQ(list.items, (std::vector<std::string>{"a1.tap", "b2.tap", "note.txt"}));
  // The three names from the previous fill must be gone, so a refused directory name still clears
  // the list.
  FillTapeList(store, list, "c", "..");
  EXPECT_TRUE(list.items.empty());
  FillTapeList(store, list, "c:", "NOJOB");
  EXPECT_TRUE(list.items.empty());

  // AVL: the names the tape directory library returns, in its order.
  static std::string seenDrive, seenDirectory;
  // Static because the lambda below must convert to a plain function pointer and so cannot capture
  // locals.
  static int32_t seenMax;
  store.bindAvlTapeNames = [] {
    return static_cast<GetAvlTapeNamesFn>([](int32_t* error, int32_t maxNames, const char* drive, const char* dir,
                                             char* names, int32_t* numbers) -> int32_t {
      seenDrive = drive;
      seenDirectory = dir;
      seenMax = maxNames;
      // Names are given only if the buffer starts with NUL, so a caller that passes an uncleared
      // buffer gets none and fails the comparison below.
      if (names[0] != '\0') return 0;
      // Two names, each ended by NUL: 8 bytes for "PLATE-3" and 4 for "ARM" make the 12 copied.
      std::memcpy(names, "PLATE-3\0ARM\0", 12);
      numbers[0] = 3;
      numbers[1] = 12;
      *error = 0;
      return 2;
    });
  };
  store.currentDirType = kJobDirAvl;
  FillTapeList(store, list, "d", "c12");
  // Library order and case are kept, unlike the folder listing, which would put "arm" first.
  EXPECT_EQ(list.items, (std::vector<std::string>{"PLATE-3", "ARM"}));
  EXPECT_EQ(seenDrive, "d:");
  EXPECT_EQ(seenDirectory, "c12");
  EXPECT_EQ(seenMax, 2000);
  EXPECT_EQ(messages.beeps, 0);
  JobQueueConfig beeping = Config();
  beeping.avlBeeps = true;
  JobQueueStore beeper(beeping);
  beeper.messages = &messages;
  beeper.currentDirType = kJobDirAvl;
  beeper.bindAvlTapeNames = store.bindAvlTapeNames;
  FillTapeList(beeper, list, "d", "c12");
  // The count was still 0 before this fill, so both beeps come from it alone.
  EXPECT_EQ(messages.beeps, 2);
  // A missing library ends the filling quietly.
  store.bindAvlTapeNames = [] { return GetAvlTapeNamesFn(nullptr); };
  FillTapeList(store, list, "d", "c12");
  EXPECT_TRUE(list.items.empty());

  // JOB7 still has tape files on c:, yet this type lists none of them and shows no box.
  store.currentDirType = kJobDirFree;
  FillTapeList(store, list, "c", "JOB7");
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(JobListsTest, DirectoryListByDirectoryType) {
  auto prod = c_ / "vendrake" / "user" / "prod";
  for (const char* name : {"JOB7", "alpha", "Beta"}) std::filesystem::create_directories(prod / name);
  WriteFileBytes(prod / "readme.txt", "");
  std::filesystem::create_directories(c_ / "nest" / "user");
  // The first line gives the count, 3, so "extra" and "more" are ignored. Text from the 0xAD byte
  // on is dropped, blanks are trimmed and case is lowered: " C12 \xADx" becomes "c12". File order
  // is kept.
  WriteFileBytes(c_ / "nest" / "user" / "USERDIR.LIS",
                 "3\xAD junk\r\n C12 \xAD" "x\r\nPlates\r\nold\xAD\r\nextra\r\nmore\r\n");
  testing::ScriptedMessageSink messages(kFormAnswerOk);
  JobQueueStore store(Config());
  store.messages = &messages;
  RecordingList list;

  EXPECT_TRUE(FillJobDirectoryList(store, list, "c:"));
  EXPECT_EQ(list.items, (std::vector<std::string>{"alpha", "beta", "job7"}));
  store.currentDirType = kJobDirAvl;
  EXPECT_TRUE(FillJobDirectoryList(store, list, "c:"));
  EXPECT_EQ(list.items, (std::vector<std::string>{"c12", "plates", "old"}));
  store.currentDirType = kJobDirFree;
  // An empty list counts as success here, whereas the failures below return false.
  EXPECT_TRUE(FillJobDirectoryList(store, list, "c:"));
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(messages.boxes.empty());

  // A drive without nest data, and a list that ends before its count.
  store.currentDirType = kJobDirNormal;
  EXPECT_FALSE(FillJobDirectoryList(store, list, "q:"));
  store.currentDirType = kJobDirAvl;
  // The count promises 4 names but only one follows.
  WriteFileBytes(c_ / "nest" / "user" / "USERDIR.LIS", "4\xAD\r\none\r\n");
  EXPECT_FALSE(FillJobDirectoryList(store, list, "c:"));
  // A drive not in the map, or mapped to a folder that is not there, is
  // said as the cause.
  const std::filesystem::path notMounted = tmp_.MapMissingDrive('n');
  store.currentDirType = kJobDirNormal;
  EXPECT_FALSE(FillJobDirectoryList(store, list, "n:"));
  const std::string map = (tmp_.windowsDir() / "drives.map").string();
  // Boxes were empty until the three failing calls, so these are theirs, in call order. The c: box
  // has no second line because that drive is mapped and present; only its list is short.
  EXPECT_EQ(testing::BoxLines(messages),
            (std::vector<std::string>{
                "Job Queue Manager|No nest data on q:\nDrive q: is not in the drive map " + map + ".|48",
                "Job Queue Manager|No nest data on c:|48",
                "Job Queue Manager|No nest data on n:\nDrive n: is mapped to " + notMounted.string() +
                    ", which is not there.|48"}));
}

// The AVL tape list through the tape directory library itself, loaded from
// the install folder, with its boxes shown through the program's sink.
TEST_F(JobListsTest, AvlTapeListThroughTheLibrary) {
  auto tape = c_ / "nest" / "user" / "C12" / "tape";
  std::filesystem::create_directories(tape);
  AvlKeyEngine engine;
  AvlKeyRequest r;
  AvlKeyBuffers b;
  b.PathBuffer = (tape / "avlkey.tap").string();
  b.TypeBuffer = "U";
  r.Op = kAvlCreate;
  r.ValueWord = 14;
  r.RecordWord = 1;
  engine.Run(r, b);
  // A fresh request keeps the create settings out of the open. It is not reset again, so the
  // inserts and the close run with what the open left in it.
  r = AvlKeyRequest{};
  r.Op = kAvlOpen;
  engine.Run(r, b);
  ASSERT_EQ(r.State, 0);
  // Inserted out of order on purpose: the list below must come back as BASE, FLANGE, WEB.
  for (const char* name : {"WEB", "FLANGE", "BASE"}) {
    r.Op = kAvlInsert;
    b.DataBuffer = name;
    engine.Run(r, b);
    ASSERT_EQ(r.State, 0);
  }
  r.Op = kAvlClose;
  engine.Run(r, b);

  testing::ScriptedMessageSink messages(kFormAnswerOk);
  JobQueueStore store(Config());
  store.messages = &messages;
  AvlLibrary library;
  store.bindAvlTapeNames = [&] { return library.Bind(store.messages); };
  store.currentDirType = kJobDirAvl;
  RecordingList list;
  FillTapeList(store, list, "c", "C12");
  EXPECT_EQ(list.items, (std::vector<std::string>{"BASE", "FLANGE", "WEB"}));
  EXPECT_TRUE(messages.boxes.empty());
  FillTapeList(store, list, "c", "NODIR");
  EXPECT_TRUE(list.items.empty());
  // The drive was passed as "c" but is reported as "c:", and the failed open leaves the list
  // empty.
  EXPECT_EQ(testing::BoxLines(messages),
            (std::vector<std::string>{"AVL Convert|Error 24 opening AVL key file for\ndirectory 'NODIR' on drive 'c:'|0"}));

  AvlLibrary missing("NOSUCHLIB.DLL");
  // Null is what the binder in the first test returns to stand for a missing library, which a fill
  // takes as an empty list.
  EXPECT_EQ(missing.Bind(&messages), nullptr);
}

}  // namespace
}  // namespace korv
