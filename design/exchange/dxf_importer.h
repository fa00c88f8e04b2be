#pragma once
// DXF exchange of the design program. DxfImporter is importer kind 1: it
// reads a DXF drawing into the design (points, lines, arcs, circles,
// polylines, ellipses as loose arcs, texts, and the blocks that INSERT
// entities place), optionally only the layers the user chooses and with
// automatic profiling afterwards (the import options). The same class
// writes DXF files (ExportDxf): an ENTITIES section of the design's cutting
// geometry, every free profile and every component's profiles with their
// lead-ins, as POLYLINE, CIRCLE, LINE and ARC entities on layer "0".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "design/exchange/dxf_group_pair.h"
#include "design/exchange/importer.h"

namespace korv {

inline constexpr char kExportingDxfText[] = "Exporting DXF entities";
inline constexpr char kSearchingDxfLayersText[] = "Searching for DXF layers";
inline constexpr char kImportingDxfText[] = "Importing DXF entities";
inline constexpr char kDxfImportCaption[] = "DXF Import";
inline constexpr char kDxfUnrecognizedCodeFormat[] = "Error unrecognized code -\n%s\nat Line %ld\nContinue?";
inline constexpr char kDxfTooBigCaption[] = "DXF import Error";
inline constexpr char kDxfTooBigText[] = " This DXF file is too big ";
// Refused because an insert of the drawing would make more than a design
// holds: the block it places and the entities it would make.
inline constexpr char kDxfInsertTooBigFormat[] =
    "An insert of block \"%s\" would make %lld entities, more than a design can hold: nothing was imported.\n"
    "In the program that made the drawing, make it place fewer copies (rows, columns, nested inserts).";
inline constexpr char kDxfSelfInsertFormat[] =
    "Block \"%s\" inserts itself.\nIts inner copies are left out; the rest of the file is imported.";
inline constexpr char kDxfNestedTooDeepFormat[] =
    "Block \"%s\" is nested too deeply.\nIts inner copies are left out; the rest of the file is imported.";
// After an import that left entities out, laid 3D ones flat, read a drawing
// in other units or one marked imperial in millimetres, or cut lines short:
// the list of what was left out, what was laid flat, the units and the
// lines.
inline constexpr char kDxfLeftOutFormat[] = "Not imported: %s.";
// After 3D lines or polylines were left out: how to bring them in.
inline constexpr char kDxfFlattenText[] =
    "To bring in the 3D lines and polylines, flatten them in the program that made the drawing.";
// 3D lines and polylines a hair off the drawing's plane, laid flat: "Laid
// flat: 1 3D polyline (heights 0.48 to 0.49)."
inline constexpr char kDxfLaidFlatFormat[] = "Laid flat: %s.";
// The drawing's units and the factor its sizes were multiplied by.
inline constexpr char kDxfUnitsFormat[] = "The drawing's units are %s: its sizes were converted to millimetres (times %s).";
// A drawing that names no unit but marks itself imperial: its numbers are
// taken as millimetres all the same, and a part drawn in inches comes in
// 25.4 times small unless the user looks. The %s says what its $INSUNITS
// was: "names no $INSUNITS" or "gives $INSUNITS 0, no unit".
inline constexpr char kDxfImperialUnitlessFormat[] =
    "The drawing was read in millimetres: its header %s; its $MEASUREMENT 0 marks it imperial - check its size.";
// Lines of values the import uses (geometry, layer and block names, texts
// it makes) longer than the reader takes, their rest dropped: "Read in
// part: 1 line longer than 256 characters (line 40)."
inline constexpr char kDxfCutLinesFormat[] = "Read in part: %s.";

class DxfImportUi;
class DxfLayerTable;
struct DxfReadState;

class DxfImporter : public Importer {
 public:
  DxfImporter(TextFile* file, ImportProgress* progress);
  ~DxfImporter() override;

  // Reads the file into the design. 1 when it was imported (also when the
  // user stopped at an unrecognised code: what was read stays), 0 when the
  // user cancelled the layer scan, the layer choice, the import or an
  // unsupported entity (what was made before stays).
  int Import(HWND owner, DesignDatabase& design) override;

  // The dialogs of the design program; none: the answers of a run without
  // windows (see dxf_import_ui.h).
  void SetUi(DxfImportUi* ui) { ui_ = ui; }
  // An import may make at most this many elements, and hold at most the
  // memory of this many element records in what it made; past either it is
  // refused as too big and the design is left as it was. By default the
  // larger of the design's element warning level and one element per byte
  // of the file (DxfElementBudget): the direct entities of a file cost more
  // than a byte each, so only inserts multiplying blocks reach it.
  void SetElementBudget(std::int64_t elements) { elementBudget_ = elements; }
  // True after an import refused as too big.
  bool Refused() const { return refused_; }
  // What the last import left out, the drawing's units when they are not
  // millimetres and the lines it cut short, as its closing message shows
  // them; empty when it left nothing out of a drawing in millimetres.
  const std::string& LeftOutText() const { return leftOutText_; }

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
  enum class PassEnd { Done, Stopped, Cancelled };

  PassEnd ScanLayers();
  PassEnd ReadEntities();
  // One group pair into the current pair: false at the end of the file or
  // when the user stops at an unrecognised code.
  bool ReadGroupPair();
  // One line of the file into the line buffer, whether it was cut short
  // noted in the current pair; false at its end.
  bool ReadDxfLine(char (&line)[kDxfLineLength + 1]);
  // The current pair's value is used: when its line was cut short, the
  // summary names it as read in part.
  void NoteValueUsed();
  // False to stop reading.
  bool ProcessGroupPair();
  // A value out of range for the entity being read: the entity is left
  // out.
  void RefuseOpenEntity();
  void RefuseBlockEntity();
  bool ProcessBlockPair();
  void FinishBlockLeftOut();
  bool ProcessDirectPair();
  // The 3D-entity question at a code 0; false when the user cancels.
  bool PassUnsupportedEntity(const std::string& value);
  void StartDirectEntity(const std::string& value);
  void FinishDirectEntity();
  void FinishPolyline();
  void SetDirectLayer(const std::string& layer);
  void ExpandLaterInserts();
  std::string DescribeLeftOut() const;
  void ReportBlockMessages();
  // Frees every element the import made.
  void UndoImport();
  int Ask(const std::string& text, const char* caption, unsigned style);

  void WriteVertex(const Point& at, const Element* arcAfter);

  DxfImportUi* ui_ = nullptr;  // not owned
  std::int64_t elementBudget_ = 0;  // 0: DxfElementBudget of the file
  bool refused_ = false;
  std::string leftOutText_;
  HWND owner_ = nullptr;
  DesignDatabase* design_ = nullptr;  // not owned; the design of Import
  std::unique_ptr<DxfReadState> read_;
};

// The element budget of an import of a file of that many bytes.
std::int64_t DxfElementBudget(std::int64_t fileBytes);

// The bulge of a profile element on an arc, seen from the point it starts
// at: its direction times the tangent of a quarter of its sweep.
double ArcBulge(const Element& element, const Point& from);

}  // namespace korv
