// What an RS-274 interpreter needs to read the word-address dialects'
// tapes: each dialect word it does not know is mapped, word for word, to
// its RS-274 form or dropped. Everything that moves the tool (G0 to G3,
// G90, G91, G92, X, Y, I, J, F, N) passes unchanged; a word that is neither
// in the table nor a motion word is left in, so the interpreter refuses it
// and the test says which.
#pragma once

#include <string>
#include <string_view>

namespace korv::testing {

enum class Rs274Action {
  kReplace,           // the word becomes `to`
  kDropWord,          // the word goes, the block stays
  kDropBlock,         // the whole block goes (it sets up the machine, not the path)
  kDropCoordinates,   // the word and the block's X and Y go (an origin, no move)
  kDwell,             // a dwell: its F or X word (seconds) becomes P
};

struct Rs274Word {
  std::string_view word;  // letter and number as the dialects write it; a letter alone stands for every number
  Rs274Action action;
  std::string_view to;
  std::string_view why;
};

inline constexpr Rs274Word kRs274Words[] = {
    {"G71", Rs274Action::kReplace, "G21", "NUM, DigiSaf, Farley: metric units"},
    {"G90", Rs274Action::kReplace, "G90 G90.1", "absolute blocks carry the absolute arc centre in I and J"},
    {"G91", Rs274Action::kReplace, "G91 G91.1", "incremental blocks carry the centre from the arc's start"},
    {"G4", Rs274Action::kDwell, "", "dwell given in F (NUM, DigiSaf) seconds"},
    {"G04", Rs274Action::kDwell, "", "dwell given in X (Farley) seconds"},
    {"G29", Rs274Action::kDropBlock, "", "DigiSaf, Laser: plate size and program number"},
    {"G59", Rs274Action::kDropBlock, "", "Farley: program header"},
    {"G39", Rs274Action::kDropBlock, "", "Farley: height control"},
    {"G50", Rs274Action::kDropCoordinates, "", "Farley: origin at the current point"},
    {"G40", Rs274Action::kDropWord, "", "kerf off: the control offsets the path, its end points are the nest's"},
    {"G41", Rs274Action::kDropWord, "", "kerf left"},
    {"G42", Rs274Action::kDropWord, "", "kerf right"},
    {"G99", Rs274Action::kDropWord, "", "Laser: end of program"},
    {"M", Rs274Action::kDropWord, "", "process, pierce, height and marking codes"},
    {"H", Rs274Action::kDropWord, "", "kerf table and Laser head numbers"},
    {"P", Rs274Action::kDropWord, "", "program numbers"},
};

// Blocks the dialects write that are no words at all: tape marks, the
// readable header, the codes of a text the control marks itself, and the
// named code lines of the NUM family.
inline constexpr std::string_view kRs274DroppedLines[] = {"%", "&", "-", "*", " ", "0", "1", "2", "3", "4",
                                                          "5", "6", "7", "8", "9", "LineON", "LineOFF",
                                                          "LineOffsetON", "LineOffsetOFF", "Reclamp"};

// The tape (CR LF lines) as an RS-274 program: millimetres, absolute arc
// centres until the tape says otherwise, a feed rate for tapes that give
// none, the mapped blocks, and the program end.
std::string MapTapeForRs274(std::string_view tape);

}  // namespace korv::testing
