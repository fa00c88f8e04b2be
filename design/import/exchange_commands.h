#pragma once
// The design program's exchange commands and the file messages it shows
// everywhere. The shell wires them to its commands:
//   File/Import (1600)   ImportFile(window, design, 0), then Zoom All when it returns 1;
//   Run macro (900)      ImportFile(window, design, 1);
//   File/Export (1650)   ExportDesign(window, design).
// The exchange folders are the user settings' CurrentDxfDir and
// CurrentMacroDir: read at start-up and written back at exit with the rest
// of the configuration.
#include "common/frame/window/out_of_memory.h"
#include "common/model/design_database.h"
#include "design/exchange/file_exception.h"
#include "design/exchange/text_file.h"
#include "platform/win/win_types.h"

namespace korv {

// Kinds of exchange dialog.
inline constexpr int kExchangeGeometry = 0;
inline constexpr int kExchangeMacro = 1;

inline constexpr char kImportTitle[] = "Import";
inline constexpr char kExportTitle[] = "Export";
inline constexpr char kCannotOpenFileText[] = "Cannot open file\n%s";
// After File/Import of a file that gave the design no element.
inline constexpr char kNothingImportedText[] = "No elements were imported from file\n%s";
// The operation of the out-of-memory box of an import that ran out.
inline constexpr char kImportOutOfMemoryText[] = "to import the file";
inline constexpr unsigned kMacroFilterString = 30380;

// Lets the user choose a file and opens it: kOpenRead an existing file,
// kOpenCreate a file to write. 1 when a file is open, 0 on Cancel, on
// Abort in the "Cannot open file" box and for any other mode.
int OpenExchangeFile(TextFile& file, int openMode, int kind);

// Reads a chosen file into the design with the importer its kind calls for
// (a macro file with macroFlag set). 0 when no file was opened, else 1;
// the design then offers the file's name in Save As. A file imported
// whole that gave the design no element is named in a message. An import
// that runs out of memory leaves the design as it was, says so and
// returns 0.
int ImportFile(HWND owner, DesignDatabase& design, int macroFlag);

// Writes the design as a DXF file. 1 when the file was written whole; a
// cancelled or failed export leaves no file behind and returns 0.
int ExportDesign(HWND owner, DesignDatabase& design);

// The message of a file failure; nothing for causes without one.
void ReportFileException(const FileException& exception);

}  // namespace korv
