#include "common/model/element_store.h"

#include "common/model/element_spares.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KORV_POISON_RECORDS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORV_POISON_RECORDS 1
#endif
#endif
#if defined(KORV_POISON_RECORDS)
#include <sanitizer/asan_interface.h>
#endif

namespace korv {

namespace {

// Blocks are aligned to their size: a record's block is its address with
// the low bits cleared.
constexpr std::size_t kBlockBytes = std::size_t{256} * 1024;

#if defined(KORV_POISON_RECORDS)
constexpr std::size_t kRedZoneBytes = 16;
void Poison(void* at, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
void Unpoison(void* at, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
#else
constexpr std::size_t kRedZoneBytes = 0;
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// The kinds each slot class serves; class 0 serves every kind not listed,
// with the whole record.
int SlotClassOf(int kind) {
  switch (kind) {
    case kPointKind: return 1;
    case kLineKind: return 2;
    case kCircleKind: return 3;
    case kTextKind: return 5;
    case kIcmKind: return 6;
    default: return IsProfileElementKind(kind) ? 4 : 0;
  }
}

// A kind of each class, for its record's size.
constexpr int kClassKinds[ElementStore::kSlotClasses] = {0, kPointKind, kLineKind, kCircleKind, kProfileElemKind,
                                                         kTextKind, kIcmKind};

// The union bytes a record of the class has; 0 for the whole union.
std::size_t ClassRoom(int slotClass) { return slotClass == 0 ? 0 : KindDataBytes(kClassKinds[slotClass]); }

std::size_t RecordBytes(int slotClass) {
  static_assert(offsetof(Element, kindBytes) % 8 == 0);
  return slotClass == 0 ? sizeof(Element) : offsetof(Element, kindBytes) + ClassRoom(slotClass);
}

// Freed slots are linked through their first bytes.
struct FreeSlot {
  FreeSlot* next;
};

// The memory of blocks whose records have all gone, kept for the next
// blocks of any store. A document read on a scratch design and then on the
// program's own (a component file is tried before it is taken) needs the
// same room twice, one after the other; handed back to the heap, that room
// would often not be handed out again for aligned blocks, and the process
// would hold both.
class SpareBlocks {
 public:
  void* Take() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (spares_.empty()) return nullptr;
    void* memory = spares_.back();
    spares_.pop_back();
    Unpoison(memory, kBlockBytes);
    return memory;
  }
  // False when enough are kept: the caller gives it back to the heap.
  bool Keep(void* memory) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (spares_.size() >= kMaxSpares) return false;
    spares_.push_back(memory);
    Poison(memory, kBlockBytes);
    return true;
  }
  void GiveBack() {
    std::lock_guard<std::mutex> hold(mutex_);
    for (void* memory : spares_) {
      Unpoison(memory, kBlockBytes);
      ::operator delete(memory, std::align_val_t{kBlockBytes});
    }
    spares_.clear();
    spares_.shrink_to_fit();
  }

 private:
  static constexpr std::size_t kMaxSpares = 256;  // 64 MB
  std::mutex mutex_;
  std::vector<void*> spares_;
};

SpareBlocks& Spares() {
  static auto* spares = new SpareBlocks;  // never destroyed: records may be freed at exit
  return *spares;
}

}  // namespace

void GiveSpareElementBlocksBack() { Spares().GiveBack(); }

// The head of a block; its slots follow.
struct ElementBlock {
  ElementStore* owner;  // null once the store has gone
  ElementBlock* allNext;
  ElementBlock* allPrev;
  ElementBlock* roomNext;
  ElementBlock* roomPrev;
  bool withRoom;
  int slotClass;
  std::size_t slotBytes;
  std::size_t capacity;  // slots
  std::size_t live;      // records in use
  std::size_t fresh;     // slots never handed out start here
  FreeSlot* freeSlots;

  static constexpr std::size_t kSlotsOffset = 128;

  unsigned char* Slot(std::size_t index) {
    return reinterpret_cast<unsigned char*>(this) + kSlotsOffset + index * slotBytes;
  }
  bool Full() const { return freeSlots == nullptr && fresh == capacity; }

