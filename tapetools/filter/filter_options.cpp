#include "tapetools/filter/filter_options.h"

namespace korv {

FilterOptions ParseFilterArguments(const std::vector<std::string>& args, std::vector<std::string>* ignored) {
  FilterOptions options;
  std::array<bool, 26> given{};
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '-' || arg[1] < 'A' || arg[1] > 'Z') {
      if (ignored) ignored->push_back(arg);
      continue;
    }
    size_t index = static_cast<size_t>(arg[1] - 'A');
    if (given[index]) continue;
    given[index] = true;
    options.text[index] = arg.substr(2);
  }
  return options;
}

std::string FilterOptionsText(const FilterOptions& options) {
  std::string text;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter == 'I' || letter == 'O' || letter == 'T') continue;
    const std::string& value = options.Get(letter);
    if (value.empty()) continue;
    text += " -";
    text += letter;
    text += value;
  }
  return text.empty() ? "(Default)" : text;
}

}  // namespace korv
