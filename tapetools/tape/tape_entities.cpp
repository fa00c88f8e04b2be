#include "tapetools/tape/tape_entities.h"

#include <array>
#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "platform/fs/prefaulted_bytes.h"
#include "tapetools/tape/view_port.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KORV_POISON_ENTITIES 1
#endif

namespace korv {
namespace {

// The room entities are made in (TapeEntity::operator new): slots of a few
// sizes carved from blocks whose pages are all put in place when the block
// is mapped. Freed slots are kept for the next entities of their size, and
// blocks stay with the process while any entity lives, for the next tape;
// once the last entity has gone (every tape closed) the blocks go back to
// the heap, so a process holds no room for tapes it no longer shows, and
// the memory at hand for the next tape is what the process has. In a build with
// AddressSanitizer a slot ends in a poisoned zone and a free slot, like the
// block's room not yet handed out, is poisoned whole.
class EntityRoom {
 public:
  void* Take(std::size_t size) {
    const std::size_t slot = SlotBytes(size);
    if (slot / kGrain >= kClasses) return ::operator new(size);
    std::lock_guard<std::mutex> hold(mutex_);
    FreeSlot*& free = free_[slot / kGrain];
    void* memory = free;
    if (free != nullptr) {
      Unpoison(free, sizeof(FreeSlot));
      free = free->next;
    } else {
      if (static_cast<std::size_t>(end_ - next_) < slot) NewBlock();
      memory = next_;
      next_ += slot;
    }
    Unpoison(memory, size);
    ++live_;
    return memory;
  }

  void Give(void* memory, std::size_t size) {
    const std::size_t slot = SlotBytes(size);
    if (slot / kGrain >= kClasses) {
      ::operator delete(memory);
      return;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    Unpoison(memory, sizeof(FreeSlot));
    auto* freed = static_cast<FreeSlot*>(memory);
    freed->next = free_[slot / kGrain];
    free_[slot / kGrain] = freed;
    Poison(memory, slot);
    if (--live_ == 0) GiveBackBlocks();
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kClasses = 16;  // slots of up to 240 bytes
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
#if defined(KORV_POISON_ENTITIES)
  static constexpr std::size_t kRedZone = 16;
  static void Poison(void* at, std::size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
  static void Unpoison(void* at, std::size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
#else
  static constexpr std::size_t kRedZone = 0;
  static void Poison(void*, std::size_t) {}
  static void Unpoison(void*, std::size_t) {}
#endif

  static std::size_t SlotBytes(std::size_t size) { return (size + kRedZone + kGrain - 1) / kGrain * kGrain; }

  // A new block; the room left in the block in use, less than one slot, is
  // given up. The blocks come from the heap, so that every build takes
  // them where a benchmark's count of the memory a load takes, and a test's
  // limit on memory, sees them; a block that cannot be had throws
  // std::bad_alloc.
  void NewBlock() {
    void* block = ::operator new(kBlockBytes);
    PrefaultPages(block, kBlockBytes);
    blocks_.push_back(block);
    next_ = static_cast<char*>(block);
    end_ = next_ + kBlockBytes;
    Poison(block, kBlockBytes);
  }

  // Every slot is free: the blocks go back, and the next entity starts a
  // new one.
  void GiveBackBlocks() {
    for (void* block : blocks_) {
      Unpoison(block, kBlockBytes);
      ::operator delete(block);
    }
    blocks_.clear();
    blocks_.shrink_to_fit();
    free_.fill(nullptr);
    next_ = end_ = nullptr;
  }

  std::mutex mutex_;
  std::array<FreeSlot*, kClasses> free_{};
  std::size_t live_ = 0;       // slots handed out and not given back
  std::vector<void*> blocks_;  // every block, held while an entity lives
  char* next_ = nullptr;
  char* end_ = nullptr;
};

EntityRoom& Room() {
  static auto* room = new EntityRoom;  // never destroyed: entities may be freed at exit
  return *room;
}

// Keeps the surface's pen for the span of one entity's drawing.
class PenScope {
 public:
  PenScope(DrawSurface& surface, const CAttribute& attribute)
      : surface_(surface), style_(surface.LineStyle()), width_(surface.LineWidth()) {
    surface_.SetLineStyle(attribute.AStyle);
    surface_.SetLineWidth(attribute.AWidth);
  }
  ~PenScope() {
    surface_.SetLineStyle(style_);
    surface_.SetLineWidth(width_);
  }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  DrawSurface& surface_;
  int style_;
  int width_;
};

bool KerfTracesShown(const CViewPort& view) {
  return view.Switches.ShowKerf && view.VScale >= kDetailScale;
}

void UseKerfPen(DrawSurface& surface) {
  surface.SetLineStyle(kStyleDashed);
  surface.SetLineWidth(1);
}

}  // namespace

void* TapeEntity::operator new(std::size_t size) { return Room().Take(size); }

void TapeEntity::operator delete(void* entity, std::size_t size) { Room().Give(entity, size); }

void CLine::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{Min(LStart.X, LEnd.X), Min(LStart.Y, LEnd.Y)};
  topRight = CPoint{Max(LStart.X, LEnd.X), Max(LStart.Y, LEnd.Y)};
}

void CLine::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!surface) return;
  PenScope pen(*surface, LAttribute);
  CPoint p1, p2;
  view.VC(LStart, p1);
  view.VC(LEnd, p2);
  surface->Line(p1, p2, LAttribute.AColour);

