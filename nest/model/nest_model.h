#pragma once
// The nest document: a plate with parts laid out on it, kept in the
// program's one document as the nest header (kind 8, the container of
// everything on the plate), the plate outline (kind 10, always first in the
// nest's list) and the placed instances (kind 9) of components and groups.
// Here are their creation, the plate outline, the material and process
// values of a nest, the shift of a resized plate and the queries over the
// nest's list that the cutting path, the post-processors and the analysis
// use. Nothing here draws or shows anything.
#include <cstdint>
#include <string_view>

#include "common/model/design_database.h"
#include "common/model/lead_types.h"
#include "common/model/placed_lead_in.h"
#include "common/model/tolerances.h"

namespace korv {

// The default of a new header's add kerf and dynamic clearance check until
// the nest's process fills them.
inline constexpr std::uint8_t kNestValueUnset = 255;
// Closing tolerance of the plate outline.
inline constexpr double kPlateCloseTolerance = kCoincidenceTolerance;

// A new nest header appended to the document and made its current
// container: an empty list, no plate size, empty names, add kerf unset, the
// clearance check and the plate-outline trace from the user settings.
Element* CreateNestHeader(DesignDatabase& design);
// Releases the open nest (header, list and plate outline) and leaves the
// document with no current container.
void ReleaseNestHeader(DesignDatabase& design);
// The current nest header, or none.
Element* CurrentNestHeader(const DesignDatabase& design);

// The plate record at the head of the nest's list, not in the document's
// element list; its drive is the current production drive.
Element* CreatePlateElement(DesignDatabase& design, std::string_view secondName, std::string_view name);
// One component element of the plate holding `profile`, appended to its
// members; the plate's extents grow by the profile's.
Element* AddPlateMember(DesignDatabase& design, Element* plate, Element* profile, std::uint8_t mark,
                        const LeadInRecord& leadIn, const LeadOutRecord& leadOut);
// The closed rectangle (0, 0)-(plate X, plate Y) as the plate outline at the
// head of the nest's list; the fixed run then ends at the plate.
void BuildPlateOutline(DesignDatabase& design);
// Takes the plate outline away again (its member, its record and its
// profile with the profile's lines), before the plate is built anew.
void RemovePlateOutline(DesignDatabase& design);

// A placed instance of a component or group appended to the nest and
// brought up to date with its definition.
Element* CreatePlacedInstance(DesignDatabase& design, Element* definition, const Point& position, double angle,
                              std::int8_t mirror, std::uint8_t enslaved, std::uint8_t archived,
                              std::uint32_t kerfState);

// Thickness and density of the header's material in its production
// directory.
void SetNestMaterialValues(Element* header);
// The plate's thickness and its material's density as the two factors by
// which a placed part's area becomes its weight (GetPlacedWeight), so that
// a part's query weighs it as the analysis does. SetNestMaterialValues
// sets them; a nest whose material values come from elsewhere sets them
// after those.
void SetNestWeightFactors(Element* header);
// Reads the process of the header's material for its thickness into the
// program's process record; completes an unset add kerf, nozzle size and
// clearance check from it and the user settings.
void LoadNestProcess(Element* header);

// Which edges move when the plate is resized (Left or Right, Top or Bottom;
// the choice values of the New Nest dialog).
struct PlateAdjustEdges {
  int horizontal;
  int vertical;
};
// The edges the user settings name.
PlateAdjustEdges UserPlateAdjustEdges();
// Moves every entity but the plate by the change of plate size so that the
// parts keep their distance to the edges that stay.
void ShiftNestForPlateEdge(Element* header, double dx, double dy, const PlateAdjustEdges& edges);
void ShiftNestForPlateEdge(Element* header, double dx, double dy);

// The first (from the plate on) and the last entity that produces cutting
// output, or none.
Element* FirstCuttableEntity(const Element* header);
Element* LastCuttableEntity(const Element* header);
// Whether one entity produces cutting output.
bool IsCuttableEntity(const Element* entity);
// The next placed instance after `entity`, or none.
Element* NextPlacedInstance(const Element* entity);
// 1 when the list from `entity` on holds line marking (two group levels).
int NestHasLineMarking(const Element* entity);
// 1 when the list from `entity` on holds a punch feature.
int NestHasPunching(const Element* entity);
// The first element of the document's list of that kind, or none.
Element* FindFirstElementOfKind(const DesignDatabase& design, int kind);

// The header's texts: program id and second text (at most 14 bytes).
void SetNestProgramId(Element* header, std::string_view id);
std::string_view NestProgramId(const Element* header);
void SetNestSecondText(Element* header, std::string_view text);
std::string_view NestSecondText(const Element* header);

}  // namespace korv
