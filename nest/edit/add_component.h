#pragma once
// Edit/Add Component and Group/Add: a component or group file chosen in
// the component manager is placed on the nest at the origin and selected
// alone, ready for the caller to drag it to its place. A definition the
// nest already places is not read again: the new instance shares it and
// starts at that instance's angle. While the part is dragged, the move that
// will lead to it (the pending move) waits at the end of the nest; the
// drop fixes its ends.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// The placed instance, or none when the dialog was cancelled or the file
// could not be read.
Element* AddComponentCommand(HWND window, DesignDatabase& document);
Element* AddGroupCommand(HWND window, DesignDatabase& document);
// The placing itself, once a file name is known.
Element* PlaceComponentByName(DesignDatabase& document, const std::string& name);
Element* PlaceGroupByName(DesignDatabase& document, const std::string& name);

// The drop of a part just placed: a part without any lead-in is archived
// (no question), and the pending move runs from the element before it to
// where the part is cut from.
void FinishPlacing(DrawSink* dc, DesignDatabase& document, Element* placed);
// The move waiting for the drop, or none.
Element* PendingMove(const DesignDatabase& document);

}  // namespace korv
