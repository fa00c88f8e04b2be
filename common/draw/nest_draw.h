#pragma once
// Items of a nest: placed components and groups drawn through their
// definitions at the instance's position, the plate outline, skeleton cuts
// and the grid of plate cells.
#include "common/model/point.h"
#include "platform/win/win_types.h"

namespace korv {

struct Element;

// Plate width and height of a nest record.
double NestPlateWidth(const Element& nest);
double NestPlateHeight(const Element& nest);

void DrawPlacedComponent(HDC dc, Element* instance);
void DrawPlacedGroup(HDC dc, Element* instance, const Point& offset, HPEN pen);
void DrawPlate(HDC dc, Element* plate);
void DrawSkeleton(HDC dc, Element* skeleton);
void DrawPlateGrid(HDC dc, Element* container);
bool AcceptGroupPathArrow(const Element* group, const Element* pathElement);
void DrawLeadList(HDC dc, const Element* instance, const Point& offset);

}  // namespace korv
