/*
 * Walks the linked lead list of a placed instance and sends each visible piece to a painter, the
 * lead-in before the lead-out. The record decides whether its pieces are lines or curves, and
 * DrawPiece picks the matching painter call. A null instance or an element of another kind draws
 * nothing.
 */
#include "common/component/lead_list.h"

namespace korv {

namespace {

void DrawPiece(LeadListPainter& painter, LeadPen pen, bool lines, const LeadPiece& piece) {
  if (lines) {
    painter.Line(pen, piece.start, piece.end);
  } else if (piece.arc != 0) {
    painter.Arc(pen, piece.centre, piece.radius, piece.start, piece.end);
  } else {
    painter.Circle(pen, piece.centre, piece.radius);
  }
}

}  // namespace

void DrawLeadList(LeadListPainter& painter, const Element* instance) {
  if (instance == nullptr || instance->kind != kNestElemKind) return;
  for (const LeadListRecord* r = instance->nestElem.leadFirst; r != nullptr; r = r->next) {
    bool lines = r->kindWord != 0;
    if (r->leadInHidden == 0) {
      LeadPen pen = LeadPen::LeadIn;
      // Only line pieces can change pen, and the first choice wins when both are set.
      if (lines && r->penChoice[0] != 0) {
        pen = LeadPen::LeadInAlternative;
      } else if (lines && r->penChoice[1] != 0) {
        pen = LeadPen::LeadInSecondAlternative;
      }
      DrawPiece(painter, pen, lines, r->leadIn);
    }
    if (r->leadOutHidden == 0) DrawPiece(painter, LeadPen::LeadOut, lines, r->leadOut);
  }
}

}  // namespace korv
