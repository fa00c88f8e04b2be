#pragma once
// Saving a table an editor has held open while other programs (a second
// system manager on another workstation) may have saved the same file.
// The file is read again under its lock: unchanged since the editor read
// it, the editor's table is written; changed, the editor's own edits are
// merged into it (tables/table_merge.h) and the merged table is written;
// when they cannot be merged nothing is written, and the caller asks the
// user whether to write its table over the other changes.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/file_lock.h"
#include "tables/material_files.h"
#include "tables/process_file.h"
#include "tables/table_merge.h"

namespace korv::tables {

enum class TableSaveResult {
  Written,           // the editor's table, over the file as the editor read it
  Merged,            // the editor's edits merged into the file as it is now
  ChangedMeanwhile,  // changed in the same places: nothing written
  Failed,            // the lock or the write failed: *error says why
};

template <class Record>
struct TableFileKind {
  // Reads the file whole.
  std::function<TableReadResult(const std::filesystem::path&, std::vector<Record>&)> read;
  // Writes the file whole; the caller holds its lock.
  std::function<bool(const std::filesystem::path&, std::vector<Record>&, std::string*)> replace;
  // Whether two records are alike (as the file would hold them).
  std::function<bool(const Record&, const Record&)> same;
  // Whether a merged table may be written (no key twice, not too long).
  std::function<bool(const std::vector<Record>&)> fits;
};

// Saves `mine`, made by the editor from `base` (the file as it read it).
// With `overwrite`, `mine` is written whatever the file holds now. On
// Merged, `mine` becomes the table written.
template <class Record>
TableSaveResult SaveTableEdits(const std::filesystem::path& file, const TableFileKind<Record>& kind,
                               const std::vector<Record>& base, std::vector<Record>& mine, bool overwrite,
                               std::string* error) {
  FileLock lock;
  if (lock.AcquireWithin(file, kSharedFileLockWaitMs, {}, error) != LockState::kAcquired) {
    return TableSaveResult::Failed;
  }
  if (!overwrite) {
    std::vector<Record> theirs;
    const TableReadResult read = kind.read(file, theirs);
    const bool unchanged = (read == TableReadResult::Ok && merge_detail::SameRecords(theirs, base, kind.same)) ||
                           (read == TableReadResult::NotFound && base.empty());
    if (!unchanged) {
      if (read != TableReadResult::Ok) return TableSaveResult::ChangedMeanwhile;
      std::optional<std::vector<Record>> merged = MergeTableEdits(base, mine, theirs, kind.same);
      if (!merged || !kind.fits(*merged)) return TableSaveResult::ChangedMeanwhile;
      if (!kind.replace(file, *merged, error)) return TableSaveResult::Failed;
      mine = std::move(*merged);
      return TableSaveResult::Merged;
    }
  }
  return kind.replace(file, mine, error) ? TableSaveResult::Written : TableSaveResult::Failed;
}

// The kinds of the system manager's table files.
TableFileKind<MaterialTypeRecord> MaterialTypesKind();
TableFileKind<MaterialRecord> MaterialListKind(MaterialListMode mode);
TableFileKind<ProcessRecord> ProcessTableKind();

}  // namespace korv::tables
