#pragma once
// The form of a queue's program numbers, the form its machine asks for:
// a Burny control asks for 00000012, a Farley control for 12. The job
// queue manager's settings hold it per queue (ProgIDNumeric, ProgIDLen,
// ProgIDPad, ProgIDPadChar in the queue's section of jobqueue.ini) and the
// post box's machine list per machine; every job name the manager and the
// post box make, typed, proposed by Auto or taken from a file name, is put
// in that form here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korv {

struct ProgIdForm {
  bool numeric = false;  // ProgIDNumeric 1: digits only
  int length = 8;        // ProgIDLen: the longest name, and the padded length
  bool pad = false;      // ProgIDPad 1: padded on the left to `length`
  int padChar = 48;      // ProgIDPadChar: the character code padded with ("0")
};

// The form of `queue` in the settings file (the section of the queue's
// name; missing keys take the defaults above, a switch is on only at 1).
ProgIdForm ReadProgIdForm(const std::filesystem::path& settingsFile, std::string_view queue);

// `name` in the form: padded when the form pads. None when the form
// refuses it: empty, longer than the form's length, or not all digits in a
// numeric form.
std::optional<std::string> InProgIdForm(std::string_view name, const ProgIdForm& form);

}  // namespace korv
