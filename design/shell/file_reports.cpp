#include "design/shell/file_reports.h"

#include "design/import/exchange_commands.h"

namespace korv {

void ReportDesignFileError(const DesignFileError& error) {
  ReportFileException(FileException{FileCauseOf(error.error()), {}});
}

}  // namespace korv
