/*
 * Searches, walks, inserts into and deletes from a height-balanced tree of fixed-length keys,
 * reaching nodes and header through the caller's Operation. Descend finds where a key is or would
 * hang; FindAtOrAfter, Insert and Delete start from its result, while Neighbour and Extreme follow
 * links alone. Insert and Delete relink first, then correct the stored side heights, then let
 * Rotate rebalance, and call Flush last, so a fault thrown on the way leaves Flush uncalled.
 * Descend and Extreme read the root at once, so they need a KeyCount above 0.
 */
#include "tapedir/avl_tree.h"

#include <cstring>

namespace korv::avl {
namespace {

// Orders by unsigned bytes; both strings must hold at least `length` bytes. Descend uses it with
// the key length to test the key part alone and with the compare length for the order of the tree.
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
    // A node is as high as its higher side, so the climb ends once the lowered side falls below
    // the other: 3/3 becomes 2/3 and is still 3 high, while 3/2 becomes 2/2 and the parent has to
    // drop too.
    if (pn.Height(side) < pn.Height(Other(side))) return;
    t = p;
  }
}

// Sets the downward link alone, with parent 0 meaning that the child becomes the root; the child's
// own Parent and Side are left to the caller.
void Relink(Operation& op, int32_t parent, int side, int32_t child) {
  if (parent == 0) {
    op.header().Root = static_cast<int16_t>(child);
  } else {
    op.Get(parent).Child(side) = static_cast<int16_t>(child);
  }
}

// Rotates node a with its child b; returns the node now standing in a's place.
int32_t Rotate(Operation& op, int32_t a, int32_t b) {
  // These references stay in use across later Get calls, so the code relies on Get keeping earlier
  // nodes in place.
  Node& an = op.Get(a);
  Node& bn = op.Get(b);
  int16_t A = an.LeftHeight, B = an.RightHeight, C = bn.LeftHeight, D = bn.RightHeight;
  // x is the higher side of a and y the lower, which lets one body serve both mirror images.
  int x = A > B ? kLeft : kRight;
  int y = Other(x);
  if (an.Child(x) != b) throw AvlFault{kAvlDamaged};
  int32_t formerParent = an.Parent;
  int16_t formerSide = an.Side;
  // A single rotation does when b's outer side (x) is at least as high as its inner side (y). The
  // tie belongs here; it can arise after a deletion.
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
    // Example with x left, a at 3/1: if b is 2/1, a becomes 1/1 and b 2/2, so the subtree falls
    // from 3 to 2 and the heights above must follow. If b is 2/2, a becomes 2/1 and b 2/3, still 3
    // high, so nothing above changes.
    bn.Height(y) = static_cast<int16_t>(C == D ? bYHeight + 1 : an.Height(y) + 1);
    Relink(op, formerParent, formerSide, b);
    if (formerParent != 0 && C != D) PropagateDecrease(op, b);
    return b;
  }
  // Double rotation: b's inner child c rises to the top, handing its x subtree to b and its y
  // subtree to a, which keeps the key order.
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
  // Example with x left, a at 3/1, b at 1/2 and c at 1/0: b becomes 1/1, a 0/1 and c 2/2. The
  // subtree always ends one level lower, hence the unconditional propagation below.
  cn.Height(x) = static_cast<int16_t>(bn.Height(x) + 1);
  cn.Height(y) = static_cast<int16_t>(an.Height(y) + 1);
  Relink(op, formerParent, formerSide, c);
  if (formerParent != 0) PropagateDecrease(op, c);
  return c;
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
  // The root's Side is 0, which matches neither side, so it ends the climb and selects `stop`.
  return op.Get(n).Side == Other(climbSide) ? op.ParentOf(n) : stop;
}

}  // namespace

