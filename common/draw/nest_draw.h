#pragma once
// Items of a nest: placed components and groups drawn through their
// definitions at the instance's position, the plate outline, skeleton cuts
// and the grid of plate cells.
#include <cstdint>

#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// The skeleton record (kind 29) in the element's kind data. Index 0 holds
// the vertical cuts, 1 the horizontal ones.
inline constexpr std::uint8_t kSkeletonOn = 0x01;
inline constexpr std::uint8_t kSkeletonByPitch = 0x02;
struct SkeletonData {
  std::uint8_t flags[2];
  std::int32_t count[2];
  double pitch[2];
  double inset;
  Element* nest;  // the nest whose plate width and height it uses
};
SkeletonData ReadSkeleton(const Element& skeleton);
void WriteSkeleton(Element& skeleton, const SkeletonData& data);

// Plate width and height of a nest record.
double NestPlateWidth(const Element& nest);
double NestPlateHeight(const Element& nest);

// The grid of plate cells of the open nest, set by the nesting program (the
// nest record keeps no grid of its own).
struct PlateGrid {
  int columns = 0;
  int rows = 0;
};
PlateGrid& NestPlateGrid();

void DrawPlacedComponent(HDC dc, Element* instance);
void DrawPlacedGroup(HDC dc, Element* instance, const Point& offset, HPEN pen);
void DrawPlate(HDC dc, Element* plate);
void DrawSkeleton(HDC dc, Element* skeleton);
void DrawPlateGrid(HDC dc, Element* container);
bool AcceptGroupPathArrow(const Element* group, const Element* pathElement);
void DrawLeadList(HDC dc, const Element* instance, const Point& offset);

}  // namespace korv