  static ElementBlock* Of(const Element* element) {
    return reinterpret_cast<ElementBlock*>(reinterpret_cast<std::uintptr_t>(element) & ~(kBlockBytes - 1));
  }
  static void Release(ElementBlock* block) {
    Unpoison(block, kBlockBytes);
    block->~ElementBlock();
    if (!Spares().Keep(block)) ::operator delete(static_cast<void*>(block), std::align_val_t{kBlockBytes});
  }
};

static_assert(sizeof(ElementBlock) <= ElementBlock::kSlotsOffset);

ElementStore::~ElementStore() {
  for (ElementBlock* block = all_; block != nullptr;) {
    ElementBlock* next = block->allNext;
    if (block->live == 0) {
      ElementBlock::Release(block);
    } else {
      // Records still in use keep their block until the last goes.
      block->owner = nullptr;
      block->allNext = block->allPrev = block->roomNext = block->roomPrev = nullptr;
      block->withRoom = false;
    }
    block = next;
  }
}

ElementBlock* ElementStore::NewBlock(int slotClass) {
  void* memory = Spares().Take();
  if (memory == nullptr) memory = ::operator new(kBlockBytes, std::align_val_t{kBlockBytes});
  auto* block = new (memory) ElementBlock{};
  block->owner = this;
  block->slotClass = slotClass;
  block->slotBytes = RecordBytes(slotClass) + kRedZoneBytes;
  block->capacity = (kBlockBytes - ElementBlock::kSlotsOffset) / block->slotBytes;
  Poison(block->Slot(0), kBlockBytes - ElementBlock::kSlotsOffset);
  block->allNext = all_;
  if (all_ != nullptr) all_->allPrev = block;
  all_ = block;
  LinkWithRoom(block);
  return block;
}

void ElementStore::LinkWithRoom(ElementBlock* block) {
  SlotClass& c = classes_[static_cast<std::size_t>(block->slotClass)];
  block->roomPrev = nullptr;
  block->roomNext = c.withRoom;
  if (c.withRoom != nullptr) c.withRoom->roomPrev = block;
  c.withRoom = block;
  block->withRoom = true;
}

void ElementStore::Unlink(ElementBlock* block) {
  SlotClass& c = classes_[static_cast<std::size_t>(block->slotClass)];
  if (block->withRoom) {
    if (block->roomPrev != nullptr) block->roomPrev->roomNext = block->roomNext;
    if (block->roomNext != nullptr) block->roomNext->roomPrev = block->roomPrev;
    if (c.withRoom == block) c.withRoom = block->roomNext;
    block->roomNext = block->roomPrev = nullptr;
    block->withRoom = false;
  }
}

Element* ElementStore::Make(int kind) {
  const int slotClass = SlotClassOf(kind);
  SlotClass& c = classes_[static_cast<std::size_t>(slotClass)];
  ElementBlock* block = c.withRoom != nullptr ? c.withRoom : NewBlock(slotClass);
  if (c.empty == block) c.empty = nullptr;
  unsigned char* slot = nullptr;
  if (block->freeSlots != nullptr) {
    FreeSlot* taken = block->freeSlots;
    Unpoison(taken, sizeof(FreeSlot));
    block->freeSlots = taken->next;
    slot = reinterpret_cast<unsigned char*>(taken);
  } else {
    slot = block->Slot(block->fresh++);
  }
  ++block->live;
  if (block->Full()) Unlink(block);

  const std::size_t recordBytes = RecordBytes(slotClass);
  Unpoison(slot, recordBytes);
  Element* element = nullptr;
  if (slotClass == 0) {
    element = new (slot) Element();
  } else {
    const std::size_t room = ClassRoom(slotClass);
    element = new (slot) Element(Element::ShortRecord{static_cast<std::uint8_t>(room / 8)});
    std::memset(element->kindBytes, 0, room);
  }
  element->kind = static_cast<std::uint8_t>(kind);
  return element;
}

void ElementStore::Free(Element* element) {
  if (element == nullptr) return;
  ElementBlock* block = ElementBlock::Of(element);
  element->~Element();
  auto* slot = reinterpret_cast<FreeSlot*>(element);
  slot->next = block->freeSlots;
  block->freeSlots = slot;
  Poison(slot, block->slotBytes);
  --block->live;
  if (block->owner != nullptr) {
    block->owner->Freed(block);
  } else if (block->live == 0) {
    ElementBlock::Release(block);
  }
}

void ElementStore::Freed(ElementBlock* block) {
  if (!block->withRoom) LinkWithRoom(block);
  if (block->live != 0) return;
  SlotClass& c = classes_[static_cast<std::size_t>(block->slotClass)];
  if (c.empty == nullptr) {
    c.empty = block;
    return;
  }
  Unlink(block);
  if (block->allPrev != nullptr) block->allPrev->allNext = block->allNext;
  if (block->allNext != nullptr) block->allNext->allPrev = block->allPrev;
  if (all_ == block) all_ = block->allNext;
  ElementBlock::Release(block);
}

std::size_t ElementStore::LiveRecords() const {
  std::size_t live = 0;
  for (const ElementBlock* block = all_; block != nullptr; block = block->allNext) live += block->live;
  return live;
}

std::size_t ElementStore::Blocks() const {
  std::size_t blocks = 0;
  for (const ElementBlock* block = all_; block != nullptr; block = block->allNext) ++blocks;
  return blocks;
}

}  // namespace korv
