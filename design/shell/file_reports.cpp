/*
 * Turns a design file error into a file message, preferring the read error's cause when there is
 * one.
 */
#include "design/shell/file_reports.h"

#include "design/import/exchange_commands.h"

namespace korv {

void ReportDesignFileError(const DesignFileError& error) {
  const FileCause cause = error.readError() ? FileCauseOf(error.readError()) : FileCauseOf(error.error());
  ReportFileException(FileException{cause, {}});
}

}  // namespace korv
