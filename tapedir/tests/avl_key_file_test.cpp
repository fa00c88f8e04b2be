/*
 * Tests the key file engine through its operations and through the bytes it leaves on disk. The
 * early tests fix exact headers, result states, messages and edge cases, some by patching a closed
 * file and opening it again. Later ones compare a walk with single steps, a seeded run with stored
 * digests, and random operations with a std::set that serves as the model. CheckAvlKeyFile judges
 * the file's structure independently, so a wrong tree shows even when the returned state is right.
 * Key files are made in temporary directories.
 */
#include "tapedir/avl_key_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/binio/binio.h"
#include "platform/testing/scripted_message_sink.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "tapedir/avl_messages.h"
#include "tapedir/tests/avl_checker.h"
#include "tapedir/tests/key_file_driver.h"

namespace korv {
namespace {

using testing::CheckAvlKeyFile;
using testing::KeyFile;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

TEST(AvlKeyFile, NewFileBytesAreExact) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  KeyFile kf(engine, (dir / "avlkey.tap").string());
  ASSERT_EQ(kf.Create("u", 14, 0, 1), 0);
  BinaryWriter w;
  // Root is already 3, the first node record after the header record and one header block, though
  // HighestRecord is still 2 and KeyCount 0; -1 is an empty free list.
  for (int16_t v : {3, 14, 1, -1, 2, 0, 0xD5, 0}) w.I16(v);
  // R = 16 + 14 + 0 = 30, so the two records make 60 bytes.
  w.Zeros(60 - 16);
  EXPECT_EQ(ReadFileBytes(dir / "avlkey.tap"), w.bytes());

  // "D" file with data and two header blocks: R = 16 + 8 + 4 = 28, 3 records.
  KeyFile dfile(engine, (dir / "d.key").string());
  ASSERT_EQ(dfile.Create("D", 8, 4, 2), 0);
  BinaryWriter wd;
  for (int16_t v : {4, 8, 2, -1, 3, 0, 0xC4, 4}) wd.I16(v);
  wd.Zeros(3 * 28 - 16);
  EXPECT_EQ(ReadFileBytes(dir / "d.key"), wd.bytes());

  EXPECT_EQ(kf.Create("X", 14, 0, 1), kAvlBadType);
  KeyFile nowhere(engine, (dir / "missing" / "k.tap").string());
  EXPECT_EQ(nowhere.Create("U", 14, 0, 1), kAvlCannotCreate);
}

TEST(AvlKeyFile, OpenChecksTypeSlotAndExclusiveUse) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  std::string path = (dir / "avlkey.tap").string();
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Create("U", 14, 0, 1), 0);
  EXPECT_EQ(kf.Open("D"), kAvlTypeMismatch);
  EXPECT_EQ(kf.Run(kAvlCount), kAvlNotOpen) << "a refused open leaves the file closed";
  // A slot is two bytes after the 16-byte header: (60 - 16) / 2 = 22, so slot 23 would end past
  // the file.
  EXPECT_EQ(kf.Open("U", 23), kAvlSlotOutOfRange) << "22 slots in a 60-byte file";
  ASSERT_EQ(kf.Open("u", 22), 0);

  // A second opener (another engine, as another process would be) is refused
  // until the first closes.
  AvlKeyEngine other;
  KeyFile second(other, path);
  EXPECT_EQ(second.Open("U"), kAvlInUse);
  EXPECT_EQ(kf.Run(kAvlClose), 0);
  EXPECT_EQ(second.Open("U"), 0);

  // Opening does not create a file: a missing one gives the same state as a failed create.
  KeyFile missing(engine, (dir / "none.tap").string());
  EXPECT_EQ(missing.Open("U"), kAvlCannotCreate);
}

