#include "platform/forms/printer.h"

#include <QPrinterInfo>

#include "platform/forms/forms_state.h"
#include "platform/forms/runtime/runtime_errors.h"
#include "platform/win/gdi.h"

namespace korv {

namespace {

constexpr int kErrPrinter = 482;

// Lays a line's parts out in character columns.
std::vector<std::pair<int, std::string>> LayOut(const PrintLine& line, std::vector<std::string>* texts) {
  std::vector<std::pair<int, std::string>> placed;  // column from 1 on the current text line
  std::string text;
  for (const auto& [column, part] : line.Parts()) {
    int at = static_cast<int>(text.size()) + 1;
    if (column > 0) {
      if (at > column) {
        // Past the column: the rest goes on at that column of the next line.
        texts->push_back(text);
        text.clear();
        at = 1;
      }
      text.append(static_cast<std::size_t>(column - at), ' ');
      at = column;
    }
    placed.emplace_back(static_cast<int>(texts->size()) * 100000 + at, part);
    text += part;
  }
  texts->push_back(text);
  return placed;
}

}  // namespace

PrintLine& PrintLine::Text(const std::string& text) {
  parts_.emplace_back(pendingColumn_, text);
  pendingColumn_ = 0;
  return *this;
}

PrintLine& PrintLine::Tab(int column) {
  pendingColumn_ = column < 1 ? 1 : column;
  return *this;
}

PrinterObject& Printer() { return FormsRt().printer; }

void PrinterObject::UseDevice(const std::string& device, const std::string& output, const DEVMODE* settings) {
  device_ = device;
  output_ = output;
  settings_.reset();
  if (settings != nullptr) settings_ = *settings;
}

void PrinterObject::Print(const PrintLine& line) {
  if (!open_) {
    open_ = true;
    doc_.assign(1, Page{});
    pages_.assign(1, {});
  }
  std::vector<std::string> texts;
  std::vector<std::pair<int, std::string>> placed = LayOut(line, &texts);
  std::size_t first = doc_.back().lines.size();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    doc_.back().lines.emplace_back();
    pages_.back().push_back(texts[i]);
  }
  for (const auto& [key, text] : placed) {
    doc_.back().lines[first + static_cast<std::size_t>(key / 100000)].emplace_back(key % 100000, text);
  }
}

void PrinterObject::NewPage() {
  if (!open_) Print(PrintLine());
  doc_.push_back(Page{});
  pages_.push_back({});
}

std::vector<std::string> PrinterObject::Lines() const {
  std::vector<std::string> all;
  for (const auto& page : pages_) all.insert(all.end(), page.begin(), page.end());
  return all;
}

int PrinterObject::EndDoc() {
  if (!open_) return 0;
  open_ = false;
  failure_ = {};
  std::string device = device_;
  if (device.empty()) device = QPrinterInfo::defaultPrinterName().toStdString();
  HDC dc = device.empty() ? nullptr
                          : CreateDC(nullptr, device.c_str(), output_.c_str(), settings_ ? &*settings_ : nullptr);
  if (!dc) {
    failure_ = NoPrinterFailure(device);
    doc_.clear();
    return kErrPrinter;
  }
  DOCINFO info;
  info.lpszDocName = App().Title.c_str();
  int result = 0;
  if (StartDoc(dc, &info) <= 0) {
    result = kErrPrinter;
  } else {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int lineHeight = std::max(1, tm.tmHeight + tm.tmExternalLeading);
    int charWidth = std::max(1, tm.tmAveCharWidth);
    int pageHeight = GetDeviceCaps(dc, VERTRES);
    for (const Page& page : doc_) {
      StartPage(dc);
      int y = 0;
      for (const auto& line : page.lines) {
        if (y + lineHeight > pageHeight && y > 0) {
          // A full page: the printer goes on on the next one.
          EndPage(dc);
          StartPage(dc);
          y = 0;
        }
        for (const auto& [column, text] : line) {
          TextOut(dc, (column - 1) * charWidth, y, text.c_str(), static_cast<int>(text.size()));
        }
        y += lineHeight;
      }
      EndPage(dc);
    }
    if (korv::EndDoc(dc) <= 0) result = kErrPrinter;
  }
  if (result != 0) {
    failure_ = PrintFailureOf(dc);
    if (!failure_.failed()) failure_.fault = PrintFault::kPrinterRefused;
  }
  DeleteDC(dc);
  doc_.clear();
  return result;
}

}  // namespace korv
