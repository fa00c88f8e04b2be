/*
 * Keeps the program-wide text lists in one array, indexed by FileNameList and freed together.
 */
#include "common/settings/string_list.h"

#include <array>

#include "common/program/program_state.h"

namespace korv {
namespace {

struct ProgramStringLists {
  // One slot for each FileNameList value; a new value needs a larger array, since the index is
  // cast without a check.
  std::array<StringListPtr, 5> lists;
};

std::array<StringListPtr, 5>& Lists() { return ProgramMember<ProgramStringLists>().lists; }

}  // namespace

StringList& NewStringList(StringListPtr& list) {
  // Any reference to the former list dangles after this.
  list = std::make_unique<StringList>();
  return *list;
}

void FreeStringList(StringListPtr& list) { list.reset(); }

std::string GetStringListItem(const StringList& list, size_t index) {
  return index < list.size() ? list[index] : std::string();
}

StringListPtr& ProgramStringList(FileNameList which) { return Lists()[static_cast<size_t>(which)]; }

void FreeFileNameLists() {
  for (StringListPtr& list : Lists()) FreeStringList(list);
}

}  // namespace korv
