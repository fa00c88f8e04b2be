#pragma once
// Which element lies under a world point: the per-kind hit rules, the
// priority by kind when several qualify, and the searches through the
// element list or, while the document has a current container, through its
// placed instances (the point taken into each instance's own frame).
//
// Every search takes its tolerance in millimetres from the caller, who
// computes it at the moment of the pick as GravityField / scale, so the pick
// radius stays constant on screen (PickTolerance).
#include <cstdint>

#include "common/model/design_database.h"
#include "common/resource_ids/command_ids.h"

namespace korv {

// The program-wide switches and command state the searches read. The frame
// keeps them in step with the display switches and the running command.
struct PickEnvironment {
  bool showDimensions = true;  // dimensions are shown (and so can be picked)
  bool showRapids = true;      // inter-component moves are shown
  int currentCommand = 0;      // the shell's running command
};
PickEnvironment& Picking();

// GravityField pixels over the scale in pixels per millimetre; a field
// below 1 counts as 1.
double PickTolerance(double gravityField, double scale);

// Lower wins; indexed by element kind (0 to 31).
std::int32_t PickPriority(int kind);

// The two element-copy slots of container searches.
inline constexpr int kPickSlotCount = 2;
Element* PickSlot(int slot);

int HitTestElement(const Element* element, const Point& p, double tol);
Element* FindEntityAtPoint(DesignDatabase& doc, const Point& p, double tol);
// kind 0: any of POINT, LINE, CIRCLE.
Element* FindElementAtPoint(DesignDatabase& doc, Point& p, double tol, int throughProfiles, int kind,
                            int slot);
Element* SnapToAnyProfile(DesignDatabase& doc, Point& p, double tol, int kind);
Element* SnapToProfileElement(const Element* profile, Point& p, double tol, int kind);
Element* FindProfileAtPoint(DesignDatabase& doc, const Point& p, double tol);
Element* FindProfileCorner(const Element* profile, Point& p, double tol);
Element* FindArcPartKind11(const Element* profile, Point& p, double tol);
Element* FindArcPartKind13(const Element* profile, Point& p, double tol);
Element* FindCornerPartKind25(const Element* profile, Point& p, double tol);
Element* FindLinePartKind12(const Element* profile, Point& p, double tol);
Element* FindLinePartKind26(const Element* profile, Point& p, double tol);
Element* FindTextAtPoint(DesignDatabase& doc, const Point& p, double tol);
Element* FindComponentTextAtPoint(const Element* container, const Point& p, double tol);
Element* FindHeadSpacingAtPoint(const Element* container, const Point& p, double tol);
Element* FindStopMarkerAtPoint(const Element* container, const Point& p, double tol);
Element* FindStartMarkerAtPoint(const Element* container, const Point& p, double tol);
Element* FindComponentMoveAtPoint(const Element* container, const Point& p, double tol);
Element* FindDimensionAtPoint(DesignDatabase& doc, const Point& p, double tol);
Element* FindHoleSetAtPoint(DesignDatabase& doc, const Point& p, double tol);
Element* FindFlaggedHoleSetAtPoint(DesignDatabase& doc, const Point& p, double tol);
Element* FindHoleAtPoint(const Element* set, Point& p, double tol);
Element* HitTestComponentMembers(DesignDatabase& doc, const Element* container, Point& p, double tol,
                                 int instancesOnly);
Element* HitTestGroupMembers(const Element* group, Point& p, double tol, int instancesOnly);
Element* HitTestComponent(const Element* component, const Point& p, double tol);
// Modes: 0 test only, 1 nearer end within tol, 2 middle, 3 nearer end always.
int HitTestMove(const Element* move, Point& p, double tol, int mode);
Element* FindInContainer(DesignDatabase& doc, Point& p, Point& local, double tol);
int FindActiveElementAtPoint(DesignDatabase& doc, Point& p, double tol, Element** found);
// The first stop (16) or start (22) marker among the members of the
// document's nests; none for other kinds.
Element* FindComponentMarker(DesignDatabase& doc, int kind);

}  // namespace korv
