#include "design/exchange/detect_file_type.h"

#include <cstring>
#include <string>
#include <string_view>

#include "design/exchange/dstv_lines.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"
#include "platform/text/tape_dialect.h"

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

bool IsSectionlessDxfStart(const std::string& name) {
  for (const char* start : kSectionlessDxfStarts) {
    if (name == start) return true;
  }
  return false;
}

bool LooksLikeDxf(TextFile& file) {
  char line[kDetectLineSize];
  if (ReadLine(file, line, kDetectLineSize) < 0) return false;
  std::string text(TrimBlanks(line));
  // "999" groups are comments: their value line is skipped.
  while (text == "999") {
    if (ReadLine(file, line, kDetectLineSize) < 0) return false;
    if (ReadLine(file, line, kDetectLineSize) < 0) return false;
    text = std::string(TrimBlanks(line));
  }
  if (text != "0") return false;
  if (ReadLine(file, line, kDetectLineSize) < 0) return false;
  const std::string name(TrimBlanks(line));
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
    const std::string_view text = TrimBlanks(line, kSpacesAndTabs);
    if (text.size() != 2) continue;
    const ClassifiedDstvLine classified = ClassifyDstvLine(text);
    if (classified.lineClass == DstvLineClass::Block && classified.block != kDstvStart) return true;
  }
  return false;
}

// Whether the tape viewer reads the file as ESSI: the first line that
// decides a dialect decides ESSI.
bool ReadsAsEssi(TextFile& file) {
  TapeDialectDetector detector;
  char line[kDetectLineSize];
  while (ReadLine(file, line, kDetectLineSize) >= 0) {
    const TapeDialectKind dialect = detector.Next(line);
    if (dialect != TapeDialectKind::None) return dialect == TapeDialectKind::Essi;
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
    if (!ReadsAsEssi(file)) refusal = NamingFile(kUnknownFileTypeText, file);
  }
  RewindTextFile(file);
  return refusal;
}

}  // namespace korv
