#include "design/import/exchange_commands.h"

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "common/frame/window/frame_state.h"
#include "common/frame/window/progress.h"
#include "common/settings/settings.h"
#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "design/exchange/detect_file_type.h"
#include "design/import/dxf_import_dialogs.h"
#include "design/exchange/dxf_importer.h"
#include "design/exchange/exchange_state.h"
#include "design/exchange/import_name.h"
#include "design/import/make_importer.h"
#include "platform/fs/win_path.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/room_for_windows.h"
#include "platform/win/window.h"

namespace korv {

namespace {

namespace fs = std::filesystem;

// The design program's progress window behind an import or export.
class ProgressWindowReporter : public ImportProgress {
 public:
  explicit ProgressWindowReporter(HWND owner) : owner_(owner) {}
  ~ProgressWindowReporter() override { Close(); }
  void Open(HWND owner, const char* text) override {
    OpenProgressWindow(&window_, owner != nullptr ? owner : owner_, text, nullptr);
    open_ = true;
  }
  void Update(int percent) override {
    if (open_) UpdateProgress(&window_, percent);
  }
  bool Cancelled() const override { return window_.cancelled != 0; }
  void Close() override {
    if (open_) CloseProgressWindow(&window_);
    open_ = false;
  }

 private:
  HWND owner_;
  ProgressWindow window_;
  bool open_ = false;
};

// The progress window of an import, which grows the design as it reads:
// the import stops as if memory ran out where the address space left would
// no longer hold the windows' own drawing, the box that says so included.
// Asked once for each step the progress shows.
class ImportProgressWindow : public ProgressWindowReporter {
 public:
  using ProgressWindowReporter::ProgressWindowReporter;
  void Update(int percent) override {
    if (percent != checkedAt_) {
      KeepRoomForWindows();
      checkedAt_ = percent;
    }
    ProgressWindowReporter::Update(percent);
  }

