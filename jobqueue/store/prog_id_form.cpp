/*
 * Reads a queue's number form from the settings file and puts a job name into it; a name that
 * fails the form's checks is refused, never shortened.
 */
#include "jobqueue/store/prog_id_form.h"

#include "formshared/text_procedures.h"
#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

int ReadNumber(std::string_view section, const char* key, const char* fallback, const std::filesystem::path& file) {
  return AtoiIntC(TrimApiBuffer(GetPrivateProfileString(std::string(section), key, fallback, file)));
}

}  // namespace

ProgIdForm ReadProgIdForm(const std::filesystem::path& settingsFile, std::string_view queue) {
  ProgIdForm form;
  form.numeric = ReadNumber(queue, "ProgIDNumeric", "0", settingsFile) == 1;
  form.length = ReadNumber(queue, "ProgIDLen", "8", settingsFile);
  form.pad = ReadNumber(queue, "ProgIDPad", "0", settingsFile) == 1;
  form.padChar = ReadNumber(queue, "ProgIDPadChar", "48", settingsFile);
  return form;
}

std::optional<std::string> InProgIdForm(std::string_view name, const ProgIdForm& form) {
  // A negative length counts as 0, so it refuses every name. Past this check the name fits the
  // length, which keeps the padding count below from wrapping.
  if (name.empty() || name.size() > static_cast<std::size_t>(form.length < 0 ? 0 : form.length)) return std::nullopt;
  if (form.numeric && name.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::string formed(name);
  // With length 8 and code 48, "12" gets six "0" in front: 00000012.
  if (form.pad) formed.insert(0, static_cast<std::size_t>(form.length) - formed.size(), static_cast<char>(form.padChar));
  return formed;
}

}  // namespace korv