TEST(AvlKeyFile, CorruptHeaderOrLinksAreRefused) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  std::string path = (dir / "k.tap").string();
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Create("U", 4, 0, 1), 0);
  ASSERT_EQ(kf.Open("U"), 0);
  for (const char* k : {"bbbb", "aaaa", "cccc"}) ASSERT_EQ(kf.Run(kAvlInsert, k), 0);
  ASSERT_EQ(kf.Run(kAvlClose), 0);
  const std::string good = ReadFileBytes(path);
  const int R = 20;
  // Writes v low byte first over the good bytes, so each case has exactly one damaged word and
  // nothing left from the case before.
  auto patch = [&](size_t offset, int16_t v) {
    std::string bytes = good;
    bytes[offset] = static_cast<char>(v & 0xFF);
    bytes[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
    WriteFileBytes(path, bytes);
  };
  struct Case {
    const char* what;
    size_t offset;
    int16_t value;
    int openState;
    const char* probe = "";  // a key whose path crosses the damaged link
  };
  const Case headerCases[] = {
      {"HighestRecord beyond the file", 8, 40, kAvlDamaged},
      {"KeyCount above the node records", 10, 9, kAvlDamaged},
      {"FreeHead inside the header blocks", 6, 2, kAvlDamaged},
      {"Root outside the nodes", 0, 1, kAvlDamaged},
      {"key length 0", 2, 0, kAvlDamaged},
      {"not a key file type", 12, 0x41, kAvlBadType},
  };
  for (const Case& c : headerCases) {
    patch(c.offset, c.value);
    EXPECT_EQ(kf.Open("U"), c.openState) << c.what;
    kf.Run(kAvlClose);
  }
  // Records: 3 = bbbb (root), 4 = aaaa, 5 = cccc. Links that loop or point
  // outside the nodes stop the operation; nothing is written.
  const Case linkCases[] = {
      {"left child is the root itself", 2 * R + 2, 3, kAvlDamaged, "a"},
      {"left child of aaaa points back up", 3 * R + 2, 3, kAvlDamaged, "aaa"},
      {"right child beyond HighestRecord", 2 * R + 4, 99, kAvlDamaged, "dddd"},
      {"parent of cccc names a header block", 4 * R + 10, 2, kAvlDamaged, "dddd"},
      {"cccc claims to be a left child", 4 * R, 1, kAvlDamaged, "dddd"},
  };
  for (const Case& c : linkCases) {
    patch(c.offset, c.value);
    std::string before = ReadFileBytes(path);
    ASSERT_EQ(kf.Open("U"), 0) << c.what;
    int first = kf.Run(kAvlFirst);
    // Next needs the current record set by first, so it is run only when first succeeded. Which of
    // the three operations meets the bad link depends on the case: damage at cccc may show only in
    // last.
    int next = first == 0 ? kf.Run(kAvlNext) : first;
    int last = kf.Run(kAvlLast);
    int insert = kf.Run(kAvlInsert, c.probe);
    EXPECT_TRUE(first == c.openState || next == c.openState || last == c.openState) << c.what;
    EXPECT_EQ(insert, c.openState) << c.what;
    kf.Run(kAvlClose);
    // Only the last-key slot may have changed.
    std::string after = ReadFileBytes(path);
    // Last-key slots start at byte 16, inside the 20 bytes of record 1, so the comparison begins
    // at record 2.
    EXPECT_EQ(after.substr(R), before.substr(R)) << c.what;
  }
}

