#pragma once
// DXF exchange of the design program. DxfImporter is importer kind 1; this
// program writes DXF files with it (ExportDxf): an ENTITIES section of the
// design's cutting geometry, every free profile and every component's
// profiles with their lead-ins, as POLYLINE, CIRCLE, LINE and ARC entities
// on layer "0".
#include <string_view>

#include "design/exchange/importer.h"

namespace korv {

inline constexpr char kExportingDxfText[] = "Exporting DXF entities";

class DxfImporter : public Importer {
 public:
  DxfImporter(TextFile* file, ImportProgress* progress);

  // Reading DXF drawings is not built into the program yet: MakeImporter
  // hands out no DXF importer, and this answers that nothing was imported.
  int Import(HWND owner, DesignDatabase& design) override;

  // Writes the design to the text file. 1 when the whole design was
  // written, 0 when the user cancelled (the file is then incomplete).
  // A failed write throws FileException.
  int ExportDxf(DesignDatabase& design);

  void WriteGroupText(int code, std::string_view text);
  void WriteGroupInt(int code, int value);
  void WriteGroupReal(int code, double value);
  void WriteLeadIn(const LeadInRecord& leadIn);
  void WriteProfile(const Element& profile);

 private:
  void WriteVertex(const Point& at, const Element* arcAfter);
};

// The bulge of a profile element on an arc, seen from the point it starts
// at: its direction times the tangent of a quarter of its sweep.
double ArcBulge(const Element& element, const Point& from);

}  // namespace korv
