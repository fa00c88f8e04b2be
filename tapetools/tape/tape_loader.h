#pragma once
// Loading a tape for the viewer: the dialect is decided from the first
// significant lines and that dialect's parser turns the whole tape into
// entities appended to the window's list.
#include <cstdint>
#include <functional>
#include <string>

#include "tapetools/tape/tape_entities.h"
#include "tapetools/tape/text_lines.h"
#include "tapetools/tape/view_port.h"

namespace korv {

inline constexpr const char* kDialectEssi = "ESSI";
inline constexpr const char* kDialectBystronic = "Bystronic Word Address";
inline constexpr const char* kDialectFarley = "Farley Word Address";
inline constexpr const char* kDialectNum = "NUM / DigiSaf Word Address";
inline constexpr const char* kDialectUnknown = "Unknown Format!";

// Shows a message to the user (a message box with an OK button in the viewer).
using TapeMessageHook = std::function<void(const std::string& text)>;

// State of one load, shared by the loader and the dialect parsers.
struct TapeLoad {
  TextLineReader tape;
  TapeEntityList* entities = nullptr;
  std::string dialect = kDialectUnknown;
  TapeMessageHook showMessage;
};

// Loads the tape at `path` into `entities` and returns the dialect's name,
// "Unknown Format!" when no line decides it or the tape cannot be read. The
// window's display `switches` are turned on, whatever the outcome.
std::string LoadTapeFile(const std::string& path, TapeEntityList& entities, TapeDisplaySwitches& switches,
                         TapeMessageHook showMessage = {});
// The same for a tape already in memory.
std::string LoadTapeText(std::string bytes, TapeEntityList& entities, TapeDisplaySwitches& switches,
                         TapeMessageHook showMessage = {});

// The next line that does not begin with "*"; false at the end of the tape.
bool ReadTapeLine(TapeLoad& load, std::string& line);
// Decides the dialect from the current position on and runs its parser from
// that position.
void DetectTapeDialect(TapeLoad& load);

// Drawing attributes of a line or arc from the tool state of its move.
// kerf: 0 none given, 1 left, 2 off, 3 right.
void AddTapeEntity(CAttribute& attribute, std::int32_t kerf, bool rapid, bool cut, bool toolOn,
                   bool alternate, bool mark);

// The dialect parsers; each reads the tape from its current position to the end.
void ParseEssiTape(TapeLoad& load);
void ParseBystronicWordAddress(TapeLoad& load);
void ParseFarleyWordAddress(TapeLoad& load);
void ParseNumWordAddress(TapeLoad& load);

}  // namespace korv