TEST(AvlKeyFile, InsertDeleteAndOrderEdgeCases) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  std::string path = (dir / "k.tap").string();
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Create("U", 14, 0, 1), 0);
  ASSERT_EQ(kf.Open("U", 1), 0);
  EXPECT_EQ(kf.Run(kAvlFirst), kAvlNoRecord);
  EXPECT_EQ(kf.Run(kAvlNext), kAvlNoCurrent);
  EXPECT_EQ(kf.Run(kAvlNextRecordNumber), 0);
  EXPECT_EQ(kf.last.RecordWord, 3);

  // The first insert takes record 3 = Root; deleting it frees 3 and the
  // next insert takes 3 again.
  ASSERT_EQ(kf.Run(kAvlInsert, "ONE"), 0);
  // Insert reports the record number it took, while find below reports the Reference stored with
  // the key.
  EXPECT_EQ(kf.last.RecordWord, 3);
  ASSERT_EQ(kf.Run(kAvlDelete, "ONE"), 0);
  EXPECT_TRUE(CheckAvlKeyFile(path).error.empty());
  ASSERT_EQ(kf.Run(kAvlInsert, "TWO", "", 77), 0);
  EXPECT_EQ(kf.last.RecordWord, 3);
  ASSERT_EQ(kf.Run(kAvlFind, "TWO"), 0);
  EXPECT_EQ(kf.last.RecordWord, 77) << "Reference is the number given at insert";

  // Ascending inserts: the third makes the second key the root.
  ASSERT_EQ(kf.Run(kAvlDelete, "TWO"), 0);
  // A takes the freed record 3, B 4 and C 5. Without rotation A would stay root with a right side
  // two deeper; after it, root is 4 and B's key lies at 3 * 30 + 16 = 106.
  for (const char* k : {"A", "B", "C"}) ASSERT_EQ(kf.Run(kAvlInsert, k), 0);
  std::string bytes = ReadFileBytes(path);
  BinaryReader h(bytes);
  int root = h.I16();
  EXPECT_EQ(bytes.substr(static_cast<size_t>((root - 1) * 30 + 16), 1), "B");
  auto check = CheckAvlKeyFile(path);
  EXPECT_TRUE(check.error.empty()) << check.error;

  // A duplicate leaves the file byte for byte as it was.
  bytes = ReadFileBytes(path);
  EXPECT_EQ(kf.Run(kAvlInsert, "B"), kAvlDuplicate);
  EXPECT_EQ(ReadFileBytes(path), bytes);

  // Next past the greatest: 4, and again 4 from the same record.
  ASSERT_EQ(kf.Run(kAvlLast), 0);
  EXPECT_EQ(kf.Run(kAvlNext), kAvlNoRecord);
  EXPECT_EQ(kf.Run(kAvlNext), kAvlNoRecord);
  // The failed steps left C current, so previous goes to B rather than back to C.
  ASSERT_EQ(kf.Run(kAvlPrevious), 0);
  EXPECT_EQ(kf.key(), "B");

  // A search key above every key reports the greatest.
  ASSERT_EQ(kf.Run(kAvlFindAtOrAfter, "ZZZ"), 0);
  EXPECT_EQ(kf.key(), "C");
  ASSERT_EQ(kf.Run(kAvlFindAtOrAfter, "AA"), 0);
  EXPECT_EQ(kf.key(), "B");
  ASSERT_EQ(kf.Run(kAvlFindThenNext, "A"), 0);
  EXPECT_EQ(kf.key(), "B");

  // Count, value and last key.
  ASSERT_EQ(kf.Run(kAvlCount), 0);
  EXPECT_EQ(kf.last.ValueWord, 3);
  ASSERT_EQ(kf.Run(kAvlFind, "C"), 0);
  ASSERT_EQ(kf.Run(kAvlSetValue, "", "", 0, 42), 0);
  // Moves away from C and finds it again, so 42 has to come from C's record and not from values
  // left in the request.
  ASSERT_EQ(kf.Run(kAvlFirst), 0);
  ASSERT_EQ(kf.Run(kAvlFind, "C"), 0);
  EXPECT_EQ(kf.last.ValueWord, 42);
  ASSERT_EQ(kf.Run(kAvlLastKey), 0);
  EXPECT_EQ(kf.key(), "C");
  ASSERT_EQ(kf.Run(kAvlLengths), 0);
  EXPECT_EQ(kf.last.ValueWord, 14);
  EXPECT_EQ(kf.last.LengthWord, 0);
  EXPECT_EQ(kf.Run(20), kAvlUnknownOp);
  EXPECT_EQ(kf.Run(25), kAvlUnknownOp);

  // Deleting the current record leaves no current record behind.
  ASSERT_EQ(kf.Run(kAvlFind, "B"), 0);
  ASSERT_EQ(kf.Run(kAvlDelete, "B"), 0);
  EXPECT_EQ(kf.key(), "C") << "the record at or after the deleted key is reported";
  EXPECT_EQ(kf.Run(kAvlNext), kAvlNoCurrent);
  EXPECT_EQ(kf.Run(kAvlDelete, "B"), kAvlNoRecord);
}

