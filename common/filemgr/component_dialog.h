#pragma once
// The component and group file manager "COMPONEN" of both CAD programs,
// run in one of five modes to name a new component or group, pick a
// component of the design, or choose a component or group file to add to a
// nest; the rename dialog "COMPRENAME"; and the design program's "New
// Component" command with the naming of an unnamed design before it.
#include <cstdint>
#include <string>

#include "common/program/program_state.h"
#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;
struct Element;
class DrawSink;

// What the dialog leaves for its callers; one program-wide record.
struct ComponentChoice {
  std::string name;            // on success the file name with its extension
  std::string description;     // up to 77 characters
  std::int32_t plateType = 0;  // material number, 0 when none
  std::string lastAddedName;   // the name last accepted in an add mode
  std::string selectionText;   // the component or group list's line: name, a tab, directory
};
ComponentChoice& ProgramComponentChoice();

// Who lists: the nesting program lists files, the design program its
// document's own components or groups.
inline constexpr int kListFiles = 1;
inline constexpr int kListDocument = 2;

// Modes of the dialog.
inline constexpr int kModeSelectComponent = 1;
inline constexpr int kModeNewComponent = 2;
inline constexpr int kModeAddComponent = 3;
inline constexpr int kModeNewGroup = 18;
inline constexpr int kModeAddGroup = 19;

// Controls of COMPONEN.
inline constexpr int kCompNameField = 140;
inline constexpr int kCompFolderList = 144;
inline constexpr int kCompFolderLabel = 151;
inline constexpr int kCompFileList = 153;
inline constexpr int kCompPatternLabel = 161;
inline constexpr int kCompAllFiles = 162;
inline constexpr int kCompRefresh = 163;
inline constexpr int kCompShow = 4;
inline constexpr int kCompMoveFile = 5;
inline constexpr int kCompRename = 6;
inline constexpr int kCompModify = 7;
inline constexpr int kCompConfirm = 8;
inline constexpr int kCompCancelEdit = 9;
inline constexpr int kCompDescriptionLabel = 1037;
inline constexpr int kCompDescriptionField = 1026;
inline constexpr int kCompPlateLabel = 134;
inline constexpr int kCompPlateList = 188;
inline constexpr int kCompPreviewFrame = 1041;  // the frame round the preview window

// Status error shown when mode 1 names no component of the design.
inline constexpr int kNoSuchComponentError = 50160;

// Texts of the dialog.
inline constexpr const char kComponentDefinedText[] =
    "%s is already defined!\nDissolve the component if you want\nto redefine it.";
inline constexpr const char kGroupDefinedText[] = "%s is already defined!\nDissolve the Group if you want\nto redefine it.";
inline constexpr const char kCannotFindText[] = "Cannot find '%s'";
inline constexpr const char kSameFolderText[] = "Can't move file to same directory";
inline constexpr const char kSureToMoveText[] = "Sure you want to move this file";
inline constexpr const char kCantMoveText[] = "Can't move selected file";
inline constexpr const char kRenameFailedText[] = "Error occured during file rename";
inline constexpr const char kRenameFileCaption[] = "Rename File";
inline constexpr const char kRenameComponentCaption[] = "Rename Component";
inline constexpr const char kPreviewName[] = "*Preview*";

// What the dialog needs from the frame and the programs: the preview
// window, the component and group list dialogs, reading a component file,
// zooming, the status line and the pen of selection changes. Both CAD
// programs fill the slots without a body with their windows
// (WindowFileManagerServices). `ReadComponentFile` reads nothing for the
// design program, which previews no file.
class FileManagerServices {
 public:
  // Services that go while still installed are uninstalled: the dialogs
  // then fall back to the stand-in instead of reaching freed services.
  virtual ~FileManagerServices();
  // The preview window inside the dialog; none: no preview.
  virtual HWND CreatePreviewWindow(HWND dialog, int x, int y, int width, int height) = 0;
  // Shows `item` (none: an empty preview); the item shown before is deleted
  // from the document.
  virtual void RedrawPreview(HWND preview, DesignDatabase& design, Element* item) = 0;
  // The component (or group) list dialog; 1 when a line was chosen, which
  // is then ComponentChoice's selection text.
  virtual int RunListDialog(HWND owner, DesignDatabase& design, bool groups) = 0;
  virtual void ZoomToComponent(DesignDatabase& design, Element* component) = 0;
  virtual void ShowStatusText(const std::string& text) = 0;
  // The drawing of selection changes (none: nothing drawn).
  virtual DrawSink* Drawing() = 0;
  // Reads a component's file into it; 1 on success.
  virtual int ReadComponentFile(DesignDatabase& design, Element* component);

 protected:
  // Keeps `item` as the one shown and deletes the one it replaces from the
  // document (with its definition when no placed item of the nest uses
  // that): the bookkeeping of a preview that draws nothing.
  void KeepPreviewItem(DesignDatabase& design, Element* item);

 private:
  Element* previewItem_ = nullptr;
};

// The services of a dialog run without a program around it (the dialog's
// own tests): no preview window, no list, nothing shown; the previewed item
// is still kept and deleted as a real preview does.
class HeadlessFileManagerServices : public FileManagerServices {
 public:
  HWND CreatePreviewWindow(HWND dialog, int x, int y, int width, int height) override;
  void RedrawPreview(HWND preview, DesignDatabase& design, Element* item) override;
  int RunListDialog(HWND owner, DesignDatabase& design, bool groups) override;
  void ZoomToComponent(DesignDatabase& design, Element* component) override;
  void ShowStatusText(const std::string& text) override;
  DrawSink* Drawing() override;
};

FileManagerServices& FileManager();
// Installs the program's services (none: the defaults) and returns the ones
// they replace.
FileManagerServices* SetFileManagerServices(FileManagerServices* services);

int RunComponentDialog(DesignDatabase& design, int source, int mode);
LRESULT ComponentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RenameComponentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The placed item shown in the preview for a listed file, or none.
Element* PreviewListedFile(HWND preview, DesignDatabase& design, const std::string& drive, const std::string& folder,
                           std::string name, bool group);

// Design program command 8050: the new component, or none.
Element* NewComponentCommand(HWND mainWindow, DesignDatabase& design);
// Names a design that has none through the Save As dialog: 1 when named.
int NameDesign(HWND mainWindow, DesignDatabase& design);

}  // namespace korv
