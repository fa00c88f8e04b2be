#pragma once
// A form program started where no installation is says so, naming the
// folder it searched, and ends instead of showing empty lists.

namespace korv {

// True (after the message box) when the Windows directory holds no
// configuration file.
bool ReportMissingFormInstallation(const char* caption);

}  // namespace korv
