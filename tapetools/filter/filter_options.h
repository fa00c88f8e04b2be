#pragma once
// The filter program's options: one text per capital letter A to Z, given on
// the command line as a minus sign, the letter and the value (-Ic:\p1.tap).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct FilterOptions {
  std::array<std::string, 26> text;
  // The argument that came after an option given without a value ("-I
  // name"): not the value, which follows its letter without a blank, but
  // what the user most likely meant it to be. The refusal of the empty
  // value shows how to write it.
  std::array<std::string, 26> detached;

  const std::string& Get(char letter) const { return text[static_cast<size_t>(letter - 'A')]; }
  std::string& Get(char letter) { return text[static_cast<size_t>(letter - 'A')]; }
  // A switch is on only when its text is exactly "Y".
  bool IsOn(char letter) const { return Get(letter) == "Y"; }
};

// Fills the options from the program's arguments (without the program name).
// An argument is an option when it starts with "-" and a capital letter; the
// rest of the argument, blanks included, is its value, so a "-T" inside a
// path stays part of that path. The first argument for a letter wins. Other
// arguments are not options; they are returned in *ignored.
FilterOptions ParseFilterArguments(const std::vector<std::string>& args,
                                   std::vector<std::string>* ignored = nullptr);

// What to say of an option given without a value: "no file name given;"
// and how to write one, with the argument that followed the bare option
// when there was one ("write it right after -I, without a blank: -Iname"),
// else with `example`.
std::string MissingValueText(const FilterOptions& options, char letter, std::string_view example);

// " -AY -P4" for the given options other than I, O and T, each behind a
// blank; "(Default)" when there are none.
std::string FilterOptionsText(const FilterOptions& options);

}  // namespace korv
