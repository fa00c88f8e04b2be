#pragma once
// The drawable objects a loaded tape becomes: straight moves, circular
// moves, pierce symbols and the datum symbol, each with its attribute, and
// the ordered list a tape window holds them in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tapetools/tape/geometry.h"

namespace korv {

class CViewPort;

struct CAttribute {
  Colour AColour = 0;
  std::int16_t AStyle = kStyleSolid;
  std::int16_t AWidth = 1;
  // Kerf side of the move: 1 left, 2 off, 3 right; 0 none.
  std::int32_t AKerf = 0;
};

// Kerf traces and pierce symbols are drawn only at this scale or closer
// (client units per mm).
inline constexpr double kDetailScale = 20;

// A tape of millions of moves makes millions of entities: they are made in
// blocks of memory taken a megabyte at a time with every page put in place
// by one call, not one by one from the heap, each of whose fresh pages
// would be a page fault of its own. A freed entity's room serves the next
// entity of its size.
class TapeEntity {
 public:
  virtual ~TapeEntity() = default;
  static void* operator new(std::size_t size);
  static void operator delete(void* entity, std::size_t size);
  virtual void GetExtents(CPoint& bottomLeft, CPoint& topRight) const = 0;
  virtual void Draw(const CViewPort& view) const = 0;
};

class CLine : public TapeEntity {
 public:
  CPoint LStart;
  CPoint LEnd;
  CAttribute LAttribute;

  double Length() const { return Distance(LStart, LEnd); }
  void GetExtents(CPoint& bottomLeft, CPoint& topRight) const override;
  void Draw(const CViewPort& view) const override;
};

class CArc : public TapeEntity {
 public:
  // 0 counter-clockwise, 1 clockwise.
  std::int32_t ADirection = 0;
  CPoint AStart;
  CPoint AEnd;
  CPoint ACentre;
  CAttribute AAttribute;

  // Derives radius and angles from the points; call again after moving them.
  void ArcUpdate();
  double Radius() const { return radius_; }
  double StartAngle() const { return startAngle_; }
  double EndAngle() const { return endAngle_; }
  void GetExtents(CPoint& bottomLeft, CPoint& topRight) const override;
  void Draw(const CViewPort& view) const override;

 private:
  double radius_ = 0;
  double startAngle_ = 0;
  double endAngle_ = 0;
};

class CDatum : public TapeEntity {
 public:
  CPoint DPoint;
  CAttribute DAttribute;

  void GetExtents(CPoint& bottomLeft, CPoint& topRight) const override;
  void Draw(const CViewPort& view) const override;
};

class CPierce : public TapeEntity {
 public:
  CPoint PPoint;
  CAttribute PAttribute{Rgb(255, 0, 0), kStyleSolid, 1, 0};

  void GetExtents(CPoint& bottomLeft, CPoint& topRight) const override;
  void Draw(const CViewPort& view) const override;
};

// The entities of one tape window in drawing order: the window's datum
// first, then the tape's moves and symbols as the tape gives them.
using TapeEntityList = std::vector<std::unique_ptr<TapeEntity>>;

}  // namespace korv
