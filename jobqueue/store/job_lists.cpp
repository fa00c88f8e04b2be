// The directory and tape lists the job entry editor offers.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/text/ansi_case.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/find_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/text/c_locale.h"
#include "formshared/message_sink.h"
#include "formshared/text_procedures.h"

namespace korv {
namespace {

constexpr int32_t kMaxAvlNames = 2000;
constexpr char kListFieldEnd = '\xAD';

// The entries of a folder search, folders or files only, "." and ".."
// left out; false when the folder cannot be searched.
bool ListEntries(const std::string& pattern, bool folders, std::vector<std::string>& out) {
  FileFinder finder;
  FindData data;
  if (!finder.FindFirst(pattern, &data)) return false;
  do {
    if (data.name == "." || data.name == "..") continue;
    bool isFolder = (data.attributes & kFileAttributeDirectory) != 0;
    if (isFolder == folders) out.push_back(LowerAscii(TrimApiBuffer(data.name)));
  } while (finder.FindNext(&data));
  finder.Close();
  return true;
}

void Beep(JobQueueStore& store) {
  if (store.messages) store.messages->Beep();
}

// USERDIR.LIS of the AVL data tree: a count, then that many directory
// names, each field ending at byte 173.
bool ReadUserDirList(const std::string& winPath, std::vector<std::string>& out) {
  std::optional<std::filesystem::path> host = ResolveProgramPath(winPath);
  if (!host) return false;
  std::string bytes;
  if (!ReadWholeFile(*host, bytes)) return false;
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    size_t cut = end > pos && bytes[end - 1] == '\r' ? end - 1 : end;
    std::string line = bytes.substr(pos, cut - pos);
    lines.push_back(line.substr(0, line.find(kListFieldEnd)));
    pos = lf == std::string::npos ? bytes.size() : lf + 1;
  }
  if (lines.empty()) return false;
  long count = AtoiC(lines[0]);
  for (long i = 1; i <= count; ++i) {
    if (static_cast<size_t>(i) >= lines.size()) return false;  // the list ends early
    out.push_back(LowerAscii(TrimApiBuffer(lines[static_cast<size_t>(i)])));
  }
  return true;
}

}  // namespace

void FillTapeList(JobQueueStore& store, ListSink& list, std::string_view drive, std::string_view directory) {
  list.Clear();
  if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0]))) return;
  std::string d(1, drive[0]);
  switch (store.currentDirType) {
    case kJobDirNormal: {
      const auto pattern = DataTreePath(d + ":", store.config().rootDir)
                               .Production()
                               .Directory(directory)
                               .Folder(DataFolder::Tape)
                               .Pattern("*.*")
                               .Text();
      if (!pattern) return;
      std::vector<std::string> names;
      ListEntries(*pattern, false, names);
      for (const std::string& name : names) list.AddItem(name);
      break;
    }
    case kJobDirAvl: {
      if (store.config().avlBeeps) Beep(store);
      GetAvlTapeNamesFn get = store.bindAvlTapeNames ? store.bindAvlTapeNames() : nullptr;
      if (!get) return;
      std::vector<char> names(static_cast<size_t>(kMaxAvlNames) * kAvlTapeNameField + 1, '\0');
      std::vector<int32_t> numbers(kMaxAvlNames, 0);
      int32_t error = 0;
      std::string driveText = d + ":";
      std::string dir(directory);
      int32_t count = get(&error, kMaxAvlNames, driveText.c_str(), dir.c_str(), names.data(), numbers.data());
      if (store.config().avlBeeps) Beep(store);
      const char* p = names.data();
      const char* end = names.data() + names.size();
      for (int32_t i = 0; i < count && i < kMaxAvlNames && p < end; ++i) {
        size_t len = strnlen(p, static_cast<size_t>(end - p));
        list.AddItem(std::string(p, len));
        p += len + 1;
      }
      break;
    }
    default:
      break;
  }
}

bool FillJobDirectoryList(JobQueueStore& store, ListSink& list, std::string_view drive) {
  list.Clear();
  bool ok = false;
  std::vector<std::string> names;
  if (!drive.empty() && std::isalpha(static_cast<unsigned char>(drive[0]))) {
    std::string d(1, drive[0]);
    switch (store.currentDirType) {
      case kJobDirNormal:
        ok = ListEntries(DataTreePath(d + ":", store.config().rootDir).Production().Pattern("*.*").Text().value_or(""),
                         true, names);
        break;
      case kJobDirAvl:
        ok = ReadUserDirList(DataTreePath::AvlTree(d + ":").File("USERDIR.LIS").Text().value_or(""), names);
        break;
      default:
        ok = true;
        break;
    }
  }
  for (const std::string& name : names) list.AddItem(name);
  if (!ok && store.messages) {
    std::string text = "No nest data on " + std::string(drive);
    if (!drive.empty() && std::isalpha(static_cast<unsigned char>(drive[0]))) {
      if (const std::string missing = DriveProblemText(std::string(drive.substr(0, 1)) + ":"); !missing.empty()) {
        text += "\n" + missing;
      }
    }
    store.messages->ShowMessageBox(text, store.config().windowTitle,
                                   kFormBoxOk | kFormBoxIconExclamation);
  }
  return ok;
}

}  // namespace korv
