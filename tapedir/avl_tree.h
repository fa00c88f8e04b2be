#pragma once
// The tree algorithms of the AVL key file engine: searches, neighbours,
// insert and delete with their rotations, on the nodes of one operation.
#include <cstdint>
#include <array>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "tapedir/avl_file_bytes.h"
#include "tapedir/avl_records.h"

namespace korv::avl {

// One operation on the bytes of an open file. Nodes read during the
// operation are kept here and written back, changed ones only, when the
// operation completes; an operation that meets a damaged link therefore
// writes nothing.
class Operation {
 public:
  Operation(KeyFileBytes& file, const Header& h) : file_(file), h_(h), R_(h.RecordSize()), budget_(h.KeyCount + 2) {}
  ~Operation() {
    for (size_t i = 0; i < inlineUsed_; ++i) inline_[i].cached.~Cached();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  Header& header() { return h_; }
  int32_t RecordSize() const { return R_; }

  int64_t Offset(int32_t rec) const { return static_cast<int64_t>(rec - 1) * R_; }

  bool InNodeRange(int32_t rec) const { return rec >= h_.FirstNode() && rec <= h_.HighestRecord; }

  // A live tree node, with its links checked to stay inside the node area.
  Node& Get(int32_t rec) {
    if (Cached* cached = Find(rec)) return cached->node;
    if (!InNodeRange(rec)) throw AvlFault{kAvlDamaged};
    // The whole record in one read: its links, then its key and data.
    char small[256];
    std::string large;
    char* record = small;
    if (static_cast<size_t>(R_) > sizeof small) {
      large.resize(static_cast<size_t>(R_));
      record = large.data();
    }
    if (!file_.Read(Offset(rec), record, static_cast<size_t>(R_))) throw AvlFault{kAvlDamaged};
    Node n = ParseNode(std::string_view(record, kHeaderBytes));
    n.keyData.assign(record + kHeaderBytes, static_cast<size_t>(R_ - kHeaderBytes));
    bool linksOk = (n.Side == 0 || n.Side == kLeft || n.Side == kRight) && ((n.Side == 0) == (n.Parent == 0)) &&
                   (n.Left == 0 || InNodeRange(n.Left)) && (n.Right == 0 || InNodeRange(n.Right)) &&
                   (n.Parent == 0 || InNodeRange(n.Parent)) && n.LeftHeight >= 0 && n.RightHeight >= 0 &&
                   n.LeftHeight <= 64 && n.RightHeight <= 64 && n.Left != rec && n.Right != rec &&
                   n.Parent != rec;
    if (!linksOk) throw AvlFault{kAvlDamaged};
    Cached& cached = Add(rec);
    cached.original = n;
    cached.node = std::move(n);
    return cached.node;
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
    Cached* cached = Find(rec);
    if (!cached) cached = &Add(rec);
    cached->fresh = true;
    cached->node = std::move(n);
    return cached->node;
  }

  void Forget(int32_t rec) {
    if (Cached* cached = Find(rec)) cached->rec = 0;
  }

  // Every walk through links is bounded: a tree of KeyCount keys has no path
  // longer than that, so more steps mean a cycle.
  void Step() {
    if (--budget_ < 0) throw AvlFault{kAvlDamaged};
  }
  void ResetBudget() { budget_ = h_.KeyCount + 2; }

  // The link of a freed record (read as the 16-bit Reference field).
  int16_t FreeLink(int32_t rec) {
    std::string bytes(static_cast<size_t>(R_), '\0');
    if (!InNodeRange(rec) || !file_.Read(Offset(rec), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
    int16_t link = ParseNode(bytes).Reference;
    if (link != -1 && !InNodeRange(link)) throw AvlFault{kAvlDamaged};
    return link;
  }

  // Writes the changed nodes, then any freed record, then the header.
  void Flush(bool writeHeader, int32_t freedRecord, int32_t freedLink) {
    auto write = [&](Cached& cached) {
      if (cached.rec == 0) return;
      if (!cached.fresh && SameNode(cached.node, cached.original)) return;
      if (!file_.Write(Offset(cached.rec), NodeBytes(cached.node))) throw AvlFault{IoErrorState()};
      cached.original = cached.node;
      cached.fresh = false;
    };
    for (size_t i = 0; i < inlineUsed_; ++i) write(inline_[i].cached);
    for (Cached& cached : more_) write(cached);
    if (freedRecord > 0 && !file_.Write(Offset(freedRecord), FreedRecordBytes(R_, freedLink))) {
      throw AvlFault{IoErrorState()};
    }
    if (writeHeader && !file_.Write(0, HeaderBytes(h_))) throw AvlFault{IoErrorState()};
  }

 private:
  // A record as read (or new, `fresh`) and as the operation has changed it;
  // rec 0 once forgotten.
  struct Cached {
    int32_t rec = 0;
    bool fresh = false;
    Node original;
    Node node;
  };
  // Most operations touch a handful of records: those are kept in place,
  // the rest in a list; neither moves a record once it is there, so the
  // references Get hands out stay good for the whole operation.
  static constexpr size_t kInlineNodes = 8;

  Cached* Find(int32_t rec) {
    if (rec <= 0) return nullptr;
    for (size_t i = 0; i < inlineUsed_; ++i) {
      if (inline_[i].cached.rec == rec) return &inline_[i].cached;
    }
    for (Cached& cached : more_) {
      if (cached.rec == rec) return &cached;
    }
    return nullptr;
  }
  Cached& Add(int32_t rec) {
    Cached& cached = inlineUsed_ < kInlineNodes ? *new (&inline_[inlineUsed_++].cached) Cached : more_.emplace_back();
    cached.rec = rec;
    return cached;
  }
  // Room for a record, made only when one is kept there: most operations
  // use two or three of the places.
  union Place {
    Place() {}
    ~Place() {}
    Cached cached;
  };

  KeyFileBytes& file_;
  Header h_;
  int32_t R_;
  int32_t budget_;
  std::array<Place, kInlineNodes> inline_;
  size_t inlineUsed_ = 0;
  std::list<Cached> more_;
};

struct Descent {
  int32_t stop = 0;
  int lastDirection = 0;  // kLeft, kRight, or 0 for equal
  bool keyPartSeen = false;
  std::vector<int32_t> path;  // root .. stop
};

// Descends from the root comparing `compareLength` bytes; notes whether a
// node on the way has the same first `keyLength` bytes.
Descent Descend(Operation& op, const std::string& searchKey, size_t compareLength, size_t keyLength);
// The record after (kRight) or before (kLeft) `rec` in key order; 0 at the end.
int32_t Neighbour(Operation& op, int32_t rec, int direction);
// The find-at-or-after search of operation `code`; 0 for an empty tree.
int32_t FindAtOrAfter(Operation& op, const std::string& searchKey, int32_t code);
// The first (kLeft) or last (kRight) record of a non-empty tree.
int32_t Extreme(Operation& op, int direction);
// Adds the search key as a new record; sets State 9 for a duplicate.
void Insert(Operation& op, const std::string& searchKey, AvlKeyRequest& req);
// Removes the record equal to the search key; `deleted` receives its record
// number, 0 when nothing was deleted (State 4).
void Delete(Operation& op, const std::string& searchKey, AvlKeyRequest& req, int32_t& deleted);

}  // namespace korv::avl
