#pragma once
// The records of an AVL key file, read and written field by field: the
// header record, tree nodes and freed records, with the checks that keep
// every number read from the file inside the file.
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/binio/binio.h"
#include "tapedir/avl_key_file.h"

namespace korv::avl {

inline constexpr int kHeaderBytes = 16;
// Byte offsets of the node fields written alone, in the order NodeBytes
// writes them: a node's value, and its reference, where a freed record keeps
// its link to the next free one.
inline constexpr int kNodeReferenceAt = 12;
inline constexpr int kNodeValueAt = 14;
// A freed record opens with this mark.
inline constexpr uint32_t kFreedMark = 0xFFFFFFFFu;
inline constexpr int kLeft = 1;
inline constexpr int kRight = 2;
inline constexpr int32_t kMaxRecord = 32767;

inline int Other(int side) { return side == kLeft ? kRight : kLeft; }

// Thrown inside an operation when the file cannot be trusted or read; the
// operation then ends with the state and writes nothing more.
struct AvlFault {
  int32_t state;
};

struct Header {
  int16_t Root = 0;
  int16_t KeyLength = 0;
  int16_t HeaderBlocks = 0;
  int16_t FreeHead = -1;
  int16_t HighestRecord = 0;
  int16_t KeyCount = 0;
  int16_t FileType = 0;
  int16_t DataLength = 0;

  char TypeLetter() const { return static_cast<char>(FileType & 0x7F); }
  int32_t RecordSize() const { return kHeaderBytes + KeyLength + DataLength; }
  int32_t FirstNode() const { return HeaderBlocks + 2; }
  int32_t SlotCount() const { return ((HeaderBlocks + 1) * RecordSize() - kHeaderBytes) / 2; }
};

// Where a caller's slot lies: its last record number, in the words that
// follow the header's eight; slots count from 1.
inline int64_t UserSlotAt(int slot) { return kHeaderBytes + 2 * static_cast<int64_t>(slot - 1); }

inline Header ParseHeader(std::string_view bytes) {
  BinaryReader r(bytes);
  Header h;
  h.Root = r.I16();
  h.KeyLength = r.I16();
  h.HeaderBlocks = r.I16();
  h.FreeHead = r.I16();
  h.HighestRecord = r.I16();
  h.KeyCount = r.I16();
  h.FileType = r.I16();
  h.DataLength = r.I16();
  return h;
}

inline std::string HeaderBytes(const Header& h) {
  BinaryWriter w;
  w.I16(h.Root);
  w.I16(h.KeyLength);
  w.I16(h.HeaderBlocks);
  w.I16(h.FreeHead);
  w.I16(h.HighestRecord);
  w.I16(h.KeyCount);
  w.I16(h.FileType);
  w.I16(h.DataLength);
  return w.bytes();
}

// Header values that fit each other and the file's size. Checked on open
// and again before every operation, so no later step follows a number that
// points outside the file.
inline bool HeaderIsSound(const Header& h, int64_t fileSize) {
  if (h.KeyLength < 1 || h.DataLength < 0 || h.HeaderBlocks < 0) return false;
  if (h.HeaderBlocks > kMaxRecord - 2) return false;
  if (h.HighestRecord < h.HeaderBlocks + 1) return false;
  if (fileSize < static_cast<int64_t>(h.HighestRecord) * h.RecordSize()) return false;
  int32_t nodeRecords = h.HighestRecord - h.HeaderBlocks - 1;
  if (h.KeyCount < 0 || h.KeyCount > nodeRecords) return false;
  if (h.FreeHead != -1 && (h.FreeHead < h.FirstNode() || h.FreeHead > h.HighestRecord)) return false;
  if (h.KeyCount > 0 && (h.Root < h.FirstNode() || h.Root > h.HighestRecord)) return false;
  return true;
}

struct Node {
  int16_t Side = 0;
  int16_t Left = 0;
  int16_t Right = 0;
  int16_t LeftHeight = 0;
  int16_t RightHeight = 0;
  int16_t Parent = 0;
  int16_t Reference = 0;
  int16_t Value = 0;
  std::string keyData;  // KeyLength + DataLength bytes

  int16_t& Child(int side) { return side == kLeft ? Left : Right; }
  int16_t& Height(int side) { return side == kLeft ? LeftHeight : RightHeight; }
  bool Unbalanced() const { return LeftHeight - RightHeight > 1 || RightHeight - LeftHeight > 1; }
};

inline bool SameNode(const Node& a, const Node& b) {
  return a.Side == b.Side && a.Left == b.Left && a.Right == b.Right && a.LeftHeight == b.LeftHeight &&
         a.RightHeight == b.RightHeight && a.Parent == b.Parent && a.Reference == b.Reference && a.Value == b.Value &&
         a.keyData == b.keyData;
}

inline std::string NodeBytes(const Node& n) {
  BinaryWriter w;
  w.I16(n.Side);
  w.I16(n.Left);
  w.I16(n.Right);
  w.I16(n.LeftHeight);
  w.I16(n.RightHeight);
  w.I16(n.Parent);
  w.I16(n.Reference);
  w.I16(n.Value);
  w.Bytes(n.keyData);
  return w.bytes();
}

inline Node ParseNode(std::string_view bytes) {
  BinaryReader r(bytes);
  Node n;
  n.Side = r.I16();
  n.Left = r.I16();
  n.Right = r.I16();
  n.LeftHeight = r.I16();
  n.RightHeight = r.I16();
  n.Parent = r.I16();
  n.Reference = r.I16();
  n.Value = r.I16();
  n.keyData = std::string(r.Bytes(r.remaining()));
  return n;
}

inline std::string FreedRecordBytes(int32_t recordSize, int32_t nextFree) {
  BinaryWriter w;
  w.U32(kFreedMark);
  w.Zeros(kNodeReferenceAt - 4);
  w.I32(nextFree);
  w.Zeros(static_cast<size_t>(recordSize - kHeaderBytes));
  return w.bytes();
}

inline int32_t OpenErrorState(int err) {
  switch (err) {
    case ENOENT: return kAvlCannotCreate;
    case EACCES: return kAvlInUse;
    case EEXIST: return kAvlFileExists;
    case EINVAL: return kAvlInvalidArgument;
    case EMFILE: return kAvlTooManyFiles;
    default: return 100 + err;
  }
}

inline int32_t IoErrorState() { return 100 + (errno != 0 ? errno : EIO); }

}  // namespace korv::avl
