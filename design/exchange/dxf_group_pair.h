#pragma once
// DXF group pairs: a group code line and its value line. The code decides
// how the value is kept (text, real, integer) by the ranges of the DXF
// reference; a code outside every range is unrecognised.
#include <cstdint>
#include <string>

namespace korv {

enum class DxfValueClass { Unrecognised, Text, Real, Integer };

DxfValueClass ClassifyDxfCode(int code);

// The code of a code line: leading blanks skipped, a sign and decimal
// digits, anything after them ignored; no number gives 0. Values beyond
// the 32-bit range are held at its ends.
int ParseDxfCode(const char* line);

// The words that open and close the file's sections and end the file
// (SECTION, ENDSEC, EOF), in any case: some programs write them in lower
// case.
bool IsDxfSectionWord(const std::string& value);

// Group codes named where more than one reader takes them: an entity's
// text, its layer name and its space (model or paper).
inline constexpr int kDxfTextCode = 1;
inline constexpr int kDxfLayerCode = 8;
inline constexpr int kDxfSpaceCode = 67;

// Longest line a DXF reader takes; the rest of a longer line is dropped.
inline constexpr int kDxfLineLength = 256;

struct DxfGroupPair {
  int code = 0;
  DxfValueClass valueClass = DxfValueClass::Unrecognised;
  std::string text;           // the value line as read, for every class
  double real = 0.0;          // Real
  std::int64_t integer = 0;   // Integer
  // The value line of a number class holds no finite number ("nan",
  // "inf", "1e999"); the number is then 0.
  bool notFinite = false;
  // The value is no finite number or lies beyond what a drawing can hold
  // (kLargestDrawingValue): an entity that takes it is left out.
  bool outOfRange = false;
  // The value line was longer than the reader takes; its rest was dropped.
  // The line is named only where the value is used.
  bool valueCut = false;
  long valueLine = 0;  // the value line's number in the file

  // Stores the value line by the code's class.
  void SetValue(const char* line);

  // The value by class; a value of another class gives the defaults
  // (none, -1, -1.0). Short is held within the 16-bit range.
  const std::string* Text() const { return valueClass == DxfValueClass::Text ? &text : nullptr; }
  int Short() const;
  double Real() const { return valueClass == DxfValueClass::Real ? real : -1.0; }
};

}  // namespace korv
