#include "platform/text/mnemonic.h"

#include "platform/text/ansi_case.h"

namespace korv {

char MnemonicOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1];
  }
  return '\0';
}

bool MarksMnemonic(std::string_view caption, unsigned ch) {
  char marked = MnemonicOf(caption);
  return marked != '\0' && ch <= 0xFF && UpperAnsiChar(marked) == UpperAnsiChar(static_cast<char>(ch));
}

}  // namespace korv
