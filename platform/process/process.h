#pragma once
// Starting other programs: the tape viewer, the output filter, the text
// editor for the log. A program is always started with an argument list
// and never through a shell, so no blank, quote or ';' in a file name can
// change what runs.
//
// Programs named by the configuration ("c:\Vendrake\Jorrel.exe",
// "filter.exe") are all delivered into the install folder beside the
// running program, so FindProgram looks a configured name up there by its
// file name: folders and drive of the configured path are dropped, the
// name lower-cased and ".exe" removed ("c:\Vendrake\Jorrel.exe" is
// <install folder>/jorrel). Only an absolute host path ("/usr/bin/vim") is
// taken as it stands, for a site that deliberately names a host program.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

class EventLoop;

// A started program not yet waited for.
struct ChildProcess {
  int pid = -1;  // the process id
  bool running() const { return pid > 0; }
};

enum class WaitStatus {
  kExited,     // exitCode holds the program's exit code
  kSignalled,  // ended by a signal (signal holds it)
  kTimedOut,   // still running when the time ran out (or killed then, see below)
  kFailed,     // not a running child of ours
};

struct WaitResult {
  WaitStatus status = WaitStatus::kFailed;
  int exitCode = -1;
  int signal = 0;
  bool killed = false;  // timed out and killed on request
};

// How a started program shows its first window. A program asked for
// kMaximizedFocus finds kStartWindowVariable set to "maximized" in its
// environment; the forms runtime then shows its first top-level form
// maximized and active, as a window started that way on Windows does.
enum class StartWindow { kAsItChooses, kMaximizedFocus };
inline constexpr const char* kStartWindowVariable = "KORVALINE_START_WINDOW";

// Starts `program` (an absolute path) with `arguments` (without the program
// itself). nullopt with *error when it cannot be started, e.g. missing or
// not executable.
std::optional<ChildProcess> StartProgram(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments, std::string* error = nullptr,
                                         StartWindow window = StartWindow::kAsItChooses);

// Waits up to `timeoutMs` (-1: without limit) for the program to end. On a
// time-out the program is killed when `killOnTimeout` is set, else left
// running and the child can be waited for again.
WaitResult WaitForProgram(ChildProcess& child, int timeoutMs, bool killOnTimeout);

// Gives up interest in a program that is not waited for (the tape viewer,
// the editor): it is reaped as soon as it ends, so none is left defunct
// while this program runs on.
void DetachProgram(ChildProcess& child);

// The install folder path of a configured program name (see above);
// nullopt with *error when it is not there or is no program.
std::optional<std::filesystem::path> FindProgram(std::string_view configuredName, std::string* error = nullptr);

// Splits a configured command line into words: blanks separate, double
// quotes group (and are removed); backslashes are plain characters, as in
// the Windows paths the settings hold.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Opens a file in the desktop's viewer for its kind (xdg-open), or a text
// file in the user's editor ($VISUAL, else $EDITOR, else the desktop's
// choice). Not waited for. False with *error when nothing could be started.
bool OpenInViewer(const std::filesystem::path& file, std::string* error = nullptr);
bool OpenInTextEditor(const std::filesystem::path& file, std::string* error = nullptr);
// As OpenInTextEditor, for a program with an event loop, which also learns
// of a failure that shows only later: the opener ending with an error
// within a few seconds, as the desktop's does when nothing on the desktop
// shows the file. `onFailure` runs with what went wrong, on `loop` (at once
// when nothing could be started).
void OpenInTextEditor(const std::filesystem::path& file, EventLoop& loop,
                      std::function<void(const std::string& why)> onFailure);

}  // namespace korv
