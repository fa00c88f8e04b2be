#pragma once
// A CAD program started where no installation is says so, naming the
// folder it searched, and ends instead of opening on empty tables.

namespace korv {

// True (after the message box) when the Windows directory holds no
// configuration file.
bool ReportMissingInstallation(const char* programTitle);

}  // namespace korv
