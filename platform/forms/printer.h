#pragma once
// The Printer object of the form programs: lines of text with print
// columns, new pages and the end of the document, on the printer the last
// printer setup chose (or the system's default printer). A print column
// counts average character widths from the left margin; text that already
// reaches past a column goes on at that column of the next line. The
// printer starts a new page by itself when a page is full.
#include <string>
#include <utility>
#include <vector>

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
  // could take it.
  int EndDoc();

  // Where the job goes: a device the printer setup chose (kPdfDevice with a
  // file writes a PDF).
  void UseDevice(const std::string& device, const std::string& output);
  const std::string& DeviceName() const { return device_; }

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
  bool open_ = false;
};

PrinterObject& Printer();

}  // namespace korv
