#include "design/exchange/detect_file_type.h"

#include <cstring>
#include <string>
#include <string_view>

#include "design/exchange/dstv_lines.h"
#include "design/exchange/essi_importer.h"
#include "platform/text/ansi_case.h"

namespace korv {

namespace {

constexpr int kDetectLineSize = 80;
constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF";

// The entities a DXF file may begin with when it has no sections, as the
// first versions of the format wrote them (and the end of an empty one).
constexpr const char* kSectionlessDxfStarts[] = {
    "LINE",   "POINT",   "CIRCLE", "ARC",      "TRACE",  "SOLID",     "TEXT",       "SHAPE",
    "BLOCK",  "INSERT",  "ATTDEF", "ATTRIB",   "POLYLINE", "VERTEX", "SEQEND",    "3DLINE",
    "3DFACE", "DIMENSION", "LWPOLYLINE", "MTEXT", "ELLIPSE", "EOF",
};

enum class Verdict { Dxf, Dstv, Essi, BinaryDxf, DamagedDstv };

std::string Trimmed(const char* text) {
  std::string s(text);
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

bool IsSectionlessDxfStart(const std::string& name) {
  for (const char* start : kSectionlessDxfStarts) {
    if (name == start) return true;
  }
  return false;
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
  const std::string name = Trimmed(line);
  return EqualsNoCase(name, "SECTION") || IsSectionlessDxfStart(name);
}

bool IsBinaryDxf(TextFile& file) {
  char line[kDetectLineSize];
  return ReadLine(file, line, kDetectLineSize) >= 0 &&
         std::strncmp(line, kBinaryDxfSentinel, sizeof kBinaryDxfSentinel - 1) == 0;
}

// The start block, written as the format has it or with blanks or tabs
// around it.
bool LooksLikeDstv(TextFile& file) {
  char line[kDetectLineSize];
  int n = ReadLine(file, line, kDetectLineSize);
  while (n >= 0 && std::strncmp(line, "**", 2) == 0) n = ReadLine(file, line, kDetectLineSize);
  if (n < 0) return false;
  if (std::strncmp(line, "ST", 2) == 0) return true;
  const ClassifiedDstvLine classified = ClassifyDstvLine(line);
  return classified.lineClass == DstvLineClass::Block && classified.block == kDstvStart;
}

// A DSTV file that does not start with its start block still has its other
// block codes alone on their lines, which no ESSI tape and no DXF file has.
bool HasDstvBlockLines(TextFile& file) {
  char line[kDetectLineSize];
  while (ReadLine(file, line, kDetectLineSize) >= 0) {
    std::string_view text(line);
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text.size() != 2) continue;
    const ClassifiedDstvLine classified = ClassifyDstvLine(text);
    if (classified.lineClass == DstvLineClass::Block && classified.block != kDstvStart) return true;
  }
  return false;
}

bool HasUsableEssiLine(TextFile& file) {
  char line[kDetectLineSize];
  while (ReadLine(file, line, kDetectLineSize) >= 0) {
    if (IsUsableEssiLine(line)) return true;
  }
  return false;
}

Verdict Inspect(TextFile& file) {
  Verdict verdict = Verdict::Essi;
  RewindTextFile(file);
  if (IsBinaryDxf(file)) {
    verdict = Verdict::BinaryDxf;
  } else {
    RewindTextFile(file);
    if (LooksLikeDxf(file)) {
      verdict = Verdict::Dxf;
    } else {
      RewindTextFile(file);
      if (LooksLikeDstv(file)) {
        verdict = Verdict::Dstv;
      } else {
        RewindTextFile(file);
        if (HasDstvBlockLines(file)) verdict = Verdict::DamagedDstv;
      }
    }
  }
  RewindTextFile(file);
  return verdict;
}

std::string NamingFile(const char* text, const TextFile& file) {
  std::string message = text;
  message.replace(message.find("%s"), 2, file.path);
  return message;
}

}  // namespace

ImporterKind DetectFileType(TextFile& file) {
  switch (Inspect(file)) {
    case Verdict::Dxf:
      return kImportDxf;
    case Verdict::Dstv:
      return kImportDstv;
    case Verdict::Essi:
      return kImportEssi;
    case Verdict::BinaryDxf:
    case Verdict::DamagedDstv:
      break;
  }
  return kImportNone;
}

std::string ImportRefusal(TextFile& file, ImporterKind kind) {
  std::string refusal;
  if (kind == kImportNone) {
    const Verdict verdict = Inspect(file);
    refusal = NamingFile(verdict == Verdict::BinaryDxf     ? kBinaryDxfText
                         : verdict == Verdict::DamagedDstv ? kDamagedDstvText
                                                           : kUnknownFileTypeText,
                         file);
  } else if (kind == kImportEssi) {
    RewindTextFile(file);
    if (!HasUsableEssiLine(file)) refusal = NamingFile(kUnknownFileTypeText, file);
  }
  RewindTextFile(file);
  return refusal;
}

}  // namespace korv