TEST(AvlKeyFile, LastKeySlotMessages) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  testing::ScriptedMessageSink sink(IDOK);
  engine.SetMessageSink(&sink);
  std::string path = (dir / "k.tap").string();
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Create("U", 14, 0, 1), 0);
  ASSERT_EQ(kf.Open("U", 0), 0);
  ASSERT_EQ(kf.Run(kAvlInsert, "A"), 0);
  ASSERT_EQ(kf.Run(kAvlInsert, "B"), 0);
  ASSERT_EQ(kf.Run(kAvlFirst), 0);
  ASSERT_EQ(kf.Run(kAvlClose), 0);
  // Slots 1 to 7 fill bytes 16 to 29, the rest of this 30-byte header record.
  EXPECT_EQ(ReadFileBytes(path).substr(16, 14), std::string(14, '\0')) << "slot 0 writes no last key";

  ASSERT_EQ(kf.Open("U", 2), 0);
  EXPECT_EQ(kf.Run(kAvlLastKey), kAvlNoRecord) << "empty slot";
  std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(kf.Run(kAvlClose), 0);
  // Slot 2 is at 16 + 2 = 18; its high byte is still zero, so setting the low byte is enough.
  bytes[18] = 9;  // slot 2 names record 9, beyond HighestRecord 4
  WriteFileBytes(path, bytes);
  ASSERT_EQ(kf.Open("U", 2), 0);
  EXPECT_EQ(kf.Run(kAvlLastKey), kAvlBadLastKey);
  ASSERT_EQ(kf.Run(kAvlDelete, "B"), 0);
  ASSERT_EQ(kf.Run(kAvlClose), 0);
  // Read again after the delete: writing the earlier copy back would bring record 4 back to life.
  bytes = ReadFileBytes(path);
  bytes[18] = 4;  // record 4 is free now
  WriteFileBytes(path, bytes);
  ASSERT_EQ(kf.Open("U", 2), 0);
  EXPECT_EQ(kf.Run(kAvlLastKey), kAvlNoRecord);
  // Only two messages: the empty slot above gave kAvlNoRecord silently, while a slot naming a free
  // record gives the same state with a message.
  EXPECT_EQ(sink.CaptionsAndTexts("|"), (std::vector<std::string>{
                            "AVL Error|Invalid Record No - last key TRN=9 HRN=4 NoHdBlks=1 \n",
                            "AVL Error|Cannot find last key TRN=4 HRN=4 NoHdBlks=1 \n"}));
}

TEST(AvlKeyFile, DuplicateKeyFileOrdersByData) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  std::string path = (dir / "d.key").string();
  KeyFile kf(engine, path);
  kf.SetDupFile(true);
  ASSERT_EQ(kf.Create("D", 4, 2, 1), 0);
  ASSERT_EQ(kf.Open("D"), 0);
  // The length is passed because the data holds a NUL, which would otherwise end the string.
  ASSERT_EQ(kf.Run(kAvlInsert, "A", std::string("\x01\x00", 2)), 0);
  ASSERT_EQ(kf.Run(kAvlInsert, "A", std::string("\x02\x00", 2)), 0);
  ASSERT_EQ(kf.Run(kAvlInsert, "B", std::string("\x01\x00", 2)), 0);
  EXPECT_EQ(kf.Run(kAvlInsert, "A", std::string("\x02\x00", 2)), kAvlDuplicate);
  // The data 7F is greater than that of both records of A, yet the first one is found: this search
  // goes by key alone.
  ASSERT_EQ(kf.Run(kAvlFindFirstOfKey, "A", "\x7F"), 0);
  EXPECT_EQ(kf.key(), "A");
  EXPECT_EQ(kf.data(), std::string("\x01\x00", 2));
  ASSERT_EQ(kf.Run(kAvlFindLastOfKey, "A"), 0);
  EXPECT_EQ(kf.key(), "A");
  EXPECT_EQ(kf.data(), std::string("\x02\x00", 2));
  ASSERT_EQ(kf.Run(kAvlNext), 0);
  EXPECT_EQ(kf.key(), "B");
  // Delete takes the first data byte of the search key.
  ASSERT_EQ(kf.Run(kAvlDelete, "A", std::string("\x02\x55", 2)), 0);
  auto check = CheckAvlKeyFile(path);
  ASSERT_TRUE(check.error.empty()) << check.error;
  EXPECT_EQ(check.keys.size(), 2u);
}

