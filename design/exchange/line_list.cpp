#include "design/exchange/line_list.h"

namespace korv {

namespace {

// More numbers than these make the summary no easier to act on.
constexpr std::size_t kLinesNamed = 5;

}  // namespace

void LineList::Add(long line) {
  if (first_.size() < kLinesNamed) first_.push_back(line);
  ++count_;
}

std::string LineList::Describe(const char* one, const char* many) const {
  std::string out = std::to_string(count_) + (count_ == 1 ? " line " : " lines ") + (count_ == 1 ? one : many);
  out += count_ == 1 ? " (line " : " (lines ";
  const std::int64_t more = count_ - static_cast<std::int64_t>(first_.size());
  for (std::size_t i = 0; i < first_.size(); ++i) {
    if (i > 0) out += i + 1 == first_.size() && more == 0 ? " and " : ", ";
    out += std::to_string(first_[i]);
  }
  if (more > 0) out += " and " + std::to_string(more) + " more";
  return out + ")";
}

}  // namespace korv
