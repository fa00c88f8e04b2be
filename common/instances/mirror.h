// Mirroring of placed parts and of component definitions in their own
// coordinates (about their y axis).
#pragma once

#include "common/model/element.h"

namespace korv {

// Flips a placed instance's mirror byte, reflects its angle (pi − angle) and,
// for a component instance with its own leads, the x of its lead points and
// its lead side. Other kinds are left unchanged.
void MirrorInstance(Element* element);
// Reflects the instance's component definition about its y axis.
void MirrorComponentDefinition(Element* instance);
void MirrorProfileX(Element* profile);
void MirrorProfileElementX(Element* element);
void MirrorHoleSetX(Element* set);
void MirrorHoleX(Element* hole);

}  // namespace korv
