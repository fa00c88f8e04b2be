#pragma once
// The post box: files other systems drop into a folder per machine become
// tapes in the machine's tape folder and jobs in its queue. No window code.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jobqueue/store/prog_id_form.h"

namespace korv {

class JobQueueStore;

struct PostBoxMachine {
  std::string name;        // its section in maclist.ini
  std::string folder;      // its post box folder
  std::string korvalineDir;  // production directory name, or a full folder path with ":"
  std::string queue;       // JobQName
  ProgIdForm form;         // its job names' form
};

// The machines of maclist.ini in the post box folder, and its MaxProgNo.
std::vector<PostBoxMachine> ReadPostBoxMachines(const std::string& pathToPostBox, int64_t* maxProgNo);

// The job name a post box file gets under the machine's rules; empty when
// the file is refused.
std::string PostBoxJobName(const std::string& fileName, const PostBoxMachine& machine, int64_t maxProgNo);

// One pass over every machine's post box; `pump` lets window messages run
// between files.
void ProcessPostBox(JobQueueStore& store, const std::string& pathToPostBox, const std::function<void()>& pump);

}  // namespace korv
