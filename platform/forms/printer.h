#pragma once
// The Printer object of the form programs: lines of text with print
// columns, new pages and the end of the document, on the printer, paper,
// orientation and margins the last printer setup chose (or the system's
// default printer with its own). The text is printed in the printer's own
// font, a fixed-pitch one. A print column counts average character widths
// from the left margin; text that already reaches past a column goes on at
// that column of the next line. The printer starts a new page by itself
// when a page is full.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/print.h"

namespace korv {

// One printed line: texts, each optionally at a print column (1 first).
class PrintLine {
 public:
  PrintLine() = default;
  explicit PrintLine(const std::string& text) { Text(text); }
  PrintLine& Text(const std::string& text);
  PrintLine& Tab(int column);
  // Column 0: right after the text before it.
  const std::vector<std::pair<int, std::string>>& Parts() const { return parts_; }

 private:
  std::vector<std::pair<int, std::string>> parts_;
  int pendingColumn_ = 0;
};

class PrinterObject {
 public:
  void Print(const PrintLine& line);
  void Print(const std::string& text) { Print(PrintLine(text)); }
  void NewPage();
  // Sends the document to the printer; 0, or error 482 when no printer
  // could take it (LastFailure then says why).
  int EndDoc();
  // Why the last document ended did not reach its printer or file; none
  // when it did.
  const PrintFailure& LastFailure() const { return failure_; }

  // Where the job goes: a device the printer setup chose (kPdfDevice with a
  // file writes a PDF), with the paper, orientation and margins chosen for
  // it (none: the printer's own). Until a setup chooses one, the system's
  // default printer.
  void UseDevice(const std::string& device, const std::string& output, const DEVMODE* settings = nullptr);
  const std::string& DeviceName() const { return device_; }
  const std::string& Output() const { return output_; }
  const std::optional<DEVMODE>& Settings() const { return settings_; }

  // What the pages hold, each line as text with its columns laid out in
  // blanks; the pages of the last document ended and of the one open.
  const std::vector<std::vector<std::string>>& Pages() const { return pages_; }
  std::vector<std::string> Lines() const;

 private:
  struct Page {
    std::vector<std::vector<std::pair<int, std::string>>> lines;  // per line: (column from 1, text)
  };
  std::vector<Page> doc_;
  std::vector<std::vector<std::string>> pages_;
  std::string device_;
  std::string output_;
  std::optional<DEVMODE> settings_;
  PrintFailure failure_;
  bool open_ = false;
};

// The program's Printer object; a program starts (InitForms) with a fresh
// one on the default printer.
PrinterObject& Printer();

}  // namespace korv
