#include "design/exchange/detect_file_type.h"

#include <cstring>
#include <string>

#include "platform/text/ansi_case.h"

namespace korv {

namespace {

constexpr int kDetectLineSize = 80;

std::string Trimmed(const char* text) {
  std::string s(text);
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

bool LooksLikeDxf(TextFile& file) {
  char line[kDetectLineSize];
  if (ReadLine(file, line, kDetectLineSize) < 0) return false;
  std::string text = Trimmed(line);
  // "999" groups are comments: their value line is skipped.
  while (text == "999") {
    if (ReadLine(file, line, kDetectLineSize) < 0) return false;
    if (ReadLine(file, line, kDetectLineSize) < 0) return false;
    text = Trimmed(line);
  }
  if (text != "0") return false;
  if (ReadLine(file, line, kDetectLineSize) < 0) return false;
  return EqualsNoCase(Trimmed(line), "SECTION");
}

bool LooksLikeDstv(TextFile& file) {
  char line[kDetectLineSize];
  int n = ReadLine(file, line, kDetectLineSize);
  while (n >= 0 && std::strncmp(line, "**", 2) == 0) n = ReadLine(file, line, kDetectLineSize);
  return n >= 0 && std::strncmp(line, "ST", 2) == 0;
}

}  // namespace

ImporterKind DetectFileType(TextFile& file) {
  ImporterKind kind = kImportEssi;
  RewindTextFile(file);
  if (LooksLikeDxf(file)) {
    RewindTextFile(file);
    return kImportDxf;
  }
  RewindTextFile(file);
  if (LooksLikeDstv(file)) kind = kImportDstv;
  RewindTextFile(file);
  return kind;
}

}  // namespace korv
