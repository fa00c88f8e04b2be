// What the component file and the design geometry file need around them: the
// data-tree paths they are built on (with the names that come from files
// checked before they become part of a path), the status line, the message
// box answers, and the services of other areas that a load calls.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/model/design_database.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/shared_open.h"
#include "platform/win/win_types.h"

namespace korv {

// The view window stored in a design file: world x and y minimum and maximum.
struct ViewWindow {
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  double top = 0.0;
};

// What a part file's reader or writer, and the file manager, say of a file
// they cannot open.
inline constexpr const char kCantOpenFileText[] = "Can't open file\n%s";

// Answers of the component-load error dialog of the nesting program.
inline constexpr int kLoadComponentRetry = 4;
inline constexpr int kLoadComponentIgnore = 800;
inline constexpr int kLoadComponentIgnoreAll = 801;
inline constexpr int kLoadComponentCancel = 2;

// How long a component or group file that another program holds (the
// design program writing it) is waited for before the reader asks the user
// what to do. A write holds it for a moment; a file held longer, or
// missing, is asked about.
inline constexpr int kHeldPartFileWaitMs = 2000;

struct PartFileContext {
  std::string rootDir = kDefaultTreeRoot;  // NestRootDir
  std::string programTitle = "Design";
  bool nestingProgram = false;

  // The design's view window: written into a saved design, set by a load.
  ViewWindow view;
  // Called after a load with the stored view window (zoom to it).
  std::function<void(const ViewWindow&)> zoomToWindow;
  // Whether a production directory's material table has the material; a
  // loaded component's plate type becomes 0 when not. Unset: the material
  // table is looked up.
  std::function<bool(const std::string& drive, const std::string& dir, int number)> materialExists;
  // The nesting program's "LOADCOMPERR" dialog: shows the text and answers
  // one of the kLoadComponent codes. Unset: Cancel.
  std::function<int(const std::string& text)> loadComponentError;
  // Set once Ignore All was answered; from then on unreadable components
  // fail without a question for the rest of the program run.
  bool ignoreAllComponentErrors = false;
  // Set when the user answered Cancel: the load that asked is given up.
  bool loadCancelled = false;
  // The wait for a held component or group file, and what is called between
  // its tries (unset: nothing).
  int heldFileWaitMs = kHeldPartFileWaitMs;
  std::function<void()> whileWaiting;
};

// Opens a component or group file to be read. Readers share it with one
// another, so any number of programs read one component at the same time;
// a writer holds it alone, and is waited for as `context` says.
bool OpenPartFileToRead(SharedFile& file, const std::filesystem::path& host, const PartFileContext& context);

// The design file and component file paths of the data tree, built by the
// data-tree path functions on a checked drive and root; none when a part
// could step out of its folder.
std::optional<std::string> DesignFilePath(std::string_view drive, std::string_view root,
                                          std::string_view directory, std::string_view name);
std::optional<std::string> ComponentFilePath(std::string_view drive, std::string_view root,
                                             std::string_view directory, std::string_view name);

// The same paths as written, refused or not: for the messages that name a
// file that could not be opened.
std::string ShownDesignFilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                std::string_view name);
std::string ShownComponentFilePath(std::string_view drive, std::string_view root, std::string_view directory,
                                   std::string_view name);

// The host file of a program path; none when it cannot be resolved.
std::optional<std::filesystem::path> HostFileFor(const std::string& programPath);

// Why a file of the data tree cannot be written, said the programs' way for
// the line a "Can't open" box adds: a drive the drive map does not name, a
// folder that does not exist, or else the system's reason from
// `systemError` (the writer's "what: reason"); empty when none of these
// is known.
std::string CannotWriteReason(const std::string& programPath, std::string_view systemError = {});

// Shows a free text on the status line of the design's program (nothing
// without a status sink).
void ShowStatusText(DesignDatabase& design, const std::string& text);

// printf-style "%s" substitution of the documented texts (no other
// conversion is used by them).
std::string FormatText(std::string_view format, std::string_view a, std::string_view b = {});

}  // namespace korv
