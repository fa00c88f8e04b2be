#include "nest/tests/postproc/dialects/rs274_words.h"

#include <cctype>
#include <vector>

namespace korv::testing {

namespace {

struct Word {
  char letter;
  std::string number;
};

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'; }

// The block's words; false when it holds something that is not a word.
bool SplitWords(std::string_view block, std::vector<Word>& words) {
  std::size_t at = 0;
  while (at < block.size()) {
    const char letter = block[at++];
    if (!std::isupper(static_cast<unsigned char>(letter))) return false;
    const std::size_t from = at;
    while (at < block.size() && IsNumberChar(block[at])) ++at;
    words.push_back({letter, std::string(block.substr(from, at - from))});
  }
  return true;
}

const Rs274Word* Rule(const Word& w) {
  const std::string whole = w.letter + w.number;
  for (const Rs274Word& r : kRs274Words) {
    if (r.word == whole || (r.word.size() == 1 && r.word[0] == w.letter)) return &r;
  }
  return nullptr;
}

bool Dropped(std::string_view line) {
  for (std::string_view prefix : kRs274DroppedLines) {
    if (StartsWith(line, prefix)) return true;
  }
  return false;
}

// One block in RS-274 form; empty when it goes.
std::string MapBlock(std::string_view line) {
  if (line.empty() || Dropped(line)) return {};
  // A comment the dialect leaves open (Farley's program name) is closed.
  if (line[0] == '(') return std::string(line) + (line.back() == ')' ? "" : ")");
  std::string_view body = line;
  if (body[0] == 'N') {
    std::size_t at = 1;
    while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at]))) ++at;
    if (Dropped(body.substr(at))) return {};
  }
  std::vector<Word> words;
  if (!SplitWords(body, words)) return std::string(line);  // the interpreter says what is wrong
  bool dwell = false;
  bool dropCoordinates = false;
  for (const Word& w : words) {
    const Rs274Word* rule = Rule(w);
    if (rule == nullptr) continue;
    if (rule->action == Rs274Action::kDropBlock) return {};
    dwell |= rule->action == Rs274Action::kDwell;
    dropCoordinates |= rule->action == Rs274Action::kDropCoordinates;
  }
  std::string out;
  for (const Word& w : words) {
    const Rs274Word* rule = Rule(w);
    std::string text = w.letter + w.number;
    if (rule != nullptr) {
      switch (rule->action) {
        case Rs274Action::kReplace: text = rule->to; break;
        case Rs274Action::kDwell: text = "G4"; break;
        default: text.clear(); break;
      }
    } else if (dwell && (w.letter == 'F' || w.letter == 'X')) {
      text = "P" + w.number;
    } else if (dropCoordinates && (w.letter == 'X' || w.letter == 'Y')) {
      text.clear();
    }
    if (text.empty()) continue;
    if (!out.empty()) out += ' ';
    out += text;
  }
  // A block left with its number alone is no block.
  if (words.size() > 0 && out.size() > 0 && out[0] == 'N' && out.find(' ') == std::string::npos) return {};
  return out;
}

}  // namespace

std::string MapTapeForRs274(std::string_view tape) {
  std::string out = "G21 G90.1 F1000\n";
  std::size_t at = 0;
  while (at < tape.size()) {
    std::size_t end = tape.find('\n', at);
    if (end == std::string_view::npos) end = tape.size();
    std::string_view line = tape.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = end + 1;
    const std::string block = MapBlock(line);
    if (!block.empty()) out += block + "\n";
  }
  return out + "M2\n";
}

}  // namespace korv::testing
