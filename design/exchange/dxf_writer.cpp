#include "design/exchange/dxf_importer.h"

#include <cmath>
#include <string>

#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "platform/text/ansi_case.h"
#include "common/model/lead_types.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {


// A direction byte of 255 (-1) marks a lead cut the other way round.
constexpr std::int8_t kReversedLead = -1;

bool OnArc(const Element* element) {
  return element != nullptr && element->pfElem.base != nullptr && element->pfElem.base->kind == kCircleKind;
}

std::string Capitals(std::string_view text) { return UpperAscii(text); }

}  // namespace

double ArcBulge(const Element& element, const Point& from) {
  const CircleData& arc = element.pfElem.base->circle;
  const int direction = element.pfElem.direction < 0 ? -1 : 1;
  const double a1 = DirectionAngle(arc.centre, from);
  const double a2 = DirectionAngle(arc.centre, element.pfElem.destination);
  const double sweep = SweepAngle(a1, a2, direction);
  return direction * std::tan(sweep / 4.0);
}

void DxfImporter::WriteGroupText(int code, std::string_view text) {
  WriteLine(*file_, FormatC("%i", code));
  WriteLine(*file_, Capitals(text));
}

void DxfImporter::WriteGroupInt(int code, int value) {
  WriteLine(*file_, FormatC("%i", code));
  WriteLine(*file_, FormatC("%i", value));
}

void DxfImporter::WriteGroupReal(int code, double value) {
  WriteLine(*file_, FormatC("%i", code));
  WriteLine(*file_, FormatC("%.6f", value));
}

void DxfImporter::WriteLeadIn(const LeadInRecord& leadIn) {
  const std::uint8_t kind = static_cast<std::uint8_t>(leadIn.type & 0xFF);
  if (kind == kLeadInLine) {
    WriteGroupText(0, "LINE");
    WriteGroupText(8, "0");
    WriteGroupReal(10, leadIn.pierce.x);
    WriteGroupReal(20, leadIn.pierce.y);
    WriteGroupReal(30, 0.0);
    WriteGroupReal(11, leadIn.entry.x);
    WriteGroupReal(21, leadIn.entry.y);
    WriteGroupReal(31, 0.0);
    return;
  }
  if (kind != kLeadInArc && kind != kLeadInA180) return;
  const double radius = kind == kLeadInArc ? leadIn.length : leadIn.length / 2.0;
  // DXF arcs run counter-clockwise from their start angle to their end.
  Point from = leadIn.pierce;
  Point to = leadIn.entry;
  if (leadIn.side == kReversedLead) std::swap(from, to);
  WriteGroupText(0, "ARC");
  WriteGroupText(8, "0");
  WriteGroupReal(10, leadIn.arcCentre.x);
  WriteGroupReal(20, leadIn.arcCentre.y);
  WriteGroupReal(30, 0.0);
  WriteGroupReal(40, radius);
  WriteGroupReal(50, RadiansToDegrees(DirectionAngle(leadIn.arcCentre, from)));
  WriteGroupReal(51, RadiansToDegrees(DirectionAngle(leadIn.arcCentre, to)));
}

void DxfImporter::WriteVertex(const Point& at, const Element* arcAfter) {
  WriteGroupText(0, "VERTEX");
  WriteGroupText(8, "0");
  WriteGroupReal(10, at.x);
  WriteGroupReal(20, at.y);
  WriteGroupReal(30, 0.0);
  if (OnArc(arcAfter)) WriteGroupReal(42, ArcBulge(*arcAfter, at));
}

void DxfImporter::WriteProfile(const Element& profile) {
  const ProfileData& p = profile.profile;
  const bool closed = IsClosedProfile(&profile);
  // Only a closed one-element profile is a whole circle; an open single arc
  // stays an arc (a CIRCLE would have the whole circle cut).
  if (closed && p.count == 1 && OnArc(p.first)) {
    const CircleData& circle = p.first->pfElem.base->circle;
    WriteGroupText(0, "CIRCLE");
    WriteGroupText(8, "0");
    WriteGroupReal(10, circle.centre.x);
    WriteGroupReal(20, circle.centre.y);
    WriteGroupReal(30, 0.0);
    WriteGroupReal(40, circle.radius);
    return;
  }
  WriteGroupText(0, "POLYLINE");
  WriteGroupText(8, "0");
  WriteGroupInt(66, 1);
  WriteGroupReal(10, 0.0);
  WriteGroupReal(20, 0.0);
  WriteGroupReal(30, 0.0);
  WriteGroupInt(70, closed ? 1 : 0);
  if (!closed) WriteVertex(p.startPoint, p.first);
  for (const Element* e = p.first; e != nullptr; e = e->next) {
    // Each vertex carries the bulge of the segment that leaves it; the last
    // vertex of an open profile leaves nothing.
    const Element* after = e->next != nullptr ? e->next : (closed ? p.first : nullptr);
    WriteVertex(e->pfElem.destination, after);
  }
  WriteGroupText(0, "SEQEND");
}

int DxfImporter::ExportDxf(DesignDatabase& design) {
  progress_->Open(nullptr, kExportingDxfText);
  int visited = 0;
  bool cancelled = false;
  try {
    WriteGroupText(0, "SECTION");
    WriteGroupText(2, "ENTITIES");
    for (const Element* e = design.first; e != nullptr; e = e->next, ++visited) {
      const int percent = design.elementCount > 0
                              ? static_cast<int>(static_cast<long long>(visited) * 100 / design.elementCount)
                              : 100;
      progress_->Update(percent > 100 ? 100 : percent);
      if (progress_->Cancelled()) {
        cancelled = true;
        break;
      }
      if (e->hidden != 0) continue;
      if (e->kind == kProfileKind && e->profile.users == 0) {
        WriteProfile(*e);
      } else if (e->kind == kComponentKind) {
        for (const Element* m = e->cmp.first; m != nullptr; m = m->next) {
          const ComponentElemData& member = m->cmpElem;
          // Hole sets have no profile and their lead records are empty.
          if (member.role == kRoleHoleSet || member.target == nullptr) continue;
          if (member.target->kind != kProfileKind) continue;
          WriteLeadIn(member.leadIn);
          WriteProfile(*member.target);
        }
      }
    }
    if (!cancelled) {
      WriteGroupText(0, "ENDSEC");
      WriteGroupText(0, "EOF");
    }
  } catch (...) {
    progress_->Close();
    throw;
  }
  progress_->Close();
  return cancelled ? 0 : 1;
}

}  // namespace korv
