#pragma once
// The AVL key file engine. A key file is a file of fixed-length records:
// record 1 is the header, records 2 .. HeaderBlocks + 1 hold the rest of the
// per-user last-key area, and the remaining records are the nodes of a
// height-balanced binary search tree of fixed-length keys, or freed records
// chained into a free list. All numbers on disk are 16-bit little-endian.
//
// One entry point, AvlKeyFileOp, runs one operation on a parameter block and
// reports the outcome as a state number. The engine keeps an open-file table
// for the whole process and is not re-entrant.
#include <cstdint>
#include <functional>
#include <string>

namespace korv {

class MessageSink;

// Operation codes.
enum AvlOp : int32_t {
  kAvlCreate = 1,
  kAvlOpen = 2,
  kAvlClose = 3,
  kAvlFind = 4,
  kAvlFindAtOrAfter = 5,
  kAvlNext = 6,
  kAvlPrevious = 7,
  kAvlFirst = 8,
  kAvlLast = 9,
  kAvlInsert = 10,
  kAvlDelete = 11,
  kAvlFindThenNext = 12,
  kAvlFindThenPrevious = 13,
  kAvlFindFirstOfKey = 14,
  kAvlFindLastOfKey = 15,
  kAvlNextRecordNumber = 16,
  kAvlSetValue = 17,
  kAvlSetAllValues = 18,
  kAvlCount = 19,
  kAvlLastKey = 22,
  kAvlLengths = 23,
  kAvlNothing = 24,
};

// Outcomes in AvlKeyRequest::State. Open failures not listed here are
// 100 + the C runtime's error number.
enum AvlState : int32_t {
  kAvlDone = 0,
  kAvlUnknownOp = 1,
  kAvlNoRecord = 4,
  kAvlBadType = 5,
  kAvlDuplicate = 9,
  kAvlTypeMismatch = 20,
  kAvlNoCurrent = 21,
  kAvlCannotCreate = 24,  // create: cannot be created; open: file not found
  kAvlInvalidArgument = 25,
  kAvlInUse = 27,  // another process holds the file
  kAvlTooManyFiles = 28,
  kAvlFileExists = 29,
  kAvlSlotOutOfRange = 30,
  kAvlBadLastKey = 31,
  // The file's header or links contradict each other (damaged or not a key
  // file): refused rather than followed.
  kAvlDamaged = 32,
  // Every 16-bit record number is taken.
  kAvlFileFull = 33,
  // The file number names no open file (100 + EBADF).
  kAvlNotOpen = 109,
};

// Parameter block of one operation; which fields are read and written
// depends on the operation (see AvlKeyFileOp).
struct AvlKeyRequest {
  int32_t FileNumber = 0;  // 0 .. 254
  int32_t ValueWord = 0;
  int32_t Op = 0;
  int32_t LengthWord = 0;
  int32_t RecordWord = 0;
  int32_t State = 0;
};

struct AvlKeyBuffers {
  std::string PathBuffer;  // host path of the key file (create, open)
  std::string TypeBuffer;  // "U" or "D", first character, either case
  // "U" file: in, the search key. "D" file: in, the data of the search key;
  // out, the reported record's data.
  std::string DataBuffer;
  // Out: the reported record's key (KeyLength bytes). "D" file: also in, the
  // key of the search key.
  std::string KeyBuffer;
};

constexpr int kAvlFileTableSize = 255;

// The engine with its process state. AvlKeyFileOp runs on one shared
// instance; tests may make their own.
class AvlKeyEngine {
 public:
  AvlKeyEngine();
  ~AvlKeyEngine();
  AvlKeyEngine(const AvlKeyEngine&) = delete;
  AvlKeyEngine& operator=(const AvlKeyEngine&) = delete;

  // Runs request.Op; the outcome is in request.State.
  void Run(AvlKeyRequest& request, AvlKeyBuffers& buffers);

  // First (code 8) on the open file `fileNumber`, then next (code 6) after
  // next for as long as `take` returns true, each record reached reported in
  // `request` and `buffers` to `take` as those operations report it. The
  // steps run as one operation on one reading of the file, and leave the
  // current record and the caller's last-key slot as the operations one by
  // one would. Returns the state of the step that ended the walk (kAvlDone
  // when `take` ended it, kAvlNoRecord at the end of the order).
  int32_t Walk(int32_t fileNumber, AvlKeyRequest& request, AvlKeyBuffers& buffers,
               const std::function<bool()>& take);

  // Where the last-key error boxes go; none: they are dropped.
  void SetMessageSink(MessageSink* sink) { sink_ = sink; }

 private:
  struct Impl;
  Impl* impl_;
  MessageSink* sink_ = nullptr;
};

// Runs one operation on the process-wide engine. Always returns 0; the
// outcome is in request->State.
int AvlKeyFileOp(AvlKeyRequest* request, AvlKeyBuffers* buffers);
AvlKeyEngine& ProcessAvlKeyEngine();

}  // namespace korv
