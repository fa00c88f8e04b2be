#pragma once
// Where a document's element records live. A large drawing holds hundreds
// of thousands of records; one heap allocation each costs the allocator's
// time on every record made and freed, its bookkeeping in memory, and the
// whole union even for a point. The store hands records out of blocks of
// its own, one size of slot per block: the kinds a drawing holds in bulk
// (points, lines, circles, profile elements, texts, a nest's moves) get
// short records with only the kind data they use (KindDataBytes), every
// other kind the whole record. A record's texts (element_text.h) take a
// pointer each in the record and their bytes only when they hold some.
//
// A block is aligned to its size, so a record finds its block, and the
// block its store, from the record's address alone: a record can be freed
// through any document, and one still in use when its store goes (a
// record some code kept past its document) stays valid in its block, which
// goes with the block's last record. A block whose records are all freed
// is kept for the next records: one per slot size by its store, others
// (up to a bound) for the next blocks of any store, and only past that
// bound does its memory go back to the heap.
//
// In a build with AddressSanitizer every slot ends in a poisoned zone and
// a free slot is poisoned whole, so reading or writing past a short
// record's kind data, or a freed record, is reported as on the heap.
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/model/element.h"

namespace korv {

struct ElementBlock;

class ElementStore {
 public:
  ElementStore() = default;
  ~ElementStore();
  ElementStore(const ElementStore&) = delete;
  ElementStore& operator=(const ElementStore&) = delete;

  // A fresh record of the kind: its header as a default Element's, its
  // kind data zero.
  Element* Make(int kind);
  // Ends a record made by any store.
  static void Free(Element* element);

  // Records made and not yet freed, and blocks held.
  std::size_t LiveRecords() const;
  std::size_t Blocks() const;

  // The slot sizes; each kind has one.
  static constexpr int kSlotClasses = 7;

 private:
  friend struct ElementBlock;
  struct SlotClass {
    ElementBlock* withRoom = nullptr;  // blocks with a free slot
    ElementBlock* empty = nullptr;     // the one block kept with no record
  };

  ElementBlock* NewBlock(int slotClass);
  void Unlink(ElementBlock* block);
  void LinkWithRoom(ElementBlock* block);
  // A record freed in one of this store's blocks.
  void Freed(ElementBlock* block);

  std::array<SlotClass, kSlotClasses> classes_{};
  ElementBlock* all_ = nullptr;  // every block of the store
};

}  // namespace korv
