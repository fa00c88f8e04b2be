#pragma once
// The inter-component moves of the nest list: the rapid or feed path of the
// torch from the end of one cuttable entity to the start of the next. Here
// are the constructors the nest file reader and the group commands use, the
// repair that joins neighbours left without a move, the chain marks that
// the nest file writer reads, and the snap of rapid moves onto placed
// groups with leads.
#include <cstdint>

#include "common/model/design_database.h"

namespace korv {

// A move from the end of the last cuttable entity of the nest (texts,
// head spacings, dimensions and skeleton elements passed over) to (x, y),
// appended to the nest list with its line data up to date.
Element* CreateInterCutMove(DesignDatabase& design, double x, double y, std::uint8_t feed);

// A rapid move from `from`'s end to `to`'s start, linked nowhere.
Element* MakeRapidMove(DesignDatabase& design, Element* from, Element* to);

// Whether an entity of a list takes part in the moves: not a move, not
// archived, not an enslaved placed instance, not annotation or skeleton,
// not the plate.
bool IsMoveJoinedEntity(const Element* element);

// Between two consecutive such entities of the nest with no move between
// them, a rapid move is inserted (drawn when a sink is given).
void InsertMissingMoves(DrawSink* dc, DesignDatabase& design);

// Walks back from `tail`: a rapid move opened by a placed instance through
// feed moves gets leads-into-feed when the element after it is a move.
void UpdateMoveChainFlags(Element* tail);

// A placed group whose members carry leads of their own or whose
// definition has its own cutting path.
bool IsGroupInstanceWithLeads(const Element* element);

// The last rapid move before each placed group with leads ends at that
// group's start point.
void SnapMovesToGroupInstances(DesignDatabase& design);

// Plain start and stop marker constructors: position, size, extents,
// appended to the nest list.
Element* CreateStopMarkerElement(DesignDatabase& design, const Point& point, double size);
Element* CreateStartMarkerElement(DesignDatabase& design, const Point& point, double size);

}  // namespace korv
