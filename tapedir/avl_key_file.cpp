#include "tapedir/avl_key_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "platform/binio/binio.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "tapedir/avl_messages.h"

namespace korv {

int ShowAvlMessage(AvlMessageSink* sink, const std::string& text, const std::string& caption, int style) {
  if (sink) return sink->ShowMessage(text, caption, style);
  return style == kAvlBoxAbortRetryIgnore ? kAvlAnswerAbort : kAvlAnswerOk;
}

namespace {

constexpr int kHeaderBytes = 16;
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int32_t kMaxRecord = 32767;

int Other(int side) { return side == kLeft ? kRight : kLeft; }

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

Header ParseHeader(std::string_view bytes) {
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

std::string HeaderBytes(const Header& h) {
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
bool HeaderIsSound(const Header& h, int64_t fileSize) {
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

std::string NodeBytes(const Node& n) {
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

Node ParseNode(std::string_view bytes) {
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

std::string FreedRecordBytes(int32_t recordSize, int32_t nextFree) {
  BinaryWriter w;
  w.U32(0xFFFFFFFFu);
  w.Zeros(8);
  w.I32(nextFree);
  w.Zeros(static_cast<size_t>(recordSize - kHeaderBytes));
  return w.bytes();
}

int32_t OpenErrorState(int err) {
  switch (err) {
    case ENOENT: return kAvlCannotCreate;
    case EACCES: return kAvlInUse;
    case EEXIST: return kAvlFileExists;
    case EINVAL: return kAvlInvalidArgument;
    case EMFILE: return kAvlTooManyFiles;
    default: return 100 + err;
  }
}

int32_t IoErrorState() { return 100 + (errno != 0 ? errno : EIO); }

int64_t FileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

bool ReadAt(std::FILE* f, int64_t offset, char* out, size_t size) {
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, f) == size;
}

bool WriteAt(std::FILE* f, int64_t offset, std::string_view bytes) {
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
  return std::fflush(f) == 0;
}

}  // namespace

struct AvlKeyEngine::Impl {
  struct Entry {
    std::FILE* file = nullptr;
    FileLock lock;
    int32_t current = 0;
    int32_t recordSize = 0;
  };
  Entry entries[kAvlFileTableSize];
  int32_t userSlot = 0;
  AvlMessageSink* sink = nullptr;

  ~Impl() {
    for (Entry& e : entries) CloseEntry(e);
  }

  static void CloseEntry(Entry& e) {
    if (e.file) std::fclose(e.file);
    e.file = nullptr;
    e.lock.Release();
    e.current = 0;
    e.recordSize = 0;
  }

  void Create(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Open(AvlKeyRequest& req, AvlKeyBuffers& buf);
  void Work(Entry& entry, AvlKeyRequest& req, AvlKeyBuffers& buf);
};

namespace {

// One operation on an open file. Nodes read during the operation are kept
// here and written back, changed ones only, when the operation completes;
// an operation that meets a damaged link therefore writes nothing.
class Operation {
 public:
  Operation(std::FILE* f, const Header& h) : f_(f), h_(h), R_(h.RecordSize()), budget_(h.KeyCount + 2) {}

  Header& header() { return h_; }
  int32_t RecordSize() const { return R_; }

  int64_t Offset(int32_t rec) const { return static_cast<int64_t>(rec - 1) * R_; }

  bool InNodeRange(int32_t rec) const { return rec >= h_.FirstNode() && rec <= h_.HighestRecord; }

  // A live tree node, with its links checked to stay inside the node area.
  Node& Get(int32_t rec) {
    auto it = nodes_.find(rec);
    if (it != nodes_.end()) return it->second.node;
    if (!InNodeRange(rec)) throw AvlFault{kAvlDamaged};
    std::string bytes(static_cast<size_t>(R_), '\0');
    if (!ReadAt(f_, Offset(rec), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
    Node n = ParseNode(bytes);
    bool linksOk = (n.Side == 0 || n.Side == kLeft || n.Side == kRight) && ((n.Side == 0) == (n.Parent == 0)) &&
                   (n.Left == 0 || InNodeRange(n.Left)) && (n.Right == 0 || InNodeRange(n.Right)) &&
                   (n.Parent == 0 || InNodeRange(n.Parent)) && n.LeftHeight >= 0 && n.RightHeight >= 0 &&
                   n.LeftHeight <= 64 && n.RightHeight <= 64 && n.Left != rec && n.Right != rec &&
                   n.Parent != rec;
    if (!linksOk) throw AvlFault{kAvlDamaged};
    auto [pos, inserted] = nodes_.emplace(rec, Cached{std::move(bytes), std::move(n)});
    (void)inserted;
    return pos->second.node;
  }

  // The child on `side`, checked to name `n` as its parent on that side.
  int32_t ChildOf(int32_t n, int side) {
    int32_t c = Get(n).Child(side);
    if (c != 0) {
      Node& cn = Get(c);
      if (cn.Parent != n || cn.Side != side) throw AvlFault{kAvlDamaged};
    }
    return c;
  }

  // The parent, checked to hold `n` as its child on n's side.
  int32_t ParentOf(int32_t n) {
    Node& nn = Get(n);
    int32_t p = nn.Parent;
    if (p != 0 && Get(p).Child(nn.Side) != n) throw AvlFault{kAvlDamaged};
    return p;
  }

  // A brand-new node (allocated record).
  Node& Put(int32_t rec, Node n) {
    nodes_[rec] = Cached{std::string(), std::move(n)};
    return nodes_[rec].node;
  }

  void Forget(int32_t rec) { nodes_.erase(rec); }

  // Every walk through links is bounded: a tree of KeyCount keys has no path
  // longer than that, so more steps mean a cycle.
  void Step() {
    if (--budget_ < 0) throw AvlFault{kAvlDamaged};
  }
  void ResetBudget() { budget_ = h_.KeyCount + 2; }

  // The link of a freed record (read as the 16-bit Reference field).
  int16_t FreeLink(int32_t rec) {
    std::string bytes(static_cast<size_t>(R_), '\0');
    if (!InNodeRange(rec) || !ReadAt(f_, Offset(rec), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
    int16_t link = ParseNode(bytes).Reference;
    if (link != -1 && !InNodeRange(link)) throw AvlFault{kAvlDamaged};
    return link;
  }

  // Writes the changed nodes, then any freed record, then the header.
  void Flush(bool writeHeader, int32_t freedRecord, int32_t freedLink) {
    for (auto& [rec, cached] : nodes_) {
      std::string bytes = NodeBytes(cached.node);
      if (bytes != cached.original) {
        if (!WriteAt(f_, Offset(rec), bytes)) throw AvlFault{IoErrorState()};
        cached.original = bytes;
      }
    }
    if (freedRecord > 0 && !WriteAt(f_, Offset(freedRecord), FreedRecordBytes(R_, freedLink))) {
      throw AvlFault{IoErrorState()};
    }
    if (writeHeader && !WriteAt(f_, 0, HeaderBytes(h_))) throw AvlFault{IoErrorState()};
  }

 private:
  struct Cached {
    std::string original;
    Node node;
  };
  std::FILE* f_;
  Header h_;
  int32_t R_;
  int32_t budget_;
  std::map<int32_t, Cached> nodes_;
};

int Compare(const std::string& a, const std::string& b, size_t length) {
  return std::memcmp(a.data(), b.data(), length);
}

// Lowers the heights above t after its subtree got one level lower.
void PropagateDecrease(Operation& op, int32_t t) {
  op.ResetBudget();
  for (;;) {
    op.Step();
    Node& tn = op.Get(t);
    if (tn.Parent == 0) return;
    int side = tn.Side;
    int32_t p = tn.Parent;
    Node& pn = op.Get(p);
    pn.Height(side) -= 1;
    if (pn.Height(side) < 0) throw AvlFault{kAvlDamaged};
    if (pn.Parent == 0) return;
    if (pn.Height(side) < pn.Height(Other(side))) return;
    t = p;
  }
}

void Relink(Operation& op, int32_t parent, int side, int32_t child) {
  if (parent == 0) {
    op.header().Root = static_cast<int16_t>(child);
  } else {
    op.Get(parent).Child(side) = static_cast<int16_t>(child);
  }
}

// Rotates node a with its child b; returns the node now standing in a's place.
int32_t Rotate(Operation& op, int32_t a, int32_t b) {
  Node& an = op.Get(a);
  Node& bn = op.Get(b);
  int16_t A = an.LeftHeight, B = an.RightHeight, C = bn.LeftHeight, D = bn.RightHeight;
  int x = A > B ? kLeft : kRight;
  int y = Other(x);
  if (an.Child(x) != b) throw AvlFault{kAvlDamaged};
  int32_t formerParent = an.Parent;
  int16_t formerSide = an.Side;
  bool single = (A > B && C >= D) || (A < B && C <= D);
  if (single) {
    int16_t bYHeight = bn.Height(y);
    int32_t moved = bn.Child(y);
    an.Child(x) = static_cast<int16_t>(moved);
    if (moved) {
      Node& mn = op.Get(moved);
      mn.Parent = static_cast<int16_t>(a);
      mn.Side = static_cast<int16_t>(x);
    }
    bn.Child(y) = static_cast<int16_t>(a);
    an.Parent = static_cast<int16_t>(b);
    an.Side = static_cast<int16_t>(y);
    bn.Parent = static_cast<int16_t>(formerParent);
    bn.Side = formerSide;
    an.Height(x) = bYHeight;
    bn.Height(y) = static_cast<int16_t>(C == D ? bYHeight + 1 : an.Height(y) + 1);
    Relink(op, formerParent, formerSide, b);
    if (formerParent != 0 && C != D) PropagateDecrease(op, b);
    return b;
  }
  int32_t c = bn.Child(y);
  if (c == 0) throw AvlFault{kAvlDamaged};
  Node& cn = op.Get(c);
  int16_t cX = cn.Height(x), cY = cn.Height(y);
  int32_t cxChild = cn.Child(x), cyChild = cn.Child(y);
  bn.Child(y) = static_cast<int16_t>(cxChild);
  if (cxChild) {
    Node& m = op.Get(cxChild);
    m.Parent = static_cast<int16_t>(b);
    m.Side = static_cast<int16_t>(y);
  }
  an.Child(x) = static_cast<int16_t>(cyChild);
  if (cyChild) {
    Node& m = op.Get(cyChild);
    m.Parent = static_cast<int16_t>(a);
    m.Side = static_cast<int16_t>(x);
  }
  cn.Child(x) = static_cast<int16_t>(b);
  cn.Child(y) = static_cast<int16_t>(a);
  an.Parent = static_cast<int16_t>(c);
  bn.Parent = static_cast<int16_t>(c);
  bn.Side = static_cast<int16_t>(x);
  an.Side = static_cast<int16_t>(y);
  cn.Parent = static_cast<int16_t>(formerParent);
  cn.Side = formerSide;
  an.Height(x) = cY;
  bn.Height(y) = cX;
  cn.Height(x) = static_cast<int16_t>(bn.Height(x) + 1);
  cn.Height(y) = static_cast<int16_t>(an.Height(y) + 1);
  Relink(op, formerParent, formerSide, c);
  if (formerParent != 0) PropagateDecrease(op, c);
  return c;
}

struct Descent {
  int32_t stop = 0;
  int lastDirection = 0;  // kLeft, kRight, or 0 for equal
  bool keyPartSeen = false;
  std::vector<int32_t> path;  // root .. stop
};

Descent Descend(Operation& op, const std::string& searchKey, size_t compareLength, size_t keyLength) {
  Descent d;
  op.ResetBudget();
  int32_t n = op.header().Root;
  if (op.Get(n).Parent != 0) throw AvlFault{kAvlDamaged};
  for (;;) {
    op.Step();
    Node& node = op.Get(n);
    d.path.push_back(n);
    if (Compare(node.keyData, searchKey, keyLength) == 0) d.keyPartSeen = true;
    int cmp = Compare(searchKey, node.keyData, compareLength);
    d.stop = n;
    if (cmp == 0) {
      d.lastDirection = 0;
      return d;
    }
    int dir = cmp < 0 ? kLeft : kRight;
    d.lastDirection = dir;
    int32_t next = op.ChildOf(n, dir);
    if (next == 0) return d;
    n = next;
  }
}

// The record after (kRight) or before (kLeft) `rec` in key order; 0 at the end.
int32_t Neighbour(Operation& op, int32_t rec, int direction) {
  op.ResetBudget();
  int back = Other(direction);
  if (int32_t n = op.ChildOf(rec, direction); n != 0) {
    while (int32_t c = op.ChildOf(n, back)) {
      op.Step();
      n = c;
    }
    return n;
  }
  int32_t n = rec;
  while (op.Get(n).Side == direction) {
    op.Step();
    n = op.ParentOf(n);
  }
  return op.Get(n).Side == back ? op.ParentOf(n) : 0;
}

// Climbs from `stop` while the node hangs on side `climbSide`; the parent
// reached from the other side is the result, and when the climb ends at the
// root the result is `stop` itself.
int32_t ClimbResult(Operation& op, int32_t stop, int climbSide) {
  op.ResetBudget();
  int32_t n = stop;
  while (op.Get(n).Side == climbSide) {
    op.Step();
    n = op.ParentOf(n);
  }
  return op.Get(n).Side == Other(climbSide) ? op.ParentOf(n) : stop;
}

int32_t FindAtOrAfter(Operation& op, const std::string& searchKey, int32_t code) {
  const Header& h = op.header();
  if (h.KeyCount == 0) return 0;
  size_t compareLength = static_cast<size_t>(h.KeyLength + h.DataLength);
  Descent d = Descend(op, searchKey, compareLength, static_cast<size_t>(h.KeyLength));
  bool keyPart = code != kAvlFindAtOrAfter && d.keyPartSeen;
  if ((d.lastDirection == kRight && code != kAvlFindLastOfKey) || (code == kAvlFindLastOfKey && !keyPart)) {
    return ClimbResult(op, d.stop, kRight);
  }
  if (d.lastDirection == kLeft && code == kAvlFindLastOfKey && keyPart) return ClimbResult(op, d.stop, kLeft);
  return d.stop;
}

int32_t Extreme(Operation& op, int direction) {
  op.ResetBudget();
  int32_t n = op.header().Root;
  if (op.Get(n).Parent != 0) throw AvlFault{kAvlDamaged};
  while (int32_t c = op.ChildOf(n, direction)) {
    op.Step();
    n = c;
  }
  return n;
}

void Insert(Operation& op, const std::string& searchKey, AvlKeyRequest& req) {
  Header& h = op.header();
  size_t compareLength = static_cast<size_t>(h.KeyLength + h.DataLength);
  Descent d;
  if (h.KeyCount > 0) {
    d = Descend(op, searchKey, compareLength, static_cast<size_t>(h.KeyLength));
    if (d.lastDirection == 0) {
      req.State = kAvlDuplicate;
      return;
    }
  }
  int32_t rec;
  if (h.FreeHead == -1) {
    if (h.HighestRecord >= kMaxRecord) throw AvlFault{kAvlFileFull};
    rec = h.HighestRecord + 1;
    h.HighestRecord = static_cast<int16_t>(rec);
  } else {
    rec = h.FreeHead;
    h.FreeHead = op.FreeLink(rec);
  }
  h.KeyCount = static_cast<int16_t>(h.KeyCount + 1);
  Node fresh;
  fresh.Reference = static_cast<int16_t>(req.LengthWord != 0 ? req.LengthWord : rec);
  fresh.keyData = searchKey;
  req.RecordWord = rec;
  if (h.KeyCount == 1) {
    h.Root = static_cast<int16_t>(rec);
    op.Put(rec, fresh);
    op.Flush(true, 0, 0);
    return;
  }
  Node& stop = op.Get(d.stop);
  if (stop.Child(d.lastDirection) != 0) throw AvlFault{kAvlDamaged};
  stop.Child(d.lastDirection) = static_cast<int16_t>(rec);
  fresh.Side = static_cast<int16_t>(d.lastDirection);
  fresh.Parent = static_cast<int16_t>(d.stop);
  op.Put(rec, fresh);
  // Heights along the path: the side taken is at least as high as the
  // distance down to the new node.
  size_t depth = d.path.size();
  for (size_t i = 0; i < depth; ++i) {
    Node& n = op.Get(d.path[i]);
    int side = i + 1 < depth ? op.Get(d.path[i + 1]).Side : d.lastDirection;
    int16_t dist = static_cast<int16_t>(depth - i);
    if (n.Height(side) < dist) n.Height(side) = dist;
  }
  // At most one rotation, at the lowest unbalanced node above the stop node.
  int32_t child = d.stop;
  int32_t n = op.Get(d.stop).Parent;
  op.ResetBudget();
  while (n != 0) {
    op.Step();
    if (op.Get(n).Unbalanced()) {
      Rotate(op, n, child);
      break;
    }
    child = n;
    n = op.Get(n).Parent;
  }
  op.Flush(true, 0, 0);
}

// Removes the record equal to the search key; `deleted` receives its record
// number, 0 when nothing was deleted.
void Delete(Operation& op, const std::string& searchKey, AvlKeyRequest& req, int32_t& deleted) {
  Header& h = op.header();
  deleted = 0;
  if (h.KeyCount == 0) {
    req.State = kAvlNoRecord;
    return;
  }
  size_t compareLength = static_cast<size_t>(h.KeyLength + h.DataLength);
  Descent found = Descend(op, searchKey, compareLength, static_cast<size_t>(h.KeyLength));
  if (found.lastDirection != 0) {
    req.State = kAvlNoRecord;
    return;
  }
  int32_t d = found.stop;
  Node dn = op.Get(d);
  int32_t oldFreeHead = h.FreeHead;
  if (h.KeyCount == 1) {
    if (dn.Left != 0 || dn.Right != 0 || d != h.Root) throw AvlFault{kAvlDamaged};
    op.Forget(d);
    h.FreeHead = static_cast<int16_t>(d);
    h.KeyCount = 0;
    op.Flush(true, d, oldFreeHead);
    deleted = d;
    return;
  }
  int32_t start;
  int startSide;
  int32_t replacement = 0;
  if (dn.Left == 0 && dn.Right == 0) {
    if (dn.Parent == 0) throw AvlFault{kAvlDamaged};
    op.Get(dn.Parent).Child(dn.Side) = 0;
    start = dn.Parent;
    startSide = dn.Side;
  } else {
    // The replacement is the nearest record on the taller side.
    int tall = dn.LeftHeight > dn.RightHeight ? kLeft : kRight;
    int32_t r = op.ChildOf(d, tall);
    if (r == 0) throw AvlFault{kAvlDamaged};
    op.ResetBudget();
    while (int32_t c = op.ChildOf(r, Other(tall))) {
      op.Step();
      r = c;
    }
    for (int side : {kLeft, kRight}) op.ChildOf(r, side);
    replacement = r;
    Node& rn = op.Get(r);
    int32_t rOldParent = rn.Parent;
    int rOldSide = rn.Side;
    int16_t rOldLh = rn.LeftHeight, rOldRh = rn.RightHeight;
    int rChildSide = rn.Left != 0 ? kLeft : kRight;
    int32_t rChild = rn.Child(rChildSide);
    if (rn.Left != 0 && rn.Right != 0) throw AvlFault{kAvlDamaged};
    bool rWasChild = rOldParent == d;
    rn.Side = dn.Side;
    rn.Parent = dn.Parent;
    rn.LeftHeight = dn.LeftHeight;
    rn.RightHeight = dn.RightHeight;
    rn.Left = dn.Left;
    rn.Right = dn.Right;
    if (rWasChild) rn.Child(rOldSide) = static_cast<int16_t>(rChild);
    if (dn.Parent != 0) op.Get(dn.Parent).Child(dn.Side) = static_cast<int16_t>(r);
    for (int side : {kLeft, kRight}) {
      int32_t child = op.Get(r).Child(side);
      if (child != 0) op.Get(child).Parent = static_cast<int16_t>(r);
    }
    int32_t formerParent = rWasChild ? r : rOldParent;
    if (rChild != 0) {
      Node& cn = op.Get(rChild);
      if (cn.Left != 0 || cn.Right != 0) throw AvlFault{kAvlDamaged};
      cn.Side = static_cast<int16_t>(rOldSide);
      cn.Parent = static_cast<int16_t>(formerParent);
      cn.LeftHeight = rOldLh;
      cn.RightHeight = rOldRh;
      if (!rWasChild) op.Get(rOldParent).Child(rOldSide) = static_cast<int16_t>(rChild);
      start = rChild;
      startSide = rChildSide;
    } else {
      if (!rWasChild) op.Get(rOldParent).Child(rOldSide) = 0;
      start = formerParent;
      startSide = rOldSide;
    }
  }
  op.Forget(d);
  h.FreeHead = static_cast<int16_t>(d);
  h.KeyCount = static_cast<int16_t>(h.KeyCount - 1);
  // Height bookkeeping upwards while the subtree got lower.
  {
    op.ResetBudget();
    int32_t n = start;
    int side = startSide;
    for (;;) {
      op.Step();
      Node& nn = op.Get(n);
      nn.Height(side) -= 1;
      if (nn.Height(side) < 0) throw AvlFault{kAvlDamaged};
      if (nn.Parent == 0 || nn.Height(side) < nn.Height(Other(side))) break;
      side = nn.Side;
      n = nn.Parent;
    }
  }
  if (d == h.Root) h.Root = static_cast<int16_t>(replacement);
  // Rebalance every unbalanced node from the start up to the root.
  {
    int32_t n = start;
    int guard = h.KeyCount + 2;
    while (n != 0) {
      if (--guard < 0) throw AvlFault{kAvlDamaged};
      Node& nn = op.Get(n);
      if (nn.Unbalanced()) {
        int tall = nn.LeftHeight > nn.RightHeight ? kLeft : kRight;
        Rotate(op, n, nn.Child(tall));
      }
      n = op.Get(n).Parent;
    }
  }
  op.Flush(true, d, oldFreeHead);
  deleted = d;
}

}  // namespace

AvlKeyEngine::AvlKeyEngine() : impl_(new Impl) {}
AvlKeyEngine::~AvlKeyEngine() { delete impl_; }

void AvlKeyEngine::Impl::Create(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  char type = buf.TypeBuffer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(buf.TypeBuffer[0])));
  if (type != 'U' && type != 'D') {
    req.State = kAvlBadType;
    return;
  }
  Header h;
  if (req.ValueWord < 1 || req.LengthWord < 0 || req.RecordWord < 0 || req.RecordWord > kMaxRecord - 2 ||
      kHeaderBytes + req.ValueWord + req.LengthWord > 32767) {
    req.State = kAvlInvalidArgument;
    return;
  }
  h.KeyLength = static_cast<int16_t>(req.ValueWord);
  h.DataLength = static_cast<int16_t>(req.LengthWord);
  h.HeaderBlocks = static_cast<int16_t>(req.RecordWord);
  h.Root = static_cast<int16_t>(h.HeaderBlocks + 2);
  h.FreeHead = -1;
  h.HighestRecord = static_cast<int16_t>(h.HeaderBlocks + 1);
  h.KeyCount = 0;
  h.FileType = static_cast<int16_t>(static_cast<unsigned char>(type) | 0x80);
  std::string bytes = HeaderBytes(h);
  bytes.resize(static_cast<size_t>(h.RecordSize()) * static_cast<size_t>(h.HeaderBlocks + 1), '\0');
  // A file held open by another process is not replaced under it.
  FileLock lock;
  if (buf.PathBuffer.empty() || !lock.TryAcquire(buf.PathBuffer) || !WriteFileAtomically(buf.PathBuffer, bytes)) {
    req.State = kAvlCannotCreate;
  }
}

void AvlKeyEngine::Impl::Open(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  if (req.FileNumber < 0 || req.FileNumber >= kAvlFileTableSize) {
    req.State = kAvlInvalidArgument;
    return;
  }
  Entry& e = entries[req.FileNumber];
  CloseEntry(e);
  if (buf.PathBuffer.empty()) {
    req.State = kAvlCannotCreate;
    return;
  }
  errno = 0;
  std::FILE* f = std::fopen(buf.PathBuffer.c_str(), "r+b");
  if (!f) {
    req.State = OpenErrorState(errno);
    return;
  }
  // The exclusive open: no other opener while this one holds the file.
  FileLock lock;
  if (!lock.TryAcquire(buf.PathBuffer)) {
    std::fclose(f);
    req.State = kAvlInUse;
    return;
  }
  char raw[kHeaderBytes];
  int64_t size = FileSize(f);
  if (size < kHeaderBytes || !ReadAt(f, 0, raw, sizeof raw)) {
    std::fclose(f);
    req.State = kAvlDamaged;
    return;
  }
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  char want = buf.TypeBuffer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(buf.TypeBuffer[0])));
  int32_t state = kAvlDone;
  if (h.TypeLetter() != 'U' && h.TypeLetter() != 'D') {
    state = kAvlBadType;
  } else if (h.TypeLetter() != want) {
    state = kAvlTypeMismatch;
  } else if (!HeaderIsSound(h, size)) {
    state = kAvlDamaged;
  } else if (req.LengthWord < 0 || req.LengthWord > h.SlotCount()) {
    state = kAvlSlotOutOfRange;
  }
  if (state != kAvlDone) {
    std::fclose(f);
    req.State = state;
    return;
  }
  e.file = f;
  e.lock = std::move(lock);
  e.recordSize = h.RecordSize();
  e.current = 0;
  userSlot = req.LengthWord;
  req.ValueWord = h.KeyLength;
}

void AvlKeyEngine::Impl::Work(Entry& e, AvlKeyRequest& req, AvlKeyBuffers& buf) {
  char raw[kHeaderBytes];
  int64_t size = FileSize(e.file);
  if (size < kHeaderBytes || !ReadAt(e.file, 0, raw, sizeof raw)) throw AvlFault{kAvlDamaged};
  Header h = ParseHeader(std::string_view(raw, sizeof raw));
  if (!HeaderIsSound(h, size) || h.RecordSize() != e.recordSize) throw AvlFault{kAvlDamaged};
  bool dupFile = h.TypeLetter() == 'D';
  size_t keyLength = static_cast<size_t>(h.KeyLength);
  size_t dataLength = static_cast<size_t>(h.DataLength);

  // The search key: key and data side by side, copied with bounds.
  std::string searchKey(keyLength + dataLength, '\0');
  if (dupFile) {
    std::memcpy(searchKey.data(), buf.KeyBuffer.data(), std::min(keyLength, buf.KeyBuffer.size()));
    std::memcpy(searchKey.data() + keyLength, buf.DataBuffer.data(), std::min(dataLength, buf.DataBuffer.size()));
    if (dataLength > 0) {
      switch (req.Op) {
        case kAvlFindFirstOfKey:
          std::fill(searchKey.begin() + static_cast<long>(keyLength), searchKey.end(), '\0');
          break;
        case kAvlFindLastOfKey:
          std::fill(searchKey.begin() + static_cast<long>(keyLength), searchKey.end(), '\0');
          searchKey[keyLength] = '\xFF';
          break;
        case kAvlDelete:
        case kAvlFindThenNext:
        case kAvlFindThenPrevious:
          std::fill(searchKey.begin() + static_cast<long>(keyLength) + 1, searchKey.end(), '\0');
          break;
        default:
          break;
      }
    }
  } else {
    std::memcpy(searchKey.data(), buf.DataBuffer.data(), std::min(keyLength, buf.DataBuffer.size()));
  }

  Operation op(e.file, h);
  auto report = [&](int32_t rec, bool makeCurrent) {
    Node& n = op.Get(rec);
    req.ValueWord = n.Value;
    req.RecordWord = n.Reference;
    buf.KeyBuffer.assign(n.keyData, 0, keyLength);
    if (dupFile) buf.DataBuffer.assign(n.keyData, keyLength, dataLength);
    if (!makeCurrent) return;
    e.current = rec;
    if (userSlot > 0) {
      BinaryWriter w;
      w.I16(static_cast<int16_t>(rec));
      if (!WriteAt(e.file, kHeaderBytes - 2 + 2 * static_cast<int64_t>(userSlot), w.bytes())) {
        throw AvlFault{IoErrorState()};
      }
    }
  };
  auto step = [&](int direction) {
    if (e.current == 0) {
      req.State = kAvlNoCurrent;
      return;
    }
    int32_t rec = Neighbour(op, e.current, direction);
    if (rec == 0) {
      req.State = kAvlNoRecord;
      return;
    }
    report(rec, true);
  };

  switch (req.Op) {
    case kAvlFind: {
      if (h.KeyCount == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      Descent d = Descend(op, searchKey, keyLength + dataLength, keyLength);
      if (d.lastDirection != 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(d.stop, true);
      break;
    }
    case kAvlFindAtOrAfter:
    case kAvlFindFirstOfKey:
    case kAvlFindLastOfKey: {
      int32_t rec = FindAtOrAfter(op, searchKey, req.Op);
      if (rec == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(rec, true);
      break;
    }
    case kAvlFindThenNext:
    case kAvlFindThenPrevious: {
      int32_t rec = FindAtOrAfter(op, searchKey, req.Op);
      if (rec == 0) {
        req.State = kAvlNoCurrent;
        break;
      }
      int32_t next = Neighbour(op, rec, req.Op == kAvlFindThenNext ? kRight : kLeft);
      if (next == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(next, true);
      break;
    }
    case kAvlNext:
      step(kRight);
      break;
    case kAvlPrevious:
      step(kLeft);
      break;
    case kAvlFirst:
    case kAvlLast:
      if (h.KeyCount == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      report(Extreme(op, req.Op == kAvlFirst ? kLeft : kRight), true);
      break;
    case kAvlInsert:
      Insert(op, searchKey, req);
      break;
    case kAvlDelete: {
      int32_t deleted = 0;
      Delete(op, searchKey, req, deleted);
      if (deleted == 0) break;
      // The current record must not name a freed record.
      if (e.current == deleted) e.current = 0;
      if (op.header().KeyCount > 0) {
        Operation after(e.file, op.header());
        int32_t rec = FindAtOrAfter(after, searchKey, kAvlDelete);
        if (rec != 0) {
          Node& n = after.Get(rec);
          req.ValueWord = n.Value;
          req.RecordWord = n.Reference;
          buf.KeyBuffer.assign(n.keyData, 0, keyLength);
          if (dupFile) buf.DataBuffer.assign(n.keyData, keyLength, dataLength);
        }
      }
      break;
    }
    case kAvlNextRecordNumber:
      req.RecordWord = h.FreeHead != -1 ? h.FreeHead : h.HighestRecord + 1;
      break;
    case kAvlSetValue: {
      if (e.current == 0) {
        req.State = kAvlNoCurrent;
        break;
      }
      op.Get(e.current).Value = static_cast<int16_t>(req.ValueWord);
      op.Flush(false, 0, 0);
      break;
    }
    case kAvlSetAllValues: {
      BinaryWriter w;
      w.I16(static_cast<int16_t>(req.ValueWord));
      for (int32_t rec = h.FirstNode(); rec <= h.HighestRecord; ++rec) {
        char value[2];
        int64_t at = op.Offset(rec) + 14;
        if (!ReadAt(e.file, at, value, 2)) throw AvlFault{kAvlDamaged};
        if (std::memcmp(value, w.bytes().data(), 2) != 0 && !WriteAt(e.file, at, w.bytes())) {
          throw AvlFault{IoErrorState()};
        }
      }
      break;
    }
    case kAvlCount:
      req.ValueWord = h.KeyCount;
      break;
    case kAvlLastKey: {
      if (h.KeyCount == 0 || userSlot <= 0) {
        req.State = kAvlNoRecord;
        break;
      }
      char raw2[2];
      if (!ReadAt(e.file, kHeaderBytes - 2 + 2 * static_cast<int64_t>(userSlot), raw2, 2)) {
        throw AvlFault{kAvlDamaged};
      }
      int16_t slot = BinaryReader(std::string_view(raw2, 2)).I16();
      if (slot == 0) {
        req.State = kAvlNoRecord;
        break;
      }
      char text[160];
      if (slot < h.FirstNode() || slot > h.HighestRecord) {
        std::snprintf(text, sizeof text, "Invalid Record No - last key TRN=%d HRN=%d NoHdBlks=%d \n", slot,
                      h.HighestRecord, h.HeaderBlocks);
        ShowAvlMessage(sink, text, "AVL Error", kAvlBoxOk);
        req.State = kAvlBadLastKey;
        break;
      }
      std::string bytes(static_cast<size_t>(h.RecordSize()), '\0');
      if (!ReadAt(e.file, op.Offset(slot), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
      Node n = ParseNode(bytes);
      if (n.Side == kLeft || n.Side == kRight || slot == h.Root) {
        report(slot, true);
      } else {
        std::snprintf(text, sizeof text, "Cannot find last key TRN=%d HRN=%d NoHdBlks=%d \n", slot,
                      h.HighestRecord, h.HeaderBlocks);
        ShowAvlMessage(sink, text, "AVL Error", kAvlBoxOk);
        req.State = kAvlNoRecord;
      }
      break;
    }
    case kAvlLengths:
      req.ValueWord = h.KeyLength;
      req.LengthWord = h.DataLength;
      break;
    default:
      req.State = kAvlUnknownOp;
      break;
  }
}

void AvlKeyEngine::Run(AvlKeyRequest& req, AvlKeyBuffers& buf) {
  req.State = kAvlDone;
  impl_->sink = sink_;
  if (req.Op < 1 || req.Op > kAvlNothing || req.Op == 20 || req.Op == 21) {
    req.State = kAvlUnknownOp;
    return;
  }
  if (req.Op == kAvlCreate) return impl_->Create(req, buf);
  if (req.Op == kAvlOpen) return impl_->Open(req, buf);
  if (req.FileNumber < 0 || req.FileNumber >= kAvlFileTableSize || !impl_->entries[req.FileNumber].file) {
    req.State = kAvlNotOpen;
    return;
  }
  Impl::Entry& e = impl_->entries[req.FileNumber];
  if (req.Op == kAvlClose) return Impl::CloseEntry(e);
  if (req.Op == kAvlNothing) return;
  // A failed operation leaves the caller's view as it was.
  AvlKeyRequest before = req;
  int32_t current = e.current;
  try {
    impl_->Work(e, req, buf);
  } catch (const AvlFault& fault) {
    req = before;
    req.State = fault.state;
    e.current = current;
  }
}

AvlKeyEngine& ProcessAvlKeyEngine() {
  static AvlKeyEngine engine;
  return engine;
}

int AvlKeyFileOp(AvlKeyRequest* request, AvlKeyBuffers* buffers) {
  if (!request || !buffers) return 0;
  ProcessAvlKeyEngine().Run(*request, *buffers);
  return 0;
}

}  // namespace korv
