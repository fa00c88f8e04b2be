// The builder every development writes its pieces through: each piece's
// outline becomes one closed profile of straight lines, appended at either
// end of the chain being built, with optional rounded corners.
#pragma once

#include <array>
#include <cstdint>

#include "common/model/design_database.h"

namespace korv {

inline constexpr std::uint8_t kBuildEndTail = 255;
inline constexpr std::uint8_t kBuildEndHead = 1;
inline constexpr int kBuilderCornerLimit = 8;

struct DevelopmentProfileBuilder {
  std::uint8_t buildEnd = kBuildEndTail;
  Element* profile = nullptr;
  bool open = false;
  DesignDatabase* design = nullptr;
  double originX = 0;
  double originY = 0;
  bool empty = true;
  double cornerRadius = 0;
  std::array<Point, kBuilderCornerLimit> corners{};
  int cornerCount = 0;
  // Recorded corners whose rounding was refused because it did not fit
  // beside its neighbours; the corner stays sharp, and the caller says so.
  int refusedCorners = 0;
};

DevelopmentProfileBuilder CreateProfileBuilder(DesignDatabase& design, double originX, double originY,
                                               double cornerRadius);
void StartBuilderProfile(DevelopmentProfileBuilder& builder);
void SetBuildEnd(DevelopmentProfileBuilder& builder, std::uint8_t end);
// Adds the line (origin added) to the open profile, starting one first.
// Nothing is added when both ends agree within 0.0005 in x and y.
void AddBuilderLine(DevelopmentProfileBuilder& builder, double x1, double y1, double x2, double y2);
inline void AddBuilderLine(DevelopmentProfileBuilder& builder, const Point& a, const Point& b) {
  AddBuilderLine(builder, a.x, a.y, b.x, b.y);
}
// The same line, in no profile (fold and bend lines).
Element* AddBuilderFreeLine(DevelopmentProfileBuilder& builder, double x1, double y1, double x2, double y2);
int RecordBuilderCorner(DevelopmentProfileBuilder& builder);
// Records a corner at a point of the outline (origin added) under the same
// rules as RecordBuilderCorner.
int RecordBuilderCornerAt(DevelopmentProfileBuilder& builder, const Point& point);
// Closes the open profile and rounds its recorded corners, counting those
// that do not fit in `refusedCorners`. Returns the profile it finished
// (null when none was open).
Element* FinishBuilderProfile(DevelopmentProfileBuilder& builder);
// Finishes, draws the profile and selects it: the end of every piece.
Element* CompleteBuilderPiece(DevelopmentProfileBuilder& builder, DrawSink* dc);

}  // namespace korv
