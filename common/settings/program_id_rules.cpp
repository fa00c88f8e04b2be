#include "common/settings/program_id_rules.h"

#include "platform/text/c_locale.h"

namespace korv {

std::string InvalidProgIdMessage(std::string_view machine, int maxLength, bool digitsOnly) {
  std::string text = kInvalidProgIdText;
  text += '\n';
  text += machine.empty() ? std::string_view("This machine") : machine;
  // A length of 0 refuses every ID: that is the machine's settings, and
  // only they can change it.
  if (maxLength <= 0) return text + " takes no program ID: its ProgIDLen setting is 0.";
  const char* what = digitsOnly ? (maxLength == 1 ? "digit" : "digits")
                                : (maxLength == 1 ? "letter, digit or \"-\"" : "letters, digits or \"-\"");
  if (maxLength == 1) return text + FormatC(" takes a program ID of 1 %s.", what);
  return text + FormatC(" takes a program ID of 1 to %d %s.", maxLength, what);
}

}  // namespace korv