TEST(AvlKeyFile, ValuesRecordNumbersAndNeighbourSearches) {
  testing::TempDir dir;
  AvlKeyEngine engine;
  std::string path = (dir / "k.tap").string();
  KeyFile kf(engine, path);
  ASSERT_EQ(kf.Create("U", 4, 0, 1), 0);
  ASSERT_EQ(kf.Open("U"), 0);
  for (const char* k : {"b", "d", "f", "h"}) ASSERT_EQ(kf.Run(kAvlInsert, k), 0);
  // b, d, f and h hold records 3 to 6; deleting d frees record 4.
  ASSERT_EQ(kf.Run(kAvlDelete, "d"), 0);
  ASSERT_EQ(kf.Run(kAvlNextRecordNumber), 0);
  EXPECT_EQ(kf.last.RecordWord, 4) << "the freed record is taken next";

  // Every record's Value, freed ones too, without breaking the free list.
  ASSERT_EQ(kf.Run(kAvlSetAllValues, "", "", 0, 5), 0);
  for (const char* k : {"b", "f", "h"}) {
    ASSERT_EQ(kf.Run(kAvlFind, k), 0);
    EXPECT_EQ(kf.last.ValueWord, 5) << k;
  }
  auto check = CheckAvlKeyFile(path);
  EXPECT_EQ(check.error, "");
  ASSERT_EQ(kf.Run(kAvlInsert, "c"), 0);
  EXPECT_EQ(kf.last.RecordWord, 4);
  EXPECT_EQ(kf.Run(kAvlNextRecordNumber), 0);
  // The free list is empty again, so the next number is one above HighestRecord 6.
  EXPECT_EQ(kf.last.RecordWord, 7);
  // Record 4 had Value 5 from the call above, so insert must have cleared it.
  ASSERT_EQ(kf.Run(kAvlFind, "c"), 0);
  EXPECT_EQ(kf.last.ValueWord, 0) << "a new key starts with Value 0";

  // The tree now holds b, c, f and h. A key that is absent stands for the one after it: from e the
  // search lands on f and next gives h; from g it lands on h and previous gives f. From a it lands
  // on b, which has nothing before it.
  struct Case {
    int op;
    const char* key;
    int state;
    const char* found;
  } cases[] = {
      {kAvlFindThenNext, "c", 0, "f"},      {kAvlFindThenNext, "e", 0, "h"},
      {kAvlFindThenNext, "h", kAvlNoRecord, ""}, {kAvlFindThenPrevious, "c", 0, "b"},
      {kAvlFindThenPrevious, "g", 0, "f"},  {kAvlFindThenPrevious, "a", kAvlNoRecord, ""},
      {kAvlFindFirstOfKey, "e", 0, "f"},    {kAvlFindAtOrAfter, "a", 0, "b"},
      {kAvlFirst, "", 0, "b"},              {kAvlLast, "", 0, "h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kf.Run(c.op, c.key), c.state) << c.op << " " << c.key;
    if (c.state == 0) {
      EXPECT_EQ(kf.key(), c.found) << c.op << " " << c.key;
    }
  }
  check = CheckAvlKeyFile(path);
  EXPECT_EQ(check.error, "");
}

// A walk (first, then next while the caller wants more) ends as the same
// operations run one by one end: the same records reported, the same state,
// the same bytes in the file (the caller's last-key slot) and the same
// current record for the next step; on a damaged file too.
TEST(AvlKeyFile, AWalkEndsAsFirstAndNextOneByOne) {
  testing::TempDir dir;
  const std::string built = (dir / "built.tap").string();
  {
    AvlKeyEngine engine;
    KeyFile kf(engine, built);
    ASSERT_EQ(kf.Create("U", 6, 0, 1), 0);
    ASSERT_EQ(kf.Open("U"), 0);
    // 17 and 40 share no factor, so i * 17 % 40 gives each of 0 to 39 once, out of order: K0, K17,
    // K34, K11 and so on. Reference i + 1 tells them apart.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(kf.Run(kAvlInsert, "K" + std::to_string((i * 17) % 40), "", i + 1), 0);
  }
  const std::string whole = ReadFileBytes(built);
  // The same tree with one link broken half way along the order.
  std::string damaged = whole;
  // A record has 16 + 6 = 22 bytes, so this is the low byte of record 27's left link. It becomes
  // 127, while the 40 keys end at record 42.
  damaged[static_cast<size_t>(26 * 22 + 2)] = '\x7F';
  struct Case {
    const char* what;
    const std::string* bytes;
    int slot;
    int wanted;  // records the caller takes before it stops
  };
  const Case cases[] = {{"none taken", &whole, 1, 0},        {"one taken", &whole, 1, 1},
                        {"a part taken", &whole, 2, 17},     {"all taken", &whole, 1, 40},
                        {"more wanted than there are", &whole, 1, 100}, {"no slot", &whole, 0, 5},
                        {"a damaged file", &damaged, 1, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Outcome {
      std::vector<std::string> seen;
      int state = -1;
      std::string after;
      int nextState = -1;
      std::string nextKey;
    };
    auto outcome = [&](bool walk) {
      const std::string path = (dir / (walk ? "walk.tap" : "steps.tap")).string();
      WriteFileBytes(path, *c.bytes);
      AvlKeyEngine engine;
      KeyFile kf(engine, path);
      EXPECT_EQ(kf.Open("U", c.slot), 0);
      Outcome o;
      // Refuses before recording: with wanted = 0 the first record has been reported and is
      // current, yet seen stays empty. Both ways share this rule, so they stop at the same record.
      auto take = [&](const std::string& key, int reference) {
        if (static_cast<int>(o.seen.size()) >= c.wanted) return false;
        o.seen.push_back(key + ":" + std::to_string(reference));
        return true;
      };
      if (walk) {
        AvlKeyRequest request;
        AvlKeyBuffers buffers;
        o.state = engine.Walk(0, request, buffers, [&] {
          // Shorter keys are padded with NULs, so the buffer is cut at the first one to match
          // kf.key().
          return take(buffers.KeyBuffer.substr(0, buffers.KeyBuffer.find('\0')), request.RecordWord);
        });
      } else {
        // The state of the last step run is kept: success when the caller stops, otherwise the
        // reason there was no further record.
        o.state = kf.Run(kAvlFirst);
        while (o.state == kAvlDone && take(kf.key(), kf.last.RecordWord)) o.state = kf.Run(kAvlNext);
      }
      // Read before previous runs, since that step may write the last-key slot.
      o.after = ReadFileBytes(path);
      o.nextState = kf.Run(kAvlPrevious);
      o.nextKey = kf.key();
      return o;
    };
    const Outcome steps = outcome(false);
    const Outcome walk = outcome(true);
    if (c.bytes == &damaged) {
      EXPECT_EQ(steps.state, kAvlDamaged);
      EXPECT_GT(steps.seen.size(), 0u) << "the damage lies past the first records";
    }
    EXPECT_EQ(walk.seen, steps.seen);
    EXPECT_EQ(walk.state, steps.state);
    EXPECT_TRUE(walk.after == steps.after) << "the file's bytes differ";
    EXPECT_EQ(walk.nextState, steps.nextState);
    EXPECT_EQ(walk.nextKey, steps.nextKey);
  }
}

// FNV-1a, 64 bits: a short fingerprint of a whole key file.
std::string Digest(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  // Unsigned matters: a signed byte of 80 hex or more would be sign-extended and change the upper
  // bits of h.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

// Other programs read the key files, so every byte the engine writes is
// fixed: a long seeded run of every operation that writes, in a "U" and a
// "D" file, must leave the file with the checked-in digest after each step
// (KORV_UPDATE_GOLDEN=1 writes them anew).
TEST(AvlKeyFile, SeededRunLeavesTheCheckedInBytesAfterEveryStep) {
  struct Kind {
    const char* type;
    int keyLength, dataLength, headerBlocks, userSlot;
    unsigned seed;
  };
  const Kind kinds[] = {{"U", 14, 0, 1, 2, 5u}, {"D", 3, 2, 2, 1, 9u}};
  std::ostringstream log;
  for (const Kind& kind : kinds) {
    testing::TempDir dir;
    AvlKeyEngine engine;
    std::string path = (dir / "run.key").string();
    KeyFile kf(engine, path);
    const bool dup = kind.type[0] == 'D';
    kf.SetDupFile(dup);
    ASSERT_EQ(kf.Create(kind.type, kind.keyLength, kind.dataLength, kind.headerBlocks), 0);
    ASSERT_EQ(kf.Open(kind.type, kind.userSlot), 0);
    // The standard fixes mt19937's numbers, and the plain remainders below avoid distributions,
    // whose results may differ between libraries. Adding, dropping or reordering a draw changes
    // the steps after it and so the digests.
    std::mt19937 rng(kind.seed);
    for (int step = 0; step < 700; ++step) {
      // One to three letters from A to E give 5 + 25 + 125 = 155 keys, few enough for repeated
      // inserts and successful deletes in 700 steps.
      std::string key(1 + rng() % 3, '\0');
      for (char& c : key) c = static_cast<char>('A' + rng() % 5);
      // Braces evaluate left to right, so the two draws have a fixed order; a "U" file makes none
      // here.
      std::string data = dup ? std::string{static_cast<char>(rng() % 3), static_cast<char>(rng() % 2)} : "";
      int pick = static_cast<int>(rng() % 100);
      // The bounds are cumulative: 40 in 100 insert, 30 delete, 8 find and so on; 77 is a find, 78
      // a next.
      int op = pick < 40   ? kAvlInsert
               : pick < 70 ? kAvlDelete
               : pick < 78 ? kAvlFind
               : pick < 84 ? kAvlNext
               : pick < 88 ? kAvlPrevious
               : pick < 93 ? kAvlSetValue
               : pick < 95 ? kAvlSetAllValues
               : pick < 98 ? kAvlFirst
                           : kAvlLastKey;
      // Both are drawn for every operation, used or not, so the number of draws does not depend on
      // the one picked.
      const int reference = static_cast<int>(rng() % 500);
      const int value = static_cast<int>(rng() % 1000) - 500;
      // States are logged instead of asserted, since duplicates, missing keys and the like belong
      // to the fixed run.
      int state = kf.Run(op, key, data, reference, value);
      log << kind.type << ' ' << step << ' ' << op << ' ' << state << ' ' << kf.last.RecordWord << ' '
          << Digest(ReadFileBytes(path)) << '\n';
    }
    ASSERT_EQ(CheckAvlKeyFile(path).error, "");
  }
  const std::filesystem::path golden = TestDataPath("tapedir/seeded_run.digests");
  // Written before the read below, so an updating run compares the log with itself and passes.
  if (std::getenv("KORV_UPDATE_GOLDEN")) WriteFileBytes(golden, log.str());
  const std::string wanted = ReadFileBytes(golden);
  ASSERT_FALSE(wanted.empty()) << golden;
  std::istringstream want(wanted), made(log.str());
  std::string wantLine, madeLine;
  int line = 0;
  while (std::getline(want, wantLine)) {
    ++line;
    ASSERT_TRUE(std::getline(made, madeLine)) << "line " << line;
    ASSERT_EQ(madeLine, wantLine) << "first difference on line " << line;
  }
  EXPECT_FALSE(std::getline(made, madeLine)) << "more steps than the golden file";
}

// Random operations against std::set, with the whole file checked after
// every one of them.
TEST(AvlKeyFile, RandomOperationsMatchAnOrderedSet) {
  for (unsigned seed : {1u, 7u, 2024u}) {
    testing::TempDir dir;
    AvlKeyEngine engine;
    std::string path = (dir / "p.tap").string();
    KeyFile kf(engine, path);
    ASSERT_EQ(kf.Create("U", 3, 0, 2), 0);
    ASSERT_EQ(kf.Open("U", 3), 0);
    std::mt19937 rng(seed);
    std::set<std::string> model;
    std::map<std::string, int> refs;
    std::string current;  // model of the engine's current record
    auto randomKey = [&] {
      // Padded with NULs to the full 3 bytes, since the checker returns whole key fields.
      std::string k(3, '\0');
      int len = 1 + static_cast<int>(rng() % 3);
      for (int i = 0; i < len; ++i) k[static_cast<size_t>(i)] = static_cast<char>('a' + rng() % 6);
      return k;
    };
    for (int step = 0; step < 1500; ++step) {
      std::string k = randomKey();
      std::string shown = k.substr(0, k.find('\0'));
      int what = static_cast<int>(rng() % 100);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " key " + shown);
      if (what < 40) {
        std::string before = ReadFileBytes(path);
        // Stays within a signed 16-bit word, in which the file keeps the Reference.
        int ref = 1 + static_cast<int>(rng() % 30000);
        int state = kf.Run(kAvlInsert, k, "", ref);
        if (model.count(k)) {
          ASSERT_EQ(state, kAvlDuplicate);
          ASSERT_EQ(ReadFileBytes(path), before);
        } else {
          ASSERT_EQ(state, 0);
          // current stays as it is: an insert does not move the current record, which later next
          // and previous steps confirm.
          model.insert(k);
          refs[k] = ref;
        }
      } else if (what < 70) {
        int state = kf.Run(kAvlDelete, k);
        ASSERT_EQ(state, model.count(k) ? 0 : kAvlNoRecord);
        if (state == 0) {
          model.erase(k);
          // Only deleting the current record clears it; another key's delete leaves next and
          // previous working.
          if (current == k) current.clear();
        }
      } else if (what < 78) {
        int state = kf.Run(kAvlFind, k);
        ASSERT_EQ(state, model.count(k) ? 0 : kAvlNoRecord);
        if (state == 0) {
          ASSERT_EQ(kf.last.RecordWord, refs[k]);
          current = k;
        }
      } else if (what < 86) {
        int state = kf.Run(kAvlFindAtOrAfter, k);
        if (model.empty()) {
          ASSERT_EQ(state, kAvlNoRecord);
        } else {
          auto it = model.lower_bound(k);
          // Past the greatest key the engine reports the greatest, so the model does the same:
          // with keys a and c, b gives c and so does d.
          std::string want = it == model.end() ? *model.rbegin() : *it;
          ASSERT_EQ(state, 0);
          ASSERT_EQ(kf.key(), want.substr(0, want.find('\0')));
          current = want;
        }
      } else if (what < 95) {
        bool forward = rng() % 2 == 0;
        int state = kf.Run(forward ? kAvlNext : kAvlPrevious);
        if (current.empty()) {
          ASSERT_EQ(state, kAvlNoCurrent);
        } else {
          auto it = model.find(current);
          ASSERT_TRUE(it != model.end());
          if (forward) ++it;
          // Tested before stepping back, as decrementing begin() is undefined. At either end
          // current is kept, so the opposite step still works from it.
          bool end = forward ? it == model.end() : it == model.begin();
          if (end) {
            ASSERT_EQ(state, kAvlNoRecord);
          } else {
            if (!forward) --it;
            ASSERT_EQ(state, 0);
            ASSERT_EQ(kf.key(), it->substr(0, it->find('\0')));
            ASSERT_EQ(kf.last.RecordWord, refs[*it]);
            current = *it;
          }
        }
      } else {
        bool first = rng() % 2 == 0;
        int state = kf.Run(first ? kAvlFirst : kAvlLast);
        if (model.empty()) {
          ASSERT_EQ(state, kAvlNoRecord);
        } else {
          ASSERT_EQ(state, 0);
          current = first ? *model.begin() : *model.rbegin();
          ASSERT_EQ(kf.key(), current.substr(0, current.find('\0')));
        }
      }
      auto check = CheckAvlKeyFile(path);
      ASSERT_EQ(check.error, "");
      // Both sides are in byte order, so equality proves that nothing is lost, added or misplaced.
      ASSERT_EQ(check.keys, std::vector<std::string>(model.begin(), model.end()));
      for (size_t i = 0; i < check.keys.size(); ++i) ASSERT_EQ(check.references[i], refs[check.keys[i]]);
    }
  }
}

// The same for a "D" file, where one key holds several records ordered by
// their data: find first and last of a key give the key's first and last
// record whatever the tree's shape.
TEST(AvlKeyFile, RandomDuplicateKeysMatchAnOrderedSet) {
  for (unsigned seed : {3u, 11u}) {
    testing::TempDir dir;
    AvlKeyEngine engine;
    std::string path = (dir / "d.key").string();
    KeyFile kf(engine, path);
    kf.SetDupFile(true);
    ASSERT_EQ(kf.Create("D", 2, 1, 1), 0);
    ASSERT_EQ(kf.Open("D"), 0);
    std::mt19937 rng(seed);
    std::set<std::string> model;  // key (2 bytes) + data (1 byte)
    for (int step = 0; step < 1200; ++step) {
      // Only the first byte varies, so there are 5 keys; with the 7 data values below at most 35
      // records exist and keys often hold several.
      std::string key(2, '\0');
      key[0] = static_cast<char>('a' + rng() % 5);
      // FF must sort after 0 to 5: std::string compares bytes as unsigned, and the engine has to
      // agree.
      std::string data(1, static_cast<char>(rng() % 4 == 0 ? 0xFF : rng() % 6));
      int what = static_cast<int>(rng() % 10);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (what < 4) {
        int state = kf.Run(kAvlInsert, key, data);
        ASSERT_EQ(state, model.count(key + data) ? kAvlDuplicate : 0);
        model.insert(key + data);
      } else if (what < 7) {
        int state = kf.Run(kAvlDelete, key, data);
        // erase changes the model and gives the expected state at once: it returns 1 if the record
        // was there, else 0.
        ASSERT_EQ(state, model.erase(key + data) ? 0 : kAvlNoRecord);
      } else {
        // The bare key sorts before the key with any data, so this is the key's first record if it
        // has one.
        auto first = model.lower_bound(key);
        bool present = first != model.end() && first->compare(0, 2, key) == 0;
        // Of the search picks 7 to 9, 7 and 8 ask for the first record, 9 for the last.
        bool last = what == 9;
        int state = kf.Run(last ? kAvlFindLastOfKey : kAvlFindFirstOfKey, key, data);
        if (model.empty()) {
          ASSERT_EQ(state, kAvlNoRecord);
        } else if (present) {
          auto want = first;
          if (last) {
            while (std::next(want) != model.end() && std::next(want)->compare(0, 2, key) == 0) ++want;
          }
          ASSERT_EQ(state, 0);
          ASSERT_EQ(kf.key(), want->substr(0, want->find('\0')));
          ASSERT_EQ(kf.data(), want->substr(2));
        }
      }
      auto check = CheckAvlKeyFile(path);
      ASSERT_EQ(check.error, "");
      ASSERT_EQ(check.keys, std::vector<std::string>(model.begin(), model.end()));
    }
  }
}

}  // namespace
}  // namespace korv
