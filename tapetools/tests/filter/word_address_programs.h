#pragma once
// Word-address cutting programs of generated cuts (platform/testing/
// generated_cuts.h), for the tests that hold the filter's ESSI, as the
// suite's readers read it back, to what the program means.
#include <random>
#include <string>
#include <vector>

#include "platform/testing/generated_cuts.h"
#include "platform/text/c_locale.h"

namespace korv::testing {

struct GeneratedProgram {
  std::vector<std::string> lines;
  std::vector<PlannedMove> moves;
  int outOfRound = 0;  // how many arcs are
};

// How a program gives its coordinates: absolute after G90, incremental
// after G91, or absolute without ever saying so.
enum class WordAddressMode { kAbsolute, kIncremental, kNoModeWord };
inline constexpr WordAddressMode kWordAddressModes[] = {WordAddressMode::kAbsolute, WordAddressMode::kIncremental,
                                                        WordAddressMode::kNoModeWord};
inline const char* WordAddressModeName(WordAddressMode mode) {
  switch (mode) {
    case WordAddressMode::kAbsolute: return "absolute";
    case WordAddressMode::kIncremental: return "incremental";
    case WordAddressMode::kNoModeWord: return "without a mode word";
  }
  return "";
}

// The cuts in absolute or incremental words: a rapid (G0) to each cut, the
// tool on (M4) and off (M3) around it; I and J from each arc's start.
inline GeneratedProgram GenerateWordAddressProgram(std::mt19937& random, WordAddressMode mode, ProgramShape shape) {
  const GeneratedCuts cuts = GenerateCuts(random, shape);
  GeneratedProgram p;
  p.moves = cuts.moves;
  p.outOfRound = cuts.outOfRound;
  const bool incremental = mode == WordAddressMode::kIncremental;
  p.lines = {"%"};
  if (mode != WordAddressMode::kNoModeWord) p.lines.push_back(incremental ? "G91" : "G90");
  bool on = false;
  for (const PlannedMove& m : cuts.moves) {
    const std::string words = incremental ? FormatC("X%.1f Y%.1f", m.ex - m.sx, m.ey - m.sy)
                                          : FormatC("X%.1f Y%.1f", m.ex, m.ey);
    if (m.rapid && on) p.lines.push_back("M3");
    if (m.rapid) {
      p.lines.push_back("G0 " + words);
      p.lines.push_back("M4");
      on = true;
    } else if (m.arc) {
      p.lines.push_back(FormatC("%s %s I%.1f J%.1f", m.clockwise ? "G2" : "G3", words.c_str(), m.cx - m.sx,
                                m.cy - m.sy));
    } else {
      p.lines.push_back("G1 " + words);
    }
  }
  if (on) p.lines.push_back("M3");
  p.lines.push_back("%");
  return p;
}

}  // namespace korv::testing
