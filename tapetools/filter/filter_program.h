#pragma once
// The filter program: options from the argument list, the input tape read,
// the filter chosen by -T run, and the result put in place under the -O path
// only when it is complete.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace korv {

struct FilterJob;

inline constexpr int kFilterSucceeded = 0;
inline constexpr int kFilterFailed = 1;

// What a window adds to a run: where the information shows, and what runs
// after every line read (false stops the run; nothing is written then).
struct FilterWindowHooks {
  std::function<void(const FilterJob&)> showInfo;
  std::function<bool()> lineRead;
};

// Fills the options from `args` (the program's arguments without its name)
// and runs the whole job. Information and errors go to `log`, the
// information to the window instead when `hooks` gives one. Returns the
// program's exit code.
int ParseFilterCommandLine(const std::vector<std::string>& args, std::ostream& log,
                           const FilterWindowHooks* hooks = nullptr);

// The file an -I or -O value names: a drive path (c:\tapes\big.tap, as
// the programs name their files) through the drive map, any other value a
// host path as given (the DNC server passes host paths). Empty, with
// *error saying why, for a drive path that names no file of a mapped drive.
std::optional<std::filesystem::path> FilterFilePath(const std::string& path, std::string* error);

// Reads the -I tape and checks that there is an -O path; false with *error
// set when either is missing.
bool OpenFilterFiles(FilterJob& job, std::string* error);
// Runs the filter named by -T (any case); false for a type it does not know.
bool RunFilterByType(FilterJob& job);
// Puts the output in place under the -O path: written to a unique temporary
// file beside it and renamed over it, so a reader never sees half a tape.
bool FinishFilterOutput(FilterJob& job, std::string* error);

}  // namespace korv
