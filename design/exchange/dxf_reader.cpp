// The DXF reader: the two passes over the file, group pairs, and the
// questions it asks on the way. The block reader and the direct reader of
// the other sections have files of their own, and share the entity classes,
// made by their names, and the decoder of their group codes
// (dxf_entity_codes.h).
#include <algorithm>
#include <climits>
#include <string>

#include "common/edit/active_set_ops.h"
#include "common/profile/auto_profile.h"
#include "common/profile/profile_options.h"
#include "design/exchange/dxf_import_ui.h"
#include "design/exchange/dxf_importer.h"
#include "design/exchange/dxf_read_state.h"
#include "platform/text/c_locale.h"

namespace korv {

std::int64_t DxfElementBudget(std::int64_t fileBytes) {
  return std::max<std::int64_t>(kElementWarningLimit, fileBytes);
}

DxfImporter::DxfImporter(TextFile* file, ImportProgress* progress) : Importer(file, progress) {}

DxfImporter::~DxfImporter() = default;

int DxfImporter::Ask(const std::string& text, const char* caption, unsigned style) {
  MessageSink* sink = design_ != nullptr ? design_->program->messages : nullptr;
  // Without a sink nobody can be asked: the import goes on.
  if (sink == nullptr) return IDYES;
  return sink->ShowMessageBox(text, caption, style);
}

int DxfImporter::Import(HWND owner, DesignDatabase& design) {
  owner_ = owner;
  design_ = &design;
  refused_ = false;
  leftOutText_.clear();
  read_ = std::make_unique<DxfReadState>(
      design, elementBudget_ > 0 ? elementBudget_ : DxfElementBudget(file_->fileSize));
  const ImportOptions& options = GetImportOptions();
  read_->layersOption = options.selectedLayers != 0;

  int result = 1;
  if (read_->layersOption) {
    if (ScanLayers() == PassEnd::Cancelled) result = 0;
    if (result != 0) {
      if (ui_ != nullptr) {
        if (!ui_->ChooseLayers(owner, read_->layers)) result = 0;
      } else {
        for (const DxfLayer& layer : read_->layers.Layers()) read_->layers.SetImported(layer.index, 1);
      }
    }
    RewindTextFile(*file_);
  }
  if (result != 0 && ReadEntities() == PassEnd::Cancelled) result = 0;
  if (result != 0) {
    leftOutText_ = DescribeLeftOut();
    if (!leftOutText_.empty()) Ask(leftOutText_, kDxfImportCaption, MB_OK | MB_ICONEXCLAMATION);
  }
  if (result != 0 && options.automatic != 0) {
    ActivateAllLinesAndArcs(design);
    if (ui_ != nullptr) {
      ui_->ProfileImport(owner, design);
    } else {
      DropDuplicateActiveGeometry(design);
      AutoProfile(nullptr, design, nullptr, kDxfImportCaption);
    }
  }
  read_.reset();
  design_ = nullptr;
  return result;
}

DxfImporter::PassEnd DxfImporter::ScanLayers() {
  progress_->Open(owner_, kSearchingDxfLayersText);
  PassEnd end = PassEnd::Done;
  int shown = -1;
  try {
    for (;;) {
      const int percent = GetPercentDone(*file_);
      if (percent != shown) {
        progress_->Update(percent);
        shown = percent;
      }
      if (progress_->Cancelled()) {
        end = PassEnd::Cancelled;
        break;
      }
      if (!ReadGroupPair()) break;
      if (read_->pair.code == 8) read_->layers.RegisterLayer(read_->pair.text);
    }
  } catch (const FileException&) {
    // A file that cannot be read further ends the scan with what it found.
    end = PassEnd::Stopped;
  }
  progress_->Close();
  return end;
}

DxfImporter::PassEnd DxfImporter::ReadEntities() {
  progress_->Open(owner_, kImportingDxfText);
  read_->ignoreUnsupported = false;
  read_->cutLines = LineList{};
  PassEnd end = PassEnd::Done;
  int shown = -1;
  try {
    for (;;) {
      const int percent = GetPercentDone(*file_);
      if (percent != shown) {
        progress_->Update(percent);
        shown = percent;
      }
      if (progress_->Cancelled()) {
        end = PassEnd::Cancelled;
        break;
      }
      if (!ReadGroupPair()) break;
      const bool goOn = ProcessGroupPair();
      // The element count is a 32-bit number, and the import has its own
      // budget: either way the file is more than a design can hold.
      if (design_->elementCount == INT32_MAX || read_->build.CheckBudget()) {
        read_->tooBig = true;
        break;
      }
      ReportBlockMessages();
      if (!goOn) break;
    }
  } catch (const FileException&) {
    end = PassEnd::Stopped;
  }
  // A file that could not be read to its end leaves nothing of it in the
  // design; the caller tells the file's failure.
  if (file_->readError != 0) {
    refused_ = true;
    UndoImport();
    progress_->Close();
    return PassEnd::Cancelled;
  }
  // The last entity of a file that ends without another code 0 is made
  // too, unless the design is already full.
  if (!read_->tooBig) {
    FinishDirectEntity();
    FinishPolyline();
    if (end == PassEnd::Done && !read_->abort) ExpandLaterInserts();
    read_->tooBig = design_->elementCount == INT32_MAX || read_->build.CheckBudget();
  }
  if (read_->tooBig) {
    refused_ = true;
    UndoImport();
    progress_->Close();
    const DxfBuild& build = read_->build;
    if (build.TooBigInsertBlock().empty()) {
      Ask(kDxfTooBigText, kDxfTooBigCaption, MB_OK | MB_ICONERROR);
    } else {
      Ask(FormatC(kDxfInsertTooBigFormat, build.TooBigInsertBlock().c_str(),
                  static_cast<long long>(build.TooBigInsertEntities())),
          kDxfTooBigCaption, MB_OK | MB_ICONERROR);
    }
    return PassEnd::Cancelled;
  }
  ReportBlockMessages();
  progress_->Close();
  if (read_->abort) end = PassEnd::Cancelled;
  return end;
}

bool DxfImporter::ReadDxfLine(char (&line)[kDxfLineLength + 1]) {
  if (ReadLine(*file_, line, sizeof line) < 0) return false;
  DxfGroupPair& pair = read_->pair;
  pair.valueCut = file_->lastLineCut;
  pair.valueLine = static_cast<long>(file_->lineCount);
  return true;
}

void DxfImporter::NoteValueUsed() {
  // A value the import has no use for (a dictionary's XML, an MTEXT chunk
  // it skips) is read past without a word.
  const DxfGroupPair& pair = read_->pair;
  if (pair.valueCut) read_->cutLines.Add(pair.valueLine);
}

bool DxfImporter::ReadGroupPair() {
  char line[kDxfLineLength + 1];
  if (!ReadDxfLine(line)) return false;
  const int code = ParseDxfCode(line);
  DxfGroupPair& pair = read_->pair;
  if (ClassifyDxfCode(code) == DxfValueClass::Unrecognised) {
    // Asked once per code; Yes skips the value, now and later.
    if (read_->askedCodes.count(code) == 0) {
      const std::string text = FormatC(kDxfUnrecognizedCodeFormat, line, static_cast<long>(file_->lineCount));
      if (Ask(text, kDxfImportCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
      read_->askedCodes.insert(code);
    }
    if (!ReadDxfLine(line)) return false;
    pair.code = code;
    pair.valueClass = DxfValueClass::Unrecognised;
    pair.text.clear();
    return true;
  }
  pair.code = code;
  if (!ReadDxfLine(line)) return false;
  pair.SetValue(line);
  return true;
}

bool DxfImporter::ProcessGroupPair() {
  const DxfGroupPair& pair = read_->pair;
  if (pair.valueClass == DxfValueClass::Unrecognised) return true;
  // Header variables may hold anything (the extents of an empty drawing
  // are 1e20); a value an entity would build geometry from leaves the
  // entity out, never in with the value changed.
  if (pair.outOfRange) {
    if (IsDxfEntityNumberCode(pair.code)) RefuseOpenEntity();
    return true;
  }
  return read_->inBlocks ? ProcessBlockPair() : ProcessDirectPair();
}

void DxfImporter::RefuseOpenEntity() {
  if (read_->inBlocks) {
    RefuseBlockEntity();
    return;
  }
  DxfDirectEntity& e = read_->entity;
  if (e.kind == DxfKind::None || e.kind == DxfKind::Other) return;
  e.record->Refuse();
  // A polyline without one of its vertices would take another path.
  if (e.kind == DxfKind::Vertex && read_->polyline.open) read_->polyline.refused = true;
}

std::string DxfImporter::DescribeLeftOut() const {
  std::string text;
  const DxfLeftOut& leftOut = read_->build.LeftOut();
  if (!leftOut.Empty()) text = FormatC(kDxfLeftOutFormat, leftOut.Describe().c_str());
  if (leftOut.LeftOutOffPlane()) text += std::string("\n") + kDxfFlattenText;
  if (const std::string laidFlat = leftOut.DescribeLaidFlat(); !laidFlat.empty()) {
    if (!text.empty()) text += "\n";
    text += FormatC(kDxfLaidFlatFormat, laidFlat.c_str());
  }
  if (const char* units = DxfUnitsName(read_->insunits)) {
    if (!text.empty()) text += "\n";
    text += FormatC(kDxfUnitsFormat, units, FormatC("%.10g", DxfMillimetresPerUnit(read_->insunits)).c_str());
  } else if (read_->insunits != kDxfMillimetres && read_->measurement == 0) {
    if (!text.empty()) text += "\n";
    const std::string given = read_->insunitsGiven ? FormatC("gives $INSUNITS %d, no unit", read_->insunits)
                                                   : std::string("names no $INSUNITS");
    text += FormatC(kDxfImperialUnitlessFormat, given.c_str());
  }
  if (!read_->cutLines.Empty()) {
    if (!text.empty()) text += "\n";
    const std::string longer = FormatC("longer than %d characters", kDxfLineLength);
    text += FormatC(kDxfCutLinesFormat, read_->cutLines.Describe(longer.c_str(), longer.c_str()).c_str());
  }
  return text;
}

bool DxfImporter::PassUnsupportedEntity(const std::string& value) {
  if (read_->ignoreUnsupported) return true;
  if (value != "3DSOLID" && value != "BODY" && value != "REGION") return true;
  const int answer = ui_ != nullptr ? ui_->AskUnsupportedEntity(owner_, value) : kDxfIgnoreEntity;
  if (answer == kDxfIgnoreEntity) return true;
  if (answer == kDxfIgnoreAllEntities) {
    read_->ignoreUnsupported = true;
    return true;
  }
  read_->abort = true;
  return false;
}

void DxfImporter::ReportBlockMessages() {
  const DxfBuild& build = read_->build;
  if (!build.SelfInsertedBlock().empty() && !read_->selfInsertReported) {
    read_->selfInsertReported = true;
    Ask(FormatC(kDxfSelfInsertFormat, build.SelfInsertedBlock().c_str()), kDxfImportCaption,
        MB_OK | MB_ICONEXCLAMATION);
  }
  if (!build.TooDeepBlock().empty() && !read_->tooDeepReported) {
    read_->tooDeepReported = true;
    Ask(FormatC(kDxfNestedTooDeepFormat, build.TooDeepBlock().c_str()), kDxfImportCaption,
        MB_OK | MB_ICONEXCLAMATION);
  }
}

void DxfImporter::UndoImport() {
  // The open entity may hold an element of the design; it goes first.
  read_->entity = DxfDirectEntity{};
  read_->polyline = DxfDirectPolyline{};
  // The import makes loose geometry and texts only, appended at the tail,
  // none used by another record.
  ReleaseElementsAfter(*design_, read_->lastBefore);
  design_->modified = read_->modifiedBefore;
}

}  // namespace korv
