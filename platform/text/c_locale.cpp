#include "platform/text/c_locale.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

#include "platform/text/blanks.h"

namespace korv {
namespace {

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// Switches this thread to the C locale for one call.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }

 private:
  locale_t previous_;
};

}  // namespace

std::string FormatC(const char* format, ...) {
  ScopedCLocale c;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

std::string FormatFixedC(double value, int decimals) {
  std::string text = FormatC("%.*f", decimals, value);
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

double StrToDoubleC(std::string_view text, size_t* consumed) {
  const std::string copy(text);
  return StrToDoubleC(copy.c_str(), consumed);
}

double StrToDoubleC(const char* text, size_t* consumed) {
  char* end = nullptr;
  const double v = strtod_l(text, &end, CLocale());
  if (consumed) *consumed = static_cast<size_t>(end - text);
  return v;
}

long AtoiC(std::string_view text) {
  std::string copy(text);
  return strtol(copy.c_str(), nullptr, 10);
}

int AtoiIntC(std::string_view text) {
  return static_cast<int>(std::clamp<long>(AtoiC(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<double> ParseDoubleC(std::string_view text) {
  text = TrimBlanks(text, kWhiteSpace);
  if (text.empty()) return std::nullopt;
  size_t used = 0;
  double v = StrToDoubleC(text, &used);
  if (used != text.size()) return std::nullopt;
  return v;
}

std::optional<long> ParseLongC(std::string_view text) {
  text = TrimBlanks(text, kWhiteSpace);
  if (text.empty()) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  long v = strtol(copy.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return v;
}

}  // namespace korv
