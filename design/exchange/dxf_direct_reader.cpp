// The direct reader: outside the BLOCKS section each entity becomes
// elements of the design as soon as the next one starts, when all its
// values and its layer are known.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "design/exchange/dxf_importer.h"
#include "design/exchange/dxf_read_state.h"
#include "platform/text/ansi_case.h"

namespace korv {

// Does nothing when no polyline is open, so a SEQEND without a POLYLINE changes nothing.
void DxfImporter::FinishPolyline() { FinishDxfDirectPolyline(read_->build, read_->polyline); }

void DxfImporter::ExpandLaterInserts() {
  for (const std::unique_ptr<DxfEntity>& insert : read_->laterInserts) {
    // Once the build is too big the remaining inserts are given up, and the clear below discards
    // them with the finished ones.
    if (read_->build.TooBig()) break;
    insert->CreateElement(read_->build);
  }
  read_->laterInserts.clear();
}

// Judges the entity whose values are now complete, then makes it, counts it as left out or keeps
// it for later. The first test that matches gives the one reason counted, so an entity both in
// paper space and out of range counts as paper space. A dropped entity is neither made nor
// counted.
void DxfImporter::FinishDirectEntity() {
  DxfDirectEntity& e = read_->entity;
  const DxfKind kind = e.kind;
  DxfLeftOut& leftOut = read_->build.LeftOut();
  if (kind != DxfKind::None && !e.dropped) {
    const DxfEntity& record = *e.record;
    // A polyline's header decides for its vertices; they are judged at its
    // end.
    const bool judgedAtEnd = kind == DxfKind::Polyline || kind == DxfKind::Vertex;
    if (!judgedAtEnd && (record.InPaperSpace() || record.Refused())) {
      leftOut.Add(record.InPaperSpace() ? DxfLeftOutReason::PaperSpace : DxfLeftOutReason::OutOfRange);
    } else if (record.Flatness() == DxfFlatness::Steep) {
      leftOut.Add(record.OffPlaneReason());
    } else if (kind != DxfKind::Polyline && record.DrawnInOwnPlane() && !record.Extrusion().InDrawingPlane()) {
      leftOut.Add(DxfLeftOutReason::NotInPlane);
    } else if (record.WaitsForLaterBlocks(read_->build)) {
      // Only the pointer moves: the reader's record becomes null, which the recycling step below
      // has to check for.
      read_->laterInserts.push_back(std::move(e.record));
    } else {
      if (record.Flatness() == DxfFlatness::LaidFlat) {
        const DxfHeights heights = record.Heights();
        leftOut.AddLaidFlat(record.OffPlaneReason(), heights.Lowest(), heights.Highest());
      }
      DxfDirectBuild direct{read_->build, read_->polyline, read_->strayVertexRun};
      record.CreateDirect(direct);
    }
  }
  // Two stray vertices in a row count as one run; with a LINE between them they count as two.
  if (kind != DxfKind::Vertex) read_->strayVertexRun = false;
  // A dropped header never reaches CreateDirect, so this flag alone tells FinishPolyline to draw
  // nothing from the vertices that follow.
  if (kind == DxfKind::Polyline && e.dropped) read_->polyline.dropped = true;
  // The record is kept as the spare of its kind, for StartDirectEntity to renew instead of
  // allocating another. An unread entity is not kept, because its name is fixed when it is
  // constructed.
  if (kind != DxfKind::Other && e.record != nullptr) {
    read_->spareEntities[static_cast<std::size_t>(kind)] = std::move(e.record);
  }
  e = DxfDirectEntity{};
}

void DxfImporter::StartDirectEntity(const std::string& value) {
  DxfDirectEntity& e = read_->entity;
  e.kind = DxfKindOfName(value);
  if (e.kind == DxfKind::Other) {
    // A file written before sections holds nothing but entities.
    const bool inEntities = EqualsNoCase(read_->section, "ENTITIES") || !read_->sawSection;
    if (IsDxfStructureWord(value) || !inEntities) {
      e.kind = DxfKind::None;
    } else {
      e.record = std::make_unique<DxfUnreadEntity>(value);
    }
  } else if (std::unique_ptr<DxfEntity>& spare = read_->spareEntities[static_cast<std::size_t>(e.kind)]) {
    RenewDxfEntity(e.kind, *spare);
    e.record = std::move(spare);
  } else {
    e.record = MakeDxfEntity(e.kind);
  }
  // A polyline ends at its SEQEND; one left open ends where another entity
  // starts.
  if (e.kind != DxfKind::Vertex && read_->polyline.open) FinishPolyline();
  // Must come after the finish above, which resets the whole polyline state, open included.
  if (e.kind == DxfKind::Polyline) read_->polyline.open = true;
  // The header's own sign is already there, since ProcessDirectPair finishes the POLYLINE before
  // it starts its first VERTEX.
  if (e.kind == DxfKind::Vertex) e.sign = read_->polyline.zSign;
}

// The layer acts only through the dropped flag and is not stored in the record. An INSERT is not
// dropped for its own layer.
void DxfImporter::SetDirectLayer(const std::string& layer) {
  DxfDirectEntity& e = read_->entity;
  if (!read_->layersOption || e.kind == DxfKind::None || e.kind == DxfKind::Insert) return;
  if (read_->layers.IsLayerImported(layer) == 0) e.dropped = true;
}

bool DxfImporter::ProcessDirectPair() {
  DxfReadState& s = *read_;
  const DxfGroupPair& pair = s.pair;
  DxfDirectEntity& e = s.entity;
  if (pair.code == 0) {
    // Comes first, so that the last VERTEX has joined its polyline before SEQEND closes it.
    FinishDirectEntity();
    // The next code 2 then names the section: 0 SECTION followed by 2 ENTITIES sets section to
    // ENTITIES.
    s.sectionStarting = EqualsNoCase(pair.text, "SECTION");
    s.sawSection = s.sawSection || s.sectionStarting;
    s.headerVariable.clear();
    if (EqualsNoCase(pair.text, "ENDSEC")) s.section.clear();
    if (!PassUnsupportedEntity(pair.text)) return false;
    if (pair.text == "SEQEND") {
      FinishPolyline();
      return true;
    }
    StartDirectEntity(pair.text);
    if (e.kind != DxfKind::None) NoteValueUsed();
    return true;
  }
  if (e.kind == DxfKind::None) {
    if (pair.code == 2 && s.sectionStarting) {
      NoteValueUsed();
      s.section = pair.text;
      s.sectionStarting = false;
    }
    if (pair.code == 2 && EqualsNoCase(pair.text, "BLOCKS")) s.inBlocks = true;
    // The variable's name comes before its value: 9 $INSUNITS and then 70 with 4 sets insunits to
    // 4. Any code 0 clears the name, so a later 70 is not taken for it.
    if (pair.code == 9) s.headerVariable = pair.text;
    if (pair.code == 70 && s.headerVariable == "$INSUNITS") {
      // The header comes before any entity: everything the drawing makes
      // is converted from its units to millimetres.
      s.insunits = pair.Short();
      s.insunitsGiven = true;
      s.build.Transforms().SetUnitScale(DxfMillimetresPerUnit(s.insunits));
    }
    if (pair.code == 70 && s.headerVariable == "$MEASUREMENT") s.measurement = pair.Short();
    return true;
  }
  if (pair.code == 2) {
    if (e.kind == DxfKind::Insert) {
      NoteValueUsed();
      static_cast<DxfInsert&>(*e.record).SetBlockName(pair.text);
    } else if (EqualsNoCase(pair.text, "BLOCKS")) {
      s.inBlocks = true;
    }
  } else if (pair.code == kDxfLayerCode) {
    NoteValueUsed();
    SetDirectLayer(pair.text);
  } else {
    // The values of a dropped entity are still taken but not noted as used; those read before its
    // layer were noted already.
    if (!e.dropped && e.record->UsesValueOf(pair.code)) NoteValueUsed();
    TakeDxfEntityValue(*e.record, pair, e.sign);
  }
  return true;
}

}  // namespace korv
