#pragma once
// Which programs of this user run now, for the previous-instance test and
// the search for a window by its title. Each running form program keeps a
// record in the Windows directory, locked for as long as it runs; the
// record names the program and lists its application title and the
// captions of its loaded forms. A program that dies leaves a record nobody
// holds, which counts as gone (and is cleared by the next reader).
#include <string>
#include <vector>

namespace korv {

struct InstanceRecord {
  int pid = 0;
  std::string exeName;
  std::vector<std::string> titles;
};

// The records of the form programs running for this user.
std::vector<InstanceRecord> RunningInstances();
// Whether a top-level window of that exact title exists in any running form
// program (hidden ones included): the application title or a loaded form's
// caption.
bool FindWindowByTitle(const std::string& title);

}  // namespace korv
