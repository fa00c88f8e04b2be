#pragma once
// Saving a table or settings file another system manager (on a second
// workstation) may have saved since this editor read it. The file as it is
// now keeps the other user's changes and takes this editor's own
// (tables/table_save.h); where both changed the same entries the user is
// asked, and only a Yes writes this editor's table over the other changes.
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "tables/table_save.h"

namespace korv {

inline constexpr const char* kChangedMeanwhileCaption = "File Changed";

// The question asked when both users changed the same entries of `winPath`.
inline std::string ChangedMeanwhileQuestion(const std::string& winPath) {
  return "File " + winPath +
         "\rwas changed by another user since you opened it,\rwhere you made changes too.\r\r"
         "Save your changes over theirs ?";
}

// Saves `mine`, made from `base`; false with *error when the file could not
// be written. A No to the question writes nothing and is no failure: the
// file stays as the other user saved it.
template <class Record>
bool SaveEditedTable(const std::string& winPath, const std::filesystem::path& file,
                     const tables::TableFileKind<Record>& kind, const std::vector<Record>& base,
                     std::vector<Record>& mine, std::string* error) {
  tables::TableSaveResult saved = tables::SaveTableEdits(file, kind, base, mine, false, error);
  if (saved == tables::TableSaveResult::ChangedMeanwhile) {
    if (MsgBox(ChangedMeanwhileQuestion(winPath), kMsgYesNo | kMsgExclamation, kChangedMeanwhileCaption) !=
        kAnswerYes) {
      return true;
    }
    saved = tables::SaveTableEdits(file, kind, base, mine, true, error);
  }
  return saved != tables::TableSaveResult::Failed;
}

}  // namespace korv
