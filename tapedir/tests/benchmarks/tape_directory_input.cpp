/*
 * Builds the installation the benchmarks work on and starts them on it. MakeTapeDirectory writes
 * the drive map, the tape files and last the key file, whose bytes KeyFileBytes assembles in
 * memory from the sorted names without going through the key engine. UseTapeDirectory must run in
 * the benchmark process before a drive letter is used, because it sets the environment variable
 * for the folder holding the drive map.
 */
#include "tapedir/tests/benchmarks/tape_directory_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/fs/drive_map.h"
#include "platform/testing/benchmark_program.h"
#include "tapedir/avl_records.h"

namespace korv::testing {
namespace {

using namespace avl;

constexpr int kKeyLength = 14;
constexpr int kHeaderBlocks = 1;

struct Tape {
  std::string name;
  int number;
};

// The tree over tapes[lo, hi): the middle one at the top. Each node takes
// the next record number; returns the subtree's height.
int WriteSubtree(const std::vector<Tape>& tapes, size_t lo, size_t hi, int parent, int side, int& nextRecord,
                 std::string& file, int recordSize, int* top) {
  // An empty range leaves *top alone, so the caller's 0 stays as the mark for no child.
  if (lo >= hi) return 0;
  // Five tapes put index 2 on top, 1 and 4 below it, and 0 and 3 at the bottom, which gives height
  // 3.
  const size_t mid = lo + (hi - lo) / 2;
  // The number is taken before the recursion because the children store it as their parent.
  const int record = nextRecord++;
  *top = record;
  Node n;
  n.Side = static_cast<int16_t>(side);
  n.Parent = static_cast<int16_t>(parent);
  n.Reference = static_cast<int16_t>(tapes[mid].number);
  n.keyData = tapes[mid].name;
  n.keyData.resize(kKeyLength, '\0');
  int left = 0, right = 0;
  const int leftHeight = WriteSubtree(tapes, lo, mid, record, kLeft, nextRecord, file, recordSize, &left);
  const int rightHeight = WriteSubtree(tapes, mid + 1, hi, record, kRight, nextRecord, file, recordSize, &right);
  n.Left = static_cast<int16_t>(left);
  n.Right = static_cast<int16_t>(right);
  n.LeftHeight = static_cast<int16_t>(leftHeight);
  n.RightHeight = static_cast<int16_t>(rightHeight);
  // Records count from 1, hence record - 1. The node is written after both calls, when its links
  // and heights are known. NodeBytes must give exactly recordSize bytes, or the records behind it
  // would shift.
  file.replace(static_cast<size_t>(record - 1) * static_cast<size_t>(recordSize), static_cast<size_t>(recordSize),
               NodeBytes(n));
  return 1 + std::max(leftHeight, rightHeight);
}

std::string KeyFileBytes(std::vector<Tape> tapes) {
  std::sort(tapes.begin(), tapes.end(), [](const Tape& a, const Tape& b) { return a.name < b.name; });
  Header h;
  h.KeyLength = kKeyLength;
  h.HeaderBlocks = kHeaderBlocks;
  h.FileType = static_cast<int16_t>('U' | 0x80);
  // Header blocks, one more record and one per tape: 300 tapes give 302.
  h.HighestRecord = static_cast<int16_t>(h.HeaderBlocks + 1 + static_cast<int>(tapes.size()));
  h.KeyCount = static_cast<int16_t>(tapes.size());
  h.Root = static_cast<int16_t>(h.FirstNode());
  // Full size from the start, since WriteSubtree replaces records in place and in no rising order.
  std::string file(static_cast<size_t>(h.HighestRecord) * static_cast<size_t>(h.RecordSize()), '\0');
  int next = h.FirstNode();
  int root = h.FirstNode();
  WriteSubtree(tapes, 0, tapes.size(), 0, 0, next, file, h.RecordSize(), &root);
  h.Root = static_cast<int16_t>(root);
  file.replace(0, kHeaderBytes, HeaderBytes(h));
  return file;
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the stream, so a late write error shows in fail(), as does a file that
  // could not be opened.
  out.close();
  return !out.fail();
}

std::filesystem::path TapeFolder(const std::filesystem::path& root) {
  return root / "c" / "nest" / "user" / kBenchmarkDirectory / "tape";
}

}  // namespace

std::string BenchmarkTapeName(long number) {
  // A fixed shuffle of the numbers, so key order and file order differ.
  char name[16];
  // 100003 is prime, so numbers below it get different names: 1 gives T07919, 2 gives T15838 and
  // 13 wraps round to T02944.
  std::snprintf(name, sizeof name, "T%05ld", (number * 7919) % 100003);
  return name;
}

bool MakeTapeDirectory(const std::filesystem::path& root, long count) {
  // The upper limit keeps HighestRecord within kMaxRecord, as it is the count plus kHeaderBlocks
  // plus 1.
  if (count < 1 || count > kMaxRecord - kHeaderBlocks - 1) return false;
  std::error_code ec;
  std::filesystem::create_directories(TapeFolder(root), ec);
  std::filesystem::create_directories(root / "windows", ec);
  if (ec) return false;
  // The map holds an absolute path, so it works from any working directory but not after the
  // folder is moved.
  if (!WriteBytes(root / "windows" / kDriveMapFileName, "C:=" + std::filesystem::absolute(root / "c").string() + "\n")) return false;
  std::vector<Tape> tapes;
  for (long i = 1; i <= count; ++i) {
    tapes.push_back({BenchmarkTapeName(i), static_cast<int>(i)});
    const std::string tape = "%\r\nO" + std::to_string(i) + "\r\nG00 X0 Y0\r\nM30\r\n%\r\n";
    if (!WriteBytes(TapeFolder(root) / ("f" + std::to_string(i) + ".tap"), tape)) return false;
  }
  return WriteBytes(TapeFolder(root) / "avlkey.tap", KeyFileBytes(std::move(tapes)));
}

int RunTapeDirectoryBenchmark(int argc, char** argv, int (*work)(const std::filesystem::path& root)) {
  return RunBenchmarkProgram(argc, argv,
                             {.inputName = "site",
                              .counted = "tapes",
                              .shopCount = 32000,
                              .smokeCount = 300,
                              .make = MakeTapeDirectory,
                              .work = work});
}

std::filesystem::path UseTapeDirectory(const std::filesystem::path& root) {
  // The 1 replaces a value inherited from the caller's environment.
  setenv("KORVALINE_WINDIR", std::filesystem::absolute(root / "windows").c_str(), 1);
  return TapeFolder(root) / "avlkey.tap";
}

}  // namespace korv::testing
