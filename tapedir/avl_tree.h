#pragma once
// The tree algorithms of the AVL key file engine: searches, neighbours,
// insert and delete with their rotations, on the nodes of one operation.
#include <cstdint>
#include <map>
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
    if (!file_.Read(Offset(rec), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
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
    if (!InNodeRange(rec) || !file_.Read(Offset(rec), bytes.data(), bytes.size())) throw AvlFault{kAvlDamaged};
    int16_t link = ParseNode(bytes).Reference;
    if (link != -1 && !InNodeRange(link)) throw AvlFault{kAvlDamaged};
    return link;
  }

  // Writes the changed nodes, then any freed record, then the header.
  void Flush(bool writeHeader, int32_t freedRecord, int32_t freedLink) {
    for (auto& [rec, cached] : nodes_) {
      std::string bytes = NodeBytes(cached.node);
      if (bytes != cached.original) {
        if (!file_.Write(Offset(rec), bytes)) throw AvlFault{IoErrorState()};
        cached.original = bytes;
      }
    }
    if (freedRecord > 0 && !file_.Write(Offset(freedRecord), FreedRecordBytes(R_, freedLink))) {
      throw AvlFault{IoErrorState()};
    }
    if (writeHeader && !file_.Write(0, HeaderBytes(h_))) throw AvlFault{IoErrorState()};
  }

 private:
  struct Cached {
    std::string original;
    Node node;
  };
  KeyFileBytes& file_;
  Header h_;
  int32_t R_;
  int32_t budget_;
  std::map<int32_t, Cached> nodes_;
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
