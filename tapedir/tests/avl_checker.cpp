/*
 * Checks a key file without the engine: CheckAvlKeyFile loads all bytes, reads the header words
 * and lets Checker::Walk collect the keys in order from the root. It then compares count and order
 * and follows the free list. Walk and the free list mark records in the same set, so at the end
 * each node record must have been met exactly once. The first failure is kept and ends the check.
 */
#include "tapedir/tests/avl_checker.h"

#include <cstring>
#include <set>

#include "platform/binio/binio.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

struct Checker {
  std::string bytes;
  int R = 0, KL = 0, DL = 0, HB = 0, highest = 0;
  std::set<int> seen;
  AvlCheckResult out;

  // Records count from 1 and fields are 16-bit words: with R = 30, word 5 of record 3 is at 2 * 30
  // + 10 = 70. Walk checks InRange first, as substr throws past the end.
  int16_t Word(int rec, int field) const {
    BinaryReader r(std::string_view(bytes).substr(static_cast<size_t>((rec - 1) * R + field * 2), 2));
    return r.I16();
  }
  std::string KeyData(int rec) const { return bytes.substr(static_cast<size_t>((rec - 1) * R + 16), static_cast<size_t>(KL + DL)); }
  bool Fail(const std::string& why) {
    if (out.error.empty()) out.error = why;
    return false;
  }
  bool InRange(int rec) const { return rec >= HB + 2 && rec <= highest; }

  // Returns the subtree height, or -1 after a failure.
  int Walk(int rec, int parent, int side) {
    if (!InRange(rec)) return Fail("record out of range: " + std::to_string(rec)), -1;
    // Marking the record before going down ends the recursion on a looped link; the comma drops
    // Fail's false and returns -1.
    if (!seen.insert(rec).second) return Fail("record reached twice: " + std::to_string(rec)), -1;
    if (Word(rec, 0) != side) return Fail("wrong side at " + std::to_string(rec)), -1;
    if (Word(rec, 5) != parent) return Fail("wrong parent at " + std::to_string(rec)), -1;
    int left = Word(rec, 1), right = Word(rec, 2);
    int lh = left ? Walk(left, rec, 1) : 0;
    if (lh < 0) return -1;
    out.keys.push_back(KeyData(rec));
    out.references.push_back(Word(rec, 6));
    int rh = right ? Walk(right, rec, 2) : 0;
    if (rh < 0) return -1;
    if (Word(rec, 3) != lh || Word(rec, 4) != rh) {
      return Fail("stored heights " + std::to_string(Word(rec, 3)) + "/" + std::to_string(Word(rec, 4)) +
                  " but real " + std::to_string(lh) + "/" + std::to_string(rh) + " at " + std::to_string(rec)),
             -1;
    }
    if (lh - rh > 1 || rh - lh > 1) return Fail("unbalanced at " + std::to_string(rec)), -1;
    return 1 + (lh > rh ? lh : rh);
  }
};

}  // namespace

AvlCheckResult CheckAvlKeyFile(const std::filesystem::path& file) {
  Checker c;
  c.bytes = ReadFileBytes(file);
  if (c.bytes.size() < 16) return c.Fail("short file"), c.out;
  BinaryReader h(c.bytes);
  int root = h.I16();
  c.KL = h.I16();
  c.HB = h.I16();
  int freeHead = h.I16();
  c.highest = h.I16();
  int count = h.I16();
  // Skips the type word, which is not checked here; the reads must stay in file order.
  h.I16();
  c.DL = h.I16();
  c.R = 16 + c.KL + c.DL;
  if (c.bytes.size() != static_cast<size_t>(c.highest * c.R)) return c.Fail("file size does not match HighestRecord"), c.out;
  // An empty tree is not walked, since a new file's root word already names a record that does not
  // exist yet.
  if (count > 0 && c.Walk(root, 0, 0) < 0) return c.out;
  if (static_cast<int>(c.out.keys.size()) != count) return c.Fail("KeyCount differs from the tree"), c.out;
  for (size_t i = 1; i < c.out.keys.size(); ++i) {
    if (!(c.out.keys[i - 1] < c.out.keys[i])) return c.Fail("keys out of order"), c.out;
  }
  // Free list: each freed record is FF FF FF FF, zeros, the link, zeros.
  int rec = freeHead;
  while (rec != -1) {
    if (!c.InRange(rec)) return c.Fail("free link out of range"), c.out;
    if (!c.seen.insert(rec).second) return c.Fail("free record reached twice"), c.out;
    std::string r = c.bytes.substr(static_cast<size_t>((rec - 1) * c.R), static_cast<size_t>(c.R));
    if (r.substr(0, 4) != std::string(4, '\xFF') || r.substr(4, 8) != std::string(8, '\0') ||
        r.substr(16) != std::string(r.size() - 16, '\0')) {
      return c.Fail("freed record " + std::to_string(rec) + " is not blank"), c.out;
    }
    // The engine reads the link as the 16-bit Reference field; the word
    // after it is the record's Value, which "set all values" may change.
    BinaryReader link(std::string_view(r).substr(12, 2));
    rec = link.I16();
    ++c.out.freeRecords;
  }
  // Node records run from HB + 2 to highest: with HB = 1 and highest = 9 that is 7, which tree and
  // free list must cover together.
  if (static_cast<int>(c.seen.size()) != c.highest - c.HB - 1) return c.Fail("records neither in the tree nor free"), c.out;
  return c.out;
}

}  // namespace korv::testing