// Walks from the root to the match or to the node under which the key would hang. A lastDirection
// of 0 means key and data both matched; otherwise it names the empty side of `stop`. The path runs
// from the root to `stop` inclusive, and Insert needs it for the heights.
Descent Descend(Operation& op, const std::string& searchKey, size_t compareLength, size_t keyLength) {
  Descent d;
  op.ResetBudget();
  int32_t n = op.header().Root;
  if (op.Get(n).Parent != 0) throw AvlFault{kAvlDamaged};
  for (;;) {
    op.Step();
    Node& node = op.Get(n);
    d.path.push_back(n);
    // Noted on the way down because a record with the same key but other data may lie above the
    // stop node.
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

// Takes the far `back` end of the subtree on the `direction` side if there is one, otherwise
// climbs to the first ancestor reached from its `back` side. In a tree with 20 over 10 and 30,
// next from 10 gives 20, and next from 30 climbs to the root and gives 0.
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

// Returns 0 only for an empty tree, so a nonzero result need not satisfy the search: looking for
// 40 among 10, 20 and 30 stops at 30, finds no later ancestor and returns 30. Callers have to
// compare the record themselves.
int32_t FindAtOrAfter(Operation& op, const std::string& searchKey, int32_t code) {
  const Header& h = op.header();
  if (h.KeyCount == 0) return 0;
  size_t compareLength = static_cast<size_t>(h.KeyLength + h.DataLength);
  Descent d = Descend(op, searchKey, compareLength, static_cast<size_t>(h.KeyLength));
  bool keyPart = code != kAvlFindAtOrAfter && d.keyPartSeen;
  if ((d.lastDirection == kRight && code != kAvlFindLastOfKey) || (code == kAvlFindLastOfKey && !keyPart)) {
    return ClimbResult(op, d.stop, kRight);
  }
  // The stop node lies after the search key, so the record before it is the ancestor reached from
  // a right side.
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

// A duplicate means equal key and data; equal keys with different data are separate records.
// `searchKey` becomes the node's whole keyData, so it must be exactly KeyLength + DataLength
// bytes.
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
  // Freed records are used up before the file grows.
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
  // A zero LengthWord makes the record refer to its own number.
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
    // For a path of three nodes this gives 3 at the root, 2 below it and 1 at the stop node.
    int16_t dist = static_cast<int16_t>(depth - i);
    if (n.Height(side) < dist) n.Height(side) = dist;
  }
  // At most one rotation, at the lowest unbalanced node above the stop node.
  int32_t child = d.stop;
  // The stop node had an empty side, so the new leaf cannot unbalance it and the search starts at
  // its parent; `child` trails one step behind to give Rotate the node on the path.
  int32_t n = op.Get(d.stop).Parent;
  op.ResetBudget();
  while (n != 0) {
    op.Step();
    if (op.Get(n).Unbalanced()) {
      // The rotation restores the height the subtree had before the insertion, and its propagation
      // takes back the increases made above, so no further node needs one.
      Rotate(op, n, child);
      break;
    }
    child = n;
    n = op.Get(n).Parent;
  }
  op.Flush(true, 0, 0);
}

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
  // Kept because FreeHead is about to become d; Flush receives both numbers.
  int32_t oldFreeHead = h.FreeHead;
  if (h.KeyCount == 1) {
    if (dn.Left != 0 || dn.Right != 0 || d != h.Root) throw AvlFault{kAvlDamaged};
    op.Forget(d);
    h.FreeHead = static_cast<int16_t>(d);
    // Root keeps its old number; Insert sets it again when the count returns to 1.
    h.KeyCount = 0;
    op.Flush(true, d, oldFreeHead);
    deleted = d;
    return;
  }
  // The node and side that lost a level, where the height correction begins.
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
    // The links copied from d would make r its own child here, so r keeps its former child on that
    // side instead.
    if (rWasChild) rn.Child(rOldSide) = static_cast<int16_t>(rChild);
    if (dn.Parent != 0) op.Get(dn.Parent).Child(dn.Side) = static_cast<int16_t>(r);
    for (int side : {kLeft, kRight}) {
      int32_t child = op.Get(r).Child(side);
      if (child != 0) op.Get(child).Parent = static_cast<int16_t>(r);
    }
    int32_t formerParent = rWasChild ? r : rOldParent;
    if (rChild != 0) {
      Node& cn = op.Get(rChild);
      // r has one empty side, so balance allows its only child to be no more than a leaf.
      if (cn.Left != 0 || cn.Right != 0) throw AvlFault{kAvlDamaged};
      cn.Side = static_cast<int16_t>(rOldSide);
      cn.Parent = static_cast<int16_t>(formerParent);
      // The child takes r's old heights, say 0/1, and the loop below starts at it, lowering them
      // to 0/0 before moving on to the parent.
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
  // The replacement took over Parent 0, so no parent link was changed for it and the header must
  // name it.
  if (d == h.Root) h.Root = static_cast<int16_t>(replacement);
  // Rebalance every unbalanced node from the start up to the root.
  {
    int32_t n = start;
    // Counted separately because Rotate can call ResetBudget through PropagateDecrease.
    int guard = h.KeyCount + 2;
    while (n != 0) {
      if (--guard < 0) throw AvlFault{kAvlDamaged};
      Node& nn = op.Get(n);
      if (nn.Unbalanced()) {
        int tall = nn.LeftHeight > nn.RightHeight ? kLeft : kRight;
        // Unlike in Insert, the climb goes on afterwards, since a rotation here can lower the
        // subtree and unbalance an ancestor. n now hangs below the node that replaced it, so its
        // Parent leads there next.
        Rotate(op, n, nn.Child(tall));
      }
      n = op.Get(n).Parent;
    }
  }
  op.Flush(true, d, oldFreeHead);
  deleted = d;
}

}  // namespace korv::avl
