// The engine's file layout against a checked-in key file: a fixed run of
// inserts and deletes must give exactly these bytes, and the tape listing
// must read them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "tapedir/avl_key_file.h"
#include "tapedir/avl_tape_names.h"
#include "tapedir/tests/avl_checker.h"

namespace korv {
namespace {

// Runs one operation with a fresh request but shared buffers, so path and type set once serve the
// whole run. A failed ASSERT_EQ leaves only this function, not the calling test.
void Step(AvlKeyEngine& engine, AvlKeyBuffers& b, int op, const std::string& key = "", int lengthWord = 0) {
  AvlKeyRequest r;
  r.Op = op;
  r.LengthWord = lengthWord;
  if (op == kAvlCreate) {
    // 14 is also the length of WEB-PLATE-0001, the longest key inserted below.
    r.ValueWord = 14;
    r.RecordWord = 1;
  }
  b.DataBuffer = key;
  engine.Run(r, b);
  ASSERT_EQ(r.State, 0) << op << " " << key;
}

TEST(AvlKeyFileFixture, FixedRunGivesTheCheckedInBytes) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  AvlKeyBuffers b;
  b.PathBuffer = (dir / "avlkey.tap").string();
  b.TypeBuffer = "U";
  Step(engine, b, kAvlCreate);
  Step(engine, b, kAvlOpen, "", 1);
  // PLATE-3 and plate-3 are different keys, since case counts. After two deletes and BEAM, 8 - 2 +
  // 1 = 7 keys remain, as the listing test expects.
  const std::pair<const char*, int> inserts[] = {{"PLATE-3", 3}, {"BRACKET", 7}, {"ARM", 12}, {"WEB-PLATE-0001", 9},
                                                 {"plate-3", 4}, {"GUSSET", 5},  {"ANGLE", 6}, {"RIB", 10}};
  for (auto& [name, number] : inserts) Step(engine, b, kAvlInsert, name, number);
  Step(engine, b, kAvlDelete, "BRACKET");
  Step(engine, b, kAvlDelete, "RIB");
  Step(engine, b, kAvlInsert, "BEAM", 8);
  Step(engine, b, kAvlFind, "GUSSET");
  Step(engine, b, kAvlClose);

  auto check = testing::CheckAvlKeyFile(dir / "avlkey.tap");
  ASSERT_EQ(check.error, "");
  std::string made = testing::ReadFileBytes(dir / "avlkey.tap");
  std::string fixture = testing::ReadFileBytes(testing::TestDataPath("tapedir/avlkey.tap"));
  // Saves the new bytes only when they differ and the variable names a path; the expectation below
  // still fails in that run.
  if (made != fixture && std::getenv("KORV_WRITE_FIXTURE")) {
    testing::WriteFileBytes(std::getenv("KORV_WRITE_FIXTURE"), made);
  }
  EXPECT_EQ(made, fixture);
}

TEST(AvlKeyFileFixture, TapeListingReadsTheCheckedInFile) {
  testing::ScratchInstall root;
  auto tape = root.Drive('c') / "nest" / "user" / "JOB1" / "tape";
  std::filesystem::create_directories(tape);
  std::filesystem::copy_file(testing::TestDataPath("tapedir/avlkey.tap"), tape / "avlkey.tap");
  AvlKeyEngine engine;
  char names[10 * kAvlTapeNameField] = {};
  int32_t numbers[10] = {};
  // Starts at -1 so that the 0 below shows the call has set it.
  int32_t error = -1;
  int32_t n = GetAvlTapeNamesWith(engine, nullptr, &error, 10, "c:", "JOB1", names, numbers);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(error, 0);
  // The names stand back to back, each with its NUL, 53 bytes in all, so the length is given
  // explicitly; upper case sorts before lower case.
  EXPECT_EQ(std::string(names, 53), std::string("ANGLE\0ARM\0BEAM\0GUSSET\0PLATE-3\0WEB-PLATE-0001\0plate-3\0", 53));
  EXPECT_EQ(std::vector<int32_t>(numbers, numbers + 7), (std::vector<int32_t>{6, 12, 8, 5, 3, 9, 4}));
}

}  // namespace
}  // namespace korv
