#include "platform/text/whole_number.h"

#include "platform/text/c_locale.h"

namespace korv {

std::string TruncatedText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (const std::optional<long long> whole = TruncatedIfFits<long long>(value)) return FormatC("%lld", *whole);
  // Beyond 64 bits every double is a whole number already, written exactly.
  return FormatC("%.0f", value);
}

}  // namespace korv
