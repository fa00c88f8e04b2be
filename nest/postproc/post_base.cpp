// Construction, the nest, the options dialog's preparation of a run, the
// program id rules and the cleanup of a post-processor.
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "nest/model/nest_model.h"
#include "nest/postproc/line_mark_font.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/tape_device.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int StartCornerOf(int start) { return start == kChoiceLeft ? kStartLeft : kStartRight; }

// The process values of the nest's material at its thickness.
ProcessParameters NestProcess(const Element* nest) {
  ProcessParameters record;
  const std::string process = GetMaterialProcess(nest->drive, nest->directory, nest->nest.materialNumber);
  ReadProcessRecord(process, nest->nest.size[2], record);
  return record;
}

bool HasGroupInstance(const Element* nest) {
  for (const Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind && e->nestElem.definition != nullptr &&
        e->nestElem.definition->kind == kGroupKind) {
      return true;
    }
  }
  return false;
}

const Element* FindStartMarker(const Element* nest) {
  for (const Element* e = nest->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kStartKind) return e;
  }
  return nullptr;
}

}  // namespace

std::optional<Point> StartOrigin(const Element* nest, int corner) {
  switch (corner) {
    case kStartLeft:
      return Point{0, 0};
    case kStartRight:
      return Point{0, nest->nest.size[1]};
    case kStartUser: {
      const Element* marker = FindStartMarker(nest);
      return marker != nullptr ? marker->marker.position : nest->nest.datum;
    }
    default:
      return std::nullopt;
  }
}

NestPostProcessor::NestPostProcessor(NestPostUi* ui) : ui_(ui != nullptr ? ui : &defaultUi_) {
  const UserSettings& user = ProgramConfiguration().user;
  output.device = user.PostProcess.ToPsion ? 1 : 0;
  output.printer = user.PostProcess.ToPrinter ? 1 : 0;
  output.analysis = user.PostProcess.Analysis ? 1 : 0;
  output.exportAnalysis = user.PostProcess.ExportAnalysis ? 1 : 0;
  output.verify = user.PostProcess.Verify ? 1 : 0;
  startCorner = StartCornerOf(user.PostProcess.Start);
}

NestPostProcessor::~NestPostProcessor() { Cleanup(); }

int NestPostProcessor::Ask(const std::string& text, const std::string& caption, UINT type) {
  return ui_->ShowMessageBox(text, caption, type);
}

void NestPostProcessor::Status(const std::string& text) { ui_->ShowStatusText(text); }

void NestPostProcessor::AbandonRun(const std::string& text, const std::string& caption) {
  Ask(text, caption, MB_OK | MB_ICONSTOP);
  throw PostProcessAbort{};
}

int NestPostProcessor::TapeTruncated(double value) {
  if (const std::optional<int> whole = TruncatedIfFits<std::int32_t>(value)) return *whole;
  AbandonRun(kTapeNumberText, kTapeNumberCaption);
}

int NestPostProcessor::TapeRounded(double value) {
  if (const std::optional<int> whole = RoundedIfFits<std::int32_t>(value)) return *whole;
  AbandonRun(kTapeNumberText, kTapeNumberCaption);
}

void NestPostProcessor::SetNest(Element* header) {
  nest_ = header;
  firstCuttable_ = FirstCuttableEntity(header);
  // A start marker before everything else only places the start: the first
  // entity is what follows it, moves aside.
  if (firstCuttable_ != nullptr && firstCuttable_->kind == kStartKind) {
    Element* e = firstCuttable_->next;
    while (e != nullptr && e->kind == kIcmKind) e = e->next;
    firstCuttable_ = e;
  }
  lastCuttable_ = LastCuttableEntity(header);
  const ProcessParameters process = NestProcess(header);
  pierceTime = process.pierceTime;
  thickness = header->nest.size[2];
  plasmaProcess = 0;
  if (plasmaByMaterial) {
    auto description =
        FormatMaterialDescription(header->drive, header->directory, header->nest.materialNumber, 1);
    if (description && EqualsNoCase(*description, "Plasma")) plasmaProcess = 1;
  }
  nestName = header->name.substr(0, header->name.find('.'));
}

