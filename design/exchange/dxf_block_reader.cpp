// The BLOCKS section: group pairs build the block objects that INSERT
// entities expand later, when every block of the file is known.
#include <memory>
#include <string>

#include "design/exchange/dxf_importer.h"
#include "design/exchange/dxf_read_state.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// Words of the section's structure and attribute definitions, which an
// inserted block does not show: none is geometry left out.
bool IsBlockStructure(const std::string& value) {
  for (const char* word : {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ATTDEF"}) {
    if (value == word) return true;
  }
  return IsDxfStructureWord(value);
}

}  // namespace

void DxfImporter::FinishBlockLeftOut() {
  DxfReadState& s = *read_;
  if (s.blockLeftOut == nullptr) return;
  if (s.currentBlock != nullptr) {
    if (s.blockLeftOut->InPaperSpace()) {
      s.currentBlock->AddLeftOut(DxfLeftOutReason::PaperSpace, s.blockLeftOut->Layer());
    } else {
      s.currentBlock->AddLeftOut(s.blockLeftOut->Name(), s.blockLeftOut->Layer());
    }
  }
  s.blockLeftOut.reset();
}

bool DxfImporter::ProcessBlockPair() {
  DxfReadState& s = *read_;
  const DxfGroupPair& pair = s.pair;
  if (pair.code == 0) {
    FinishBlockLeftOut();
    s.currentEntity = nullptr;
    s.waitingInsert = nullptr;
    const bool inStrayVertexRun = s.strayBlockVertexRun;
    s.strayBlockVertexRun = false;
    if (!PassUnsupportedEntity(pair.text)) return false;
    const std::string& value = pair.text;
    const DxfKind kind = DxfKindOfName(value);
    if (value == "BLOCK") {
      auto* block = static_cast<DxfBlock*>(s.root.Append(new DxfBlock));
      s.currentBlock = block;
      s.currentEntity = block;
      s.currentPolyline = nullptr;
    } else if (value == "ENDBLK") {
      s.currentBlock = nullptr;
      s.currentPolyline = nullptr;
    } else if (EqualsNoCase(value, "ENDSEC")) {
      s.inBlocks = false;
      s.section.clear();
      s.currentBlock = nullptr;
      s.currentPolyline = nullptr;
    } else if (s.currentBlock == nullptr) {
      // Entities outside a block are not kept.
    } else if (kind == DxfKind::Insert) {
      auto* insert = static_cast<DxfInsert*>(s.currentBlock->Append(new DxfInsert));
      s.currentEntity = insert;
      s.waitingInsert = insert;
    } else if (kind == DxfKind::Polyline) {
      auto* polyline = static_cast<DxfPolyline*>(s.currentBlock->Append(new DxfPolyline));
      s.currentEntity = polyline;
      s.currentPolyline = polyline;
    } else if (kind == DxfKind::Vertex) {
      if (s.currentPolyline != nullptr) {
        s.currentEntity = s.currentPolyline->Append(new DxfVertex);
      } else {
        // A run of vertices no POLYLINE opened is counted once, as the
        // polyline it was meant to be.
        if (!inStrayVertexRun) s.currentBlock->AddLeftOut(DxfLeftOutReason::VertexRun, -1);
        s.strayBlockVertexRun = true;
      }
    } else if (value == "SEQEND") {
      s.currentPolyline = nullptr;
    } else if (DxfKindKeptInBlocks(kind)) {
      s.currentEntity = s.currentBlock->Append(MakeDxfEntity(kind).release());
    } else if (!IsBlockStructure(value)) {
      // Kept until its layer and space are known, then counted in its
      // block.
      s.blockLeftOut = std::make_unique<DxfUnreadEntity>(value);
      s.currentEntity = s.blockLeftOut.get();
    }
    if (s.currentEntity != nullptr) NoteValueUsed();
    return true;
  }
  DxfEntity* e = s.currentEntity;
  if (e == nullptr) return true;
  if (pair.code == 2) {
    if (s.waitingInsert == e) {
      NoteValueUsed();
      s.waitingInsert->SetBlockName(pair.text);
      s.waitingInsert = nullptr;
    } else {
      e->SetName(pair.text);
      if (e == s.currentBlock) {
        NoteValueUsed();
        s.root.IndexBlock(*s.currentBlock);
      }
    }
  } else if (pair.code == kDxfLayerCode) {
    NoteValueUsed();
    e->SetLayer(s.layers.FindLayer(pair.text));
  } else {
    if (e->UsesValueOf(pair.code)) NoteValueUsed();
    // Inside a polyline, x values and bulges follow its extrusion's sense.
    TakeDxfEntityValue(*e, pair, s.currentPolyline != nullptr ? s.currentPolyline->ZSign() : 1);
  }
  return true;
}

}  // namespace korv

namespace korv {

void DxfImporter::RefuseBlockEntity() {
  DxfReadState& s = *read_;
  DxfEntity* e = s.currentEntity;
  if (e == nullptr || e == s.blockLeftOut.get()) return;
  e->Refuse();
  // A polyline without one of its vertices would take another path.
  if (e->IsVertex() != 0 && s.currentPolyline != nullptr) s.currentPolyline->Refuse();
}

}  // namespace korv
