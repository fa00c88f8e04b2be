#include "tapetools/filter/filter_options.h"

namespace korv {

FilterOptions ParseFilterArguments(const std::vector<std::string>& args, std::vector<std::string>* ignored) {
  FilterOptions options;
  std::array<bool, 26> given{};
  const auto isOption = [](const std::string& arg) {
    return arg.size() >= 2 && arg[0] == '-' && arg[1] >= 'A' && arg[1] <= 'Z';
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!isOption(arg)) {
      if (ignored) ignored->push_back(arg);
      continue;
    }
    size_t index = static_cast<size_t>(arg[1] - 'A');
    if (given[index]) continue;
    given[index] = true;
    options.text[index] = arg.substr(2);
    if (arg.size() == 2 && i + 1 < args.size() && !isOption(args[i + 1])) options.detached[index] = args[i + 1];
  }
  return options;
}

std::string MissingValueText(const FilterOptions& options, char letter, std::string_view example) {
  const std::string& meant = options.detached[static_cast<size_t>(letter - 'A')];
  std::string text = "no file name given; write it right after -";
  text += letter;
  text += ", without a blank: -";
  text += letter;
  text += meant.empty() ? example : std::string_view(meant);
  return text;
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
