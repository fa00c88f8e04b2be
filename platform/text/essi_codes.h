#pragma once
// The ESSI function codes the suite reads and writes, each spelled here
// once: the one reader of ESSI tapes acts on them (essi_reader.h), the
// filter writes them from a word-address program and the Burny family's
// post-processors write them into their tapes. A code is the whole line
// of a tape (its blanks left out), or the line's number before the signed
// values it takes (41+3).
#include <string_view>

namespace korv {

inline constexpr std::string_view kEssiProgramStop = "0";      // the machine stops until started again
inline constexpr std::string_view kEssiProgramStart = "3";     // a program number or name follows, up to 4
inline constexpr std::string_view kEssiTextEnd = "4";          // ends a program number or a text to mark
inline constexpr std::string_view kEssiRapidOn = "5";          // rapid traverse (the torch height held)
inline constexpr std::string_view kEssiRapidOff = "6";         // rapid traverse ends
inline constexpr std::string_view kEssiCutOn = "7";            // the cut begins: pierce at the current point
inline constexpr std::string_view kEssiCutOff = "8";           // the cut ends
inline constexpr std::string_view kEssiPunch = "9";            // a point is marked at the current point
inline constexpr std::string_view kEssiPunchOff = "10";        // the punch (marker) is off
inline constexpr std::string_view kEssiPunchOffsetOn = "11";   // the punch's offset from the torch
inline constexpr std::string_view kEssiOffsetOff = "12";       // a tool offset ends
inline constexpr std::string_view kEssiMarkerOn = "13";        // the marker marks along the moves
inline constexpr std::string_view kEssiMarkerOff = "14";
inline constexpr std::string_view kEssiKerfLeft = "29";
inline constexpr std::string_view kEssiKerfRight = "30";
inline constexpr std::string_view kEssiKerfOff = "38";
inline constexpr std::string_view kEssiDwell = "41";           // followed by the time: 41+3
inline constexpr std::string_view kEssiPlasmaOn = "53";        // the plasma cut begins
inline constexpr std::string_view kEssiPlasmaOff = "54";
inline constexpr std::string_view kEssiProgramEnd = "63";
inline constexpr std::string_view kEssiInch = "70";            // hundredths of an inch
inline constexpr std::string_view kEssiMetric = "71";          // tenths of a millimetre
inline constexpr std::string_view kEssiAbsolute = "81";        // tapes in the field also carry 90
inline constexpr std::string_view kEssiIncremental = "82";     // tapes in the field also carry 91
inline constexpr std::string_view kEssiAbsoluteAlso = "90";
inline constexpr std::string_view kEssiIncrementalAlso = "91";
inline constexpr std::string_view kEssiLoopStart = "97";
inline constexpr std::string_view kEssiLoopEnd = "98";
inline constexpr std::string_view kEssiMachineEnd = "99";      // the end code Burny controls take
inline constexpr std::string_view kEssiMarkOn = "110";         // the line marker on
inline constexpr std::string_view kEssiMarkOff = "111";
inline constexpr std::string_view kEssiLineOffsetOn = "114";   // the line marker's offset from the torch
inline constexpr std::string_view kEssiMarkedTextStart = "224";  // a text to mark follows, up to 4
inline constexpr std::string_view kEssiTapeEnd = "/";          // the end of the tape

}  // namespace korv
