#include "common/paths/file_dialogs.h"

#include <array>

namespace korv {

FileDialogEnvironment& FileDialogs() {
  static FileDialogEnvironment environment;
  return environment;
}

std::string& LastFilePattern(int kind) {
  static std::array<std::string, 6> patterns;
  return patterns[(kind >= 1 && kind <= 5) ? kind : 0];
}

std::string FillText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace korv