  if (!KerfTracesShown(view) || (LAttribute.AKerf != 1 && LAttribute.AKerf != 3)) return;
  double a = Angle(LStart, LEnd) + (LAttribute.AKerf == 1 ? kPi / 2 : -kPi / 2);
  // Client y points down, so the world offset's y is negated.
  double dx = view.VScale * std::cos(a);
  double dy = -view.VScale * std::sin(a);
  UseKerfPen(*surface);
  surface->Line(CPoint{p1.X + dx, p1.Y + dy}, CPoint{p2.X + dx, p2.Y + dy}, LAttribute.AColour);
}

void CArc::ArcUpdate() {
  radius_ = (Distance(AStart, ACentre) + Distance(AEnd, ACentre)) / 2;
  startAngle_ = Angle(ACentre, AStart);
  endAngle_ = Angle(ACentre, AEnd);
}

void CArc::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{ACentre.X - radius_, ACentre.Y - radius_};
  topRight = CPoint{ACentre.X + radius_, ACentre.Y + radius_};
}

void CArc::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!surface) return;
  PenScope pen(*surface, AAttribute);
  if (ADirection != 0 && ADirection != 1) return;
  // A clockwise arc is the counter-clockwise arc from its end to its start.
  double from = ADirection == 0 ? startAngle_ : endAngle_;
  double to = ADirection == 0 ? endAngle_ : startAngle_;
  CPoint c;
  view.VC(ACentre, c);
  surface->Arc(c, radius_ * view.VScale, AAttribute.AColour, from, to);

  if (!KerfTracesShown(view) || (AAttribute.AKerf != 1 && AAttribute.AKerf != 3)) return;
  // Left of travel is inside a counter-clockwise arc and outside a clockwise one.
  bool inside = (AAttribute.AKerf == 1) == (ADirection == 0);
  double kerfRadius = inside ? radius_ - 1 : radius_ + 1;
  UseKerfPen(*surface);
  surface->Arc(c, kerfRadius * view.VScale, AAttribute.AColour, from, to);
}

void CDatum::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = CPoint{DPoint.X - 1, DPoint.Y - 1};
  topRight = CPoint{DPoint.X + 1, DPoint.Y + 1};
}

void CDatum::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!view.Switches.ShowDatum || !surface) return;
  PenScope pen(*surface, DAttribute);
  CPoint p;
  view.VC(DPoint, p);
  // Client units throughout, so the symbol keeps its size at every zoom.
  surface->Line(CPoint{p.X - 150, p.Y}, CPoint{p.X + 150, p.Y}, DAttribute.AColour);
  surface->Line(CPoint{p.X, p.Y - 150}, CPoint{p.X, p.Y + 150}, DAttribute.AColour);
  surface->Circle(p, 100, DAttribute.AColour);
}

void CPierce::GetExtents(CPoint& bottomLeft, CPoint& topRight) const {
  bottomLeft = PPoint;
  topRight = PPoint;
}

void CPierce::Draw(const CViewPort& view) const {
  DrawSurface* surface = view.Device();
  if (!view.Switches.ShowPierce || view.VScale < kDetailScale || !surface) return;
  PenScope pen(*surface, PAttribute);
  CPoint p;
  view.VC(PPoint, p);
  surface->Circle(p, 100, PAttribute.AColour);
}

}  // namespace korv
