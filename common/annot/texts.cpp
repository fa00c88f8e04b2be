/*
 * Creates texts, head-spacing markers and start markers, and links them where they belong. Each
 * constructor fills the element's fields before measuring it and marks the design modified. A
 * start marker also repairs the cutting path behind it, so that a move leads from the marker to
 * the next item.
 */
#include "common/annot/texts.h"

#include "common/annot_core/anchors.h"
#include "common/annot_core/text_frame.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"

namespace korv {

Element* CreateText(DesignDatabase& design, const std::string& text, const Point& position,
                    double height, double angle, Element* before) {
  Element* element = nullptr;
  if (design.container != nullptr) {
    element = AllocateElement(design, kTextKind);
    if (before != nullptr) {
      InsertBeforeInContainer(design, before, element);
      // The count is raised by hand after an insertion, here and in CreateStartMarker; the append
      // calls need no such step.
      ++design.container->nest.count;
    } else {
      AppendToContainer(design, element);
    }
  } else {
    element = AppendElement(design, kTextKind);
  }
  element->text = text;
  element->textData.position = position;
  element->textData.height = height;
  element->textData.angle = angle;
  MeasureText(element);
  design.modified = 1;
  return element;
}

Element* CreateHeadSpacing(DesignDatabase& design, const Point& position, double labelHeight,
                           double spacing) {
  if (design.container == nullptr) return nullptr;
  Element* marker = AllocateElement(design, kHeadSpacingKind);
  marker->headSpacing.position = position;
  marker->headSpacing.labelHeight = labelHeight;
  marker->headSpacing.spacing = spacing;
  AppendToContainer(design, marker);
  GetPlacedExtents(marker);
  design.modified = 1;
  return marker;
}

// Needs design.program to be set, since order number and insertion point come from it. Each marker
// uses up one number: with 7 next, it gets 7 and leaves 8.
Element* CreateStartMarker(DesignDatabase& design, const Point& position, double size) {
  if (design.container == nullptr) return nullptr;
  Element* marker = AllocateElement(design, kStartKind);
  ProgramContext& program = *design.program;
  marker->order = static_cast<std::uint32_t>(program.nextCuttingOrder++);
  marker->marker.position = position;
  marker->marker.size = size;
  Element* after = program.cuttingInsertionPoint;
  if (after != nullptr) {
    InsertAfterInContainer(design, after, marker);
    ++design.container->nest.count;
  } else {
    // No insertion point (the design program): the marker goes last.
    AppendToContainer(design, marker);
  }
  GetPlacedExtents(marker);
  design.modified = 1;

  Element* next = marker->next;
  if (next == nullptr) return marker;
  // A move already follows, so its start is pulled to the marker instead of adding a second move.
  if (next->kind == kIcmKind) {
    next->icm.start = position;
    UpdateSegmentNormalForm(next);
    return marker;
  }
  // Annotations are passed over so that the new move lands directly before the item it leads to.
  // If only annotations follow, no move is made.
  Element* last = marker;
  while (last->next != nullptr && IsAnnotationElement(last->next)) last = last->next;
  Element* item = last->next;
  if (item == nullptr) return marker;
  Element* move = AllocateElement(design, kIcmKind);
  move->icm.start = position;
  // A nested element is entered at its start point, any other item at its anchor.
  move->icm.end = item->kind == kNestElemKind ? Sequence().GetElementStartPoint(item, 0)
                                              : GetItemAnchor(item);
  InsertAfterInContainer(design, last, move);
  ++design.container->nest.count;
  UpdateSegmentNormalForm(move);
  return marker;
}

}  // namespace korv
