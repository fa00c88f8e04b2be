#pragma once
// Edit/Add Component: a component file chosen in the component manager is
// placed on the nest at the origin and selected alone, ready for the
// caller to drag it to its place. A component the nest already places is
// not read again: the new instance shares its definition and its angle.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

// The placed instance, or none when the dialog was cancelled or the
// component could not be read.
Element* AddComponentCommand(HWND window, DesignDatabase& document);
// The placing itself, once a component file name is known.
Element* PlaceComponentByName(DesignDatabase& document, const std::string& name);

}  // namespace korv
