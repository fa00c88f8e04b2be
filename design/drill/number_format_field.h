// One NC word of a drilling dialect: its letter and suffix, sign mode, digit
// layout and scale, and the modal logic that writes a word only when its
// value changed.
#pragma once

#include <string>
#include <string_view>

namespace korv {

inline constexpr int kFieldCount = 37;

// Sign modes of a word.
inline constexpr char kSignNone = '#';  // the absolute value
inline constexpr char kSignBlankOrMinus = ' ';
inline constexpr char kSignPlusOrMinus = '+';
inline constexpr char kSignMinusOnly = '-';
inline constexpr char kFixedWord = '!';  // the letter and suffix without a value
inline constexpr char kTextWord = '$';   // the letter, a text and the suffix

// How a dialect writes one word, field by field.
struct FieldFormat {
  int order = 0;  // place in the block; words of one order share a place
  std::string_view letter{};
  char sign = kSignNone;
  int width = 1;     // integer digits, zero-filled; negative: not filled
  int decimals = 0;  // negative: that many, trailing zeros and point removed
  std::string_view suffix{};
  double scale = 1.0;
  int listingColumn = 0;
};

class NumberFormatField {
 public:
  void Configure(const FieldFormat& format);
  void FormatValue(double value);
  void SetText(std::string_view text);
  double GetLastValue() const { return lastValue_; }
  // The next FormatValue writes the word whatever its value.
  void Forget();
  bool HasOrder(int order) const { return enabled_ && order_ == order; }
  bool IsChanged() const { return enabled_ && changed_; }
  // Copies the waiting text and clears changed; false when disabled.
  bool TakeText(std::string* out);
  int GetListingColumn() const { return listingColumn_; }
  int Order() const { return order_; }
  const std::string& Text() const { return text_; }

 private:
  bool enabled_ = false;
  int order_ = -1;
  double lastValue_ = 0.0;
  bool changed_ = false;
  bool hasValue_ = false;
  double scale_ = 1.0;
  std::string letter_;
  std::string suffix_;
  char signMode_ = kSignNone;
  int width_ = -1;
  int decimals_ = 0;
  int listingColumn_ = 0;
  std::string text_;
};

// The number part of a word: |value| laid out with `width` integer digits
// (zero-filled; negative: no fill) and `decimals` decimals (negative: that
// many with trailing zeros and point removed).
std::string FormatFieldNumber(double magnitude, int width, int decimals);

}  // namespace korv