 private:
  int checkedAt_ = -1;
};

const std::string& ProgramTitle() { return Interaction().programTitle; }

// A message text with the path in place of its %s.
std::string TextWithPath(const char* format, const std::string& path) {
  std::string text = format;
  text.replace(text.find("%s"), 2, path);
  return text;
}

// The filter in the system's form: the text's last character is its
// separator and becomes a terminating zero wherever it stands.
std::vector<char> SystemFilter(const std::string& filter) {
  std::vector<char> out(filter.begin(), filter.end());
  if (!out.empty()) {
    const char separator = out.back();
    for (char& c : out) {
      if (c == separator) c = 0;
    }
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::string& FolderSetting(int kind) {
  UserSettings& user = ProgramConfiguration().user;
  return kind == kExchangeMacro ? user.CurrentMacroDir : user.CurrentDxfDir;
}

// Removes what a cancelled or failed export wrote: the file it created, or
// the file it emptied. Devices are left alone.
void DiscardExport(TextFile& file) {
  const fs::path host = file.hostPath;
  CloseTextFile(file);
  std::error_code ec;
  if (!host.empty() && fs::is_regular_file(fs::symlink_status(host, ec))) fs::remove(host, ec);
}

}  // namespace

int OpenExchangeFile(TextFile& file, int openMode, int kind) {
  ExchangeState& state = ExchangeFiles();
  file.path = state.lastImportedPath;
  if (openMode != kOpenRead && openMode != kOpenCreate) return 0;

  std::string macroFilter;
  if (kind == kExchangeMacro) macroFilter = GetResString(kMacroFilterString);
  const std::vector<char> filter =
      SystemFilter(ExchangeFilter(kind == kExchangeMacro, DstvAvailable(), DxfAvailable(), macroFilter));
  const std::string folder = FolderSetting(kind);

  char chosen[kTextFilePathLength] = {};
  char title[kTextFilePathLength] = {};
  OPENFILENAME ofn;
  ofn.hwndOwner = GetFocus();
  ofn.lpstrFilter = filter.data();
  const unsigned dxfIndex = DxfFilterIndex(DstvAvailable(), DxfAvailable());
  const bool exporting = openMode == kOpenCreate && kind == kExchangeGeometry && dxfIndex != 0;
  ofn.nFilterIndex = exporting ? dxfIndex : state.filterIndex;
  ofn.lpstrFile = chosen;
  ofn.nMaxFile = sizeof chosen;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  if (kind == kExchangeMacro) ofn.lpstrDefExt = "GTL";

  bool ok = false;
  if (openMode == kOpenRead) {
    ofn.lpstrTitle = kImportTitle;
    // Importing only reads the drawing: the user may pick one wherever it
    // lies, and it comes back by its host path when off the drives.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OUTSIDEDRIVES;
    if (!state.lastImportedPath.empty()) {
      const std::size_t slash = state.lastImportedPath.find_last_of("\\/");
      const std::string name =
          slash == std::string::npos ? state.lastImportedPath : state.lastImportedPath.substr(slash + 1);
      name.copy(chosen, sizeof chosen - 1);
    }
    ok = GetOpenFileName(&ofn);
    if (ok) {
      state.lastImportedPath = chosen;
      file.path = chosen;
    }
  } else {
    ofn.lpstrTitle = kExportTitle;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "DXF";
    ok = GetSaveFileName(&ofn);
  }
  if (!exporting) state.filterIndex = ofn.nFilterIndex;
  if (!ok) {
    file.fileSize = 0;
    file.position = 0;
    return 0;
  }
  // The folder of the chosen file is where the dialog opens next time,
  // when it is a folder of the drives.
  const bool onDrives = HasDriveLetter(chosen);
  if (onDrives) FolderSetting(kind) = FolderOfPath(chosen);

  for (;;) {
    const FileCause cause =
        onDrives ? OpenTextFile(file, chosen, openMode) : OpenTextFileHost(file, fs::path(chosen), openMode);
    if (cause == FileCause::None) break;
    const int answer = MessageBox(nullptr, TextWithPath(kCannotOpenFileText, chosen).c_str(), ProgramTitle().c_str(),
                                  MB_ABORTRETRYIGNORE | MB_ICONHAND);
    if (answer == IDABORT) {
      file.fileSize = 0;
      file.position = 0;
      return 0;
    }
  }
  return 1;
}

namespace {

// A file read only in part is told as every file failure is, never taken
// for the whole drawing.
void ReportUnreadFile(const TextFile& file) {
  ReportFileException(FileException{FileCauseOf(std::error_code(file.readError, std::generic_category())), file.path});
}

}  // namespace

int ImportFile(HWND owner, DesignDatabase& design, int macroFlag) {
  TextFile file;
  if (OpenExchangeFile(file, kOpenRead, macroFlag != 0 ? kExchangeMacro : kExchangeGeometry) == 0) {
    CloseTextFile(file);
    return 0;
  }
  const ImporterKind kind = macroFlag != 0 ? kImportMacro : DetectFileType(file);
  if (file.readError != 0) {
    CloseTextFile(file);
    ReportUnreadFile(file);
    return 1;
  }
  // A file no importer can read is refused by name before anything is made.
  if (const std::string refusal = ImportRefusal(file, kind); !refusal.empty()) {
    MessageBox(nullptr, refusal.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONHAND);
    CloseTextFile(file);
    return 1;
  }
  ImportProgressWindow progress(owner);
  const ImportModules modules{DxfAvailable(), DstvAvailable(), DrillExtensionsAvailable()};
  std::unique_ptr<Importer> importer = MakeImporter(kind, &file, &progress, modules);
  if (importer == nullptr) {
    CloseTextFile(file);
    return 1;
  }
  DxfImportDialogs dxfDialogs;
  auto* dxf = dynamic_cast<DxfImporter*>(importer.get());
  if (dxf != nullptr) dxf->SetUi(&dxfDialogs);
  const Element* lastBefore = design.last;
  const auto modifiedBefore = design.modified;
  int imported = 0;
  try {
    imported = importer->Import(owner, design);
    // What it made must leave the windows their room as well.
    KeepRoomForWindows();
  } catch (const std::bad_alloc&) {
    // The design goes back to what it held before the import; the
    // importer first lets go of what it was building.
    importer.reset();
    ReleaseElementsAfter(design, lastBefore);
    design.modified = modifiedBefore;
    progress.Close();
    CloseTextFile(file);
    ReportOutOfMemory(kImportOutOfMemoryText);
    return 0;
  }
  // A file refused as too big leaves the design as it was, its name too,
  // and has said so.
  const bool refused = dxf != nullptr && dxf->Refused();
  if (!refused && file.readError == 0) design.proposedName = ImportNameOf(file.path);
  CloseTextFile(file);
  if (file.readError != 0) {
    ReportUnreadFile(file);
    return 1;
  }
  if (imported != 0 && !refused && macroFlag == 0 && design.last == lastBefore) {
    MessageBox(owner, TextWithPath(kNothingImportedText, file.path).c_str(), ProgramTitle().c_str(),
               MB_OK | MB_ICONEXCLAMATION);
  }
  return 1;
}

int ExportDesign(HWND owner, DesignDatabase& design) {
  TextFile file;
  if (OpenExchangeFile(file, kOpenCreate, kExchangeGeometry) == 0) {
    CloseTextFile(file);
    return 0;
  }
  ProgressWindowReporter progress(owner);
  DxfImporter writer(&file, &progress);
  int written = 0;
  try {
    written = writer.ExportDxf(design);
  } catch (const FileException& failure) {
    progress.Close();
    DiscardExport(file);
    ReportFileException(failure);
    return 0;
  }
  if (written == 0) {
    DiscardExport(file);
    return 0;
  }
  CloseTextFile(file);
  return 1;
}

void ReportFileException(const FileException& exception) {
  const unsigned id = FileCauseStringId(exception.cause);
  if (id == 0) return;
  const std::string text = GetResString(id);
  MessageBox(nullptr, text.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONHAND | MB_TASKMODAL);
}

}  // namespace korv