int NestPostProcessor::RunOptionsDialog() {
  Element* header = nest_;
  NestData& n = header->nest;
  UserSettings& user = ProgramConfiguration().user;

  nestName = header->name.substr(0, header->name.find('.'));
  options.nestHasGroups = HasGroupInstance(header) ? 1 : 0;
  options.looping = n.looping != 0 ? 1 : 0;
  options.nestHasLineMarking = NestHasLineMarking(n.first);
  options.markPlateFirst = n.markPlateFirst != 0 ? 1 : 0;
  options.tracePlateOutline = n.tracePlateOutline != 0 ? 1 : 0;
  options.prePiercingEnabled = user.Nest.PrePiercingEnabled ? 1 : 0;
  options.prePiercePlate = n.prePiercePlate != 0 && options.prePiercingEnabled != 0 ? 1 : 0;
  options.nestHasPunching = NestHasPunching(n.first);
  options.punchAllFeatures = n.punchAllFeatures != 0 ? 1 : 0;
  options.punchPlateFirst = n.punchPlateFirst != 0 ? 1 : 0;

  const ProcessParameters process = NestProcess(header);
  options.freezeHeightWhileMarking = process.lineMarkRate >= process.rapidRate ? 1 : 0;
  tool.lineOffset = 0;

  // The dialog's duplicate check and the entry must read one file.
  JobQueueFilePath();

  const int savedStart = user.PostProcess.Start;
  if (ui_->RunOptions(*this) == 0) return 0;

  bool changed = false;
  auto writeBack = [&changed](std::uint32_t& field, int value) {
    if (field != static_cast<std::uint32_t>(value)) {
      field = static_cast<std::uint32_t>(value);
      changed = true;
    }
  };
  if (n.looping != options.looping) {
    n.looping = options.looping;
    changed = true;
  }
  if (options.nestHasLineMarking != 0) writeBack(n.markPlateFirst, options.markPlateFirst);
  writeBack(n.tracePlateOutline, options.tracePlateOutline);
  writeBack(n.prePiercePlate, options.prePiercePlate);
  writeBack(n.punchAllFeatures, options.punchAllFeatures);
  writeBack(n.punchPlateFirst, options.punchPlateFirst);
  if (changed) ui_->MarkDocumentModified();

  output.device = user.PostProcess.ToPsion ? 1 : 0;
  output.printer = user.PostProcess.ToPrinter ? 1 : 0;
  output.analysis = user.PostProcess.Analysis ? 1 : 0;
  output.exportAnalysis = user.PostProcess.ExportAnalysis ? 1 : 0;
  output.verify = user.PostProcess.Verify ? 1 : 0;
  const int chosenStart = user.PostProcess.Start;
  startCorner = chosenStart == kStartUser ? kStartUser : chosenStart;
  // The user start is this run's choice; the setting keeps its corner.
  if (chosenStart == kStartUser) user.PostProcess.Start = savedStart;

  ui_->PrepareOutput(*this);

  const std::optional<Point> start = StartOrigin(header, startCorner);
  if (!start) {
    ui_->ShowStringMessage(kUnknownStartPositionString);
    throw PostProcessAbort{};
  }
  origin = *start;
  current = origin;
  lastLineTo = origin;
  lastMoveEnd = origin;
  outsideWindow = settings.plateClampIncX > 0 && IsInClampWindow(origin.x) == 0 ? 1 : 0;
  leaveDeferred_ = false;
  return 1;
}

int NestPostProcessor::IsValidProgID(const char* text) const {
  if (text == nullptr) return 0;
  const std::string_view id(text);
  if (id.empty() || id.size() > static_cast<std::size_t>(settings.progIDLen)) return 0;
  for (char c : id) {
    const bool ok = settings.progIDNumeric != 0 ? IsDigit(c) : IsDigit(c) || IsLetter(c) || c == '-';
    if (!ok) return 0;
  }
  return 1;
}

std::string NestPostProcessor::PadProgID(std::string_view text) const {
  if (settings.progIDPad == 0) return std::string(text);
  std::string padded(20, settings.progIDNumeric != 0 ? '0' : ' ');
  padded += text;
  const std::size_t keep = std::min(padded.size(), static_cast<std::size_t>(settings.progIDLen));
  return padded.substr(padded.size() - keep);
}

int NestPostProcessor::StoreProgID(std::string_view text) {
  if (nest_ == nullptr) return 1;
  if (text != NestProgramId(nest_)) {
    SetNestProgramId(nest_, text);
    SetNestProgramId(nest_, PadProgID(std::string(NestProgramId(nest_))));
    ui_->MarkDocumentModified();
  }
  return 1;
}

std::string NestPostProcessor::GiveBackReservedProgID() {
  if (!reservedProgId.reserved || tapeWritten_) return {};
  const std::string id = nest_ != nullptr ? std::string(NestProgramId(nest_)) : std::string();
  ReleaseProgID(reservedProgId);
  if (reservedProgId.reserved) return {};
  if (nest_ != nullptr) {
    SetNestProgramId(nest_, "");
    ui_->MarkDocumentModified();
  }
  return id;
}

std::string NestPostProcessor::FormatBlockNumber() { return FormatC("N%d", tool.blockNumber++); }

void NestPostProcessor::Cleanup() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  if (device_) {
    if (ProgramConfiguration().site.CurrentDevice == 1) {
      // The trailer of a run that is ending anyway: a failing punch changes
      // nothing now.
      const int count = ProgramConfiguration().site.GntTrailerLen * 10;
      if (count > 0) device_->Write(std::string(static_cast<std::size_t>(count), '\0'), true, nullptr);
    }
    CloseDevice();
  }
  RestoreDeviceSettings();
  if (tapeOpen_) DiscardTape();
  font_.reset();
  ui_->ReleaseOutput(*this);
}

}  // namespace korv
