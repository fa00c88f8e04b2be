/*
 * Turns values into the words of a block and tells whether each needs writing. Configure sets the
 * layout and enables a field; until then the other calls that change it do nothing. FormatValue or
 * SetText builds the text and marks it changed, TakeText hands it out and clears the mark, and
 * Forget makes the next value count as new.
 */
#include "design/drill/number_format_field.h"

#include <cmath>
#include <cstdlib>

#include "common/model/tolerances.h"
#include "platform/text/c_locale.h"

namespace korv {

void NumberFormatField::Configure(const FieldFormat& format) {
  enabled_ = true;
  order_ = format.order;
  letter_ = format.letter;
  signMode_ = format.sign;
  width_ = format.width;
  decimals_ = format.decimals;
  suffix_ = format.suffix;
  scale_ = format.scale;
  listingColumn_ = format.listingColumn;
  Forget();
}

std::string FormatFieldNumber(double magnitude, int width, int decimals) {
  const int places = std::abs(decimals);
  const int total = decimals == 0 ? width : width + places + 1;
  std::string number;
  if (width >= 0 && total >= 0) {
    number = FormatC("%0*.*f", total, places, magnitude);
  } else {
    number = FormatC("%-*.*f", std::abs(total), places, magnitude);
  }
  if (decimals < 0 && number.find('.') != std::string::npos) {
    // Left-justified numbers carry their padding after the digits.
    std::size_t endDigits = number.find_last_not_of(' ');
    std::string padding = number.substr(endDigits + 1);
    number.resize(endDigits + 1);
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == '.') number.pop_back();
    (void)padding;
  }
  return number;
}

void NumberFormatField::FormatValue(double value) {
  if (!enabled_) return;
  changed_ = false;
  if (hasValue_) {
    changed_ = value <= lastValue_ - kCoincidenceTolerance || value >= lastValue_ + kCoincidenceTolerance;
  } else {
    hasValue_ = true;
    changed_ = true;
  }
  if (!changed_) return;
  // Only a written value is remembered, so a slow drift in steps below the tolerance is still
  // written once it adds up.
  lastValue_ = value;
  if (signMode_ == kFixedWord) {
    text_ = letter_ + suffix_;
    return;
  }
  if (signMode_ == kTextWord) {
    text_ = letter_ + suffix_;
    return;
  }
  // A value less than the tolerance below zero counts as zero and gets no minus sign.
  const bool negative = value <= -kCoincidenceTolerance;
  std::string sign;
  switch (signMode_) {
    case kSignBlankOrMinus:
      sign = negative ? "-" : " ";
      break;
    case kSignPlusOrMinus:
      sign = negative ? "-" : "+";
      break;
    case kSignMinusOnly:
      sign = negative ? "-" : "";
      break;
    default:
      break;
  }
  text_ = letter_ + sign + FormatFieldNumber(std::fabs(value * scale_), width_, decimals_) + suffix_;
}

void NumberFormatField::SetText(std::string_view text) {
  if (!enabled_) return;
  changed_ = true;
  hasValue_ = true;
  lastValue_ = 0.0;
  text_ = letter_ + std::string(text) + suffix_;
}

void NumberFormatField::Forget() {
  if (!enabled_) return;
  changed_ = false;
  hasValue_ = false;
}

bool NumberFormatField::TakeText(std::string* out) {
  if (!enabled_) return false;
  if (out != nullptr) *out = text_;
  // The text and the last value stay, so the same value again is no change.
  changed_ = false;
  return true;
}

}  // namespace korv
