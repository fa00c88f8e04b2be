// The BLOCKS section: group pairs build the block objects that INSERT
// entities expand later, when every block of the file is known.
#include <memory>
#include <string>

#include "design/exchange/dxf_importer.h"
#include "design/exchange/dxf_read_state.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

// A new entity object of the named kind, or null for kinds blocks do not
// keep.
DxfEntity* MakeBlockEntity(const std::string& value) {
  if (value == "ARC") return new DxfArc;
  if (value == "CIRCLE") return new DxfCircle;
  if (value == "ELLIPSE") return new DxfEllipse;
  if (value == "LINE") return new DxfLine;
  if (value == "LWPOLYLINE") return new DxfLwPolyline;
  if (value == "POINT") return new DxfPoint;
  if (value == "TEXT") return new DxfText;
  return nullptr;
}

// Words of the section's structure, attribute definitions, which an
// inserted block does not show, and viewports, windows onto the drawing:
// none is geometry left out.
bool IsBlockStructure(const std::string& value) {
  for (const char* word : {"BLOCK", "ENDBLK", "SEQEND", "VERTEX", "ATTDEF", "VIEWPORT"}) {
    if (value == word) return true;
  }
  return IsDxfSectionWord(value);
}

}  // namespace

void DxfImporter::FinishBlockLeftOut() {
  DxfReadState& s = *read_;
  if (s.blockLeftOut == nullptr) return;
  if (s.currentBlock != nullptr) {
    s.currentBlock->AddLeftOut(s.blockLeftOutKind, s.blockLeftOut->InPaperSpace(), s.blockLeftOut->Layer());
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
    if (!PassUnsupportedEntity(pair.text)) return false;
    const std::string& value = pair.text;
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
    } else if (value == "INSERT") {
      auto* insert = static_cast<DxfInsert*>(s.currentBlock->Append(new DxfInsert));
      s.currentEntity = insert;
      s.waitingInsert = insert;
    } else if (value == "POLYLINE") {
      auto* polyline = static_cast<DxfPolyline*>(s.currentBlock->Append(new DxfPolyline));
      s.currentEntity = polyline;
      s.currentPolyline = polyline;
    } else if (value == "VERTEX") {
      if (s.currentPolyline != nullptr) s.currentEntity = s.currentPolyline->Append(new DxfVertex);
    } else if (value == "SEQEND") {
      s.currentPolyline = nullptr;
    } else if (DxfEntity* entity = MakeBlockEntity(value)) {
      s.currentEntity = s.currentBlock->Append(entity);
    } else if (!IsBlockStructure(value)) {
      // Kept until its layer and space are known, then counted in its
      // block.
      s.blockLeftOut = std::make_unique<DxfEntity>();
      s.blockLeftOutKind = value;
      s.currentEntity = s.blockLeftOut.get();
    }
    return true;
  }
  DxfEntity* e = s.currentEntity;
  if (e == nullptr) return true;
  // Inside a polyline, x values and bulges follow its extrusion's sense.
  const double sign = s.currentPolyline != nullptr ? s.currentPolyline->ZSign() : 1;
  switch (pair.code) {
    case 1:
      e->SetText(pair.text);
      break;
    case 2:
      if (s.waitingInsert == e) {
        s.waitingInsert->SetBlockName(pair.text);
        s.waitingInsert = nullptr;
      } else {
        e->SetName(pair.text);
        if (e == s.currentBlock) s.root.IndexBlock(*s.currentBlock);
      }
      break;
    case 8:
      e->SetLayer(s.layers.FindLayer(pair.text));
      break;
    case 10:
      e->SetX(pair.Real() * sign);
      break;
    case 11:
      e->SetX2(pair.Real());
      break;
    case 20:
      e->SetY(pair.Real());
      break;
    case 21:
      e->SetY2(pair.Real());
      break;
    case 40:
      e->SetValue40(pair.Real());
      break;
    case 41:
      e->SetValue41(pair.Real());
      break;
    case 42:
      e->SetValue42(pair.Real() * sign);
      break;
    case 44:
      e->SetValue44(pair.Real());
      break;
    case 45:
      e->SetValue45(pair.Real());
      break;
    case 50:
      e->SetValue50(pair.Real());
      break;
    case 51:
      e->SetValue51(pair.Real());
      break;
    case 70:
      e->SetFlags70(pair.Short());
      break;
    case 71:
      e->SetValue71(pair.Short());
      break;
    case 210:
      e->SetExtrusionX(pair.Real());
      break;
    case 220:
      e->SetExtrusionY(pair.Real());
      break;
    case 230:
      e->SetExtrusionZ(pair.Real());
      break;
    case 67:
      // A vertex goes with its polyline; a block's own header says nothing
      // of what it holds.
      if (pair.Short() == 1 && e->IsVertex() == 0 && e != s.currentBlock) e->SetPaperSpace();
      break;
    default:
      break;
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
