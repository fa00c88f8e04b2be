#include "design/exchange/dxf_group_pair.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "common/geom/sane_length.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

struct CodeRange {
  int first;
  int last;
  DxfValueClass valueClass;
};

// The value types of the group codes as the DXF reference lists them.
constexpr CodeRange kCodeRanges[] = {
    {0, 9, DxfValueClass::Text},          {10, 59, DxfValueClass::Real},
    {60, 79, DxfValueClass::Integer},     {90, 99, DxfValueClass::Integer},
    {100, 102, DxfValueClass::Text},      {105, 105, DxfValueClass::Text},
    {110, 149, DxfValueClass::Real},      {160, 179, DxfValueClass::Integer},
    {210, 239, DxfValueClass::Real},      {270, 299, DxfValueClass::Integer},
    {300, 369, DxfValueClass::Text},      {370, 389, DxfValueClass::Integer},
    {390, 399, DxfValueClass::Text},      {400, 409, DxfValueClass::Integer},
    {410, 419, DxfValueClass::Text},      {420, 429, DxfValueClass::Integer},
    {430, 439, DxfValueClass::Text},      {440, 459, DxfValueClass::Integer},
    {460, 469, DxfValueClass::Real},      {470, 481, DxfValueClass::Text},
    {999, 1009, DxfValueClass::Text},     {1010, 1059, DxfValueClass::Real},
    {1060, 1071, DxfValueClass::Integer},
};

}  // namespace

DxfValueClass ClassifyDxfCode(int code) {
  for (const CodeRange& r : kCodeRanges) {
    if (code >= r.first && code <= r.last) return r.valueClass;
  }
  return DxfValueClass::Unrecognised;
}

bool IsDxfSectionWord(const std::string& value) {
  return EqualsNoCase(value, "SECTION") || EqualsNoCase(value, "ENDSEC") || EqualsNoCase(value, "EOF");
}

int ParseDxfCode(const char* line) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void DxfGroupPair::SetValue(const char* line) {
  valueClass = ClassifyDxfCode(code);
  text.assign(line);
  notFinite = false;
  outOfRange = false;
  switch (valueClass) {
    case DxfValueClass::Real: {
      real = StrToDoubleC(line);
      if (!std::isfinite(real)) {
        real = 0.0;
        notFinite = true;
      }
      outOfRange = notFinite || !DrawingValueInRange(real);
      break;
    }
    case DxfValueClass::Integer: {
      const double v = StrToDoubleC(line);
      if (!std::isfinite(v)) {
        integer = 0;
        notFinite = true;
        outOfRange = true;
      } else if (v >= 9.2e18) {
        integer = INT64_MAX;
      } else if (v <= -9.2e18) {
        integer = INT64_MIN;
      } else {
        integer = static_cast<std::int64_t>(v);
      }
      break;
    }
    default:
      break;
  }
}

int DxfGroupPair::Short() const {
  if (valueClass != DxfValueClass::Integer) return -1;
  // Flags and counts are 16-bit numbers in DXF.
  if (integer > SHRT_MAX) return SHRT_MAX;
  if (integer < SHRT_MIN) return SHRT_MIN;
  return static_cast<int>(integer);
}

}  // namespace korv
