#include "platform/win/print.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/fs/win_path.h"
#include "platform/win/dc_internal.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

QPageSize::PageSizeId PageSizeOf(short paper) {
  switch (paper) {
    case DMPAPER_LETTER:
      return QPageSize::Letter;
    case DMPAPER_A3:
      return QPageSize::A3;
    default:
      return QPageSize::A4;
  }
}

short PaperOf(const QPageSize& size) {
  switch (size.id()) {
    case QPageSize::Letter:
      return DMPAPER_LETTER;
    case QPageSize::A3:
      return DMPAPER_A3;
    default:
      return DMPAPER_A4;
  }
}

HGLOBAL MakeDevMode(const std::string& device, short orientation, short paper, short copies) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
  auto* mode = static_cast<DEVMODE*>(GlobalLock(block));
  *mode = DEVMODE{};
  std::strncpy(mode->dmDeviceName, device.c_str(), sizeof mode->dmDeviceName - 1);
  mode->dmOrientation = orientation;
  mode->dmPaperSize = paper;
  mode->dmCopies = copies;
  GlobalUnlock(block);
  return block;
}

// Fills the record from the chosen printer: device mode, device names and,
// when asked, a device context.
void FillRecord(PRINTDLG* settings, const std::string& device, const std::string& output, short orientation,
                short paper, short copies) {
  if (!settings->hDevMode) settings->hDevMode = MakeDevMode(device, orientation, paper, copies);
  if (!settings->hDevNames) settings->hDevNames = MakeDevNames("korvaline", device, output);
  if (settings->Flags & PD_RETURNDC) {
    auto* mode = static_cast<DEVMODE*>(GlobalLock(settings->hDevMode));
    settings->hDC = CreateDC("korvaline", device.c_str(), output.c_str(), mode);
    GlobalUnlock(settings->hDevMode);
  }
}

}  // namespace

HGLOBAL MakeDevNames(const std::string& driver, const std::string& device, const std::string& output) {
  std::size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
  if (size > 0xFFFF) return nullptr;
  HGLOBAL block = GlobalAlloc(GHND, size);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  if (bytes == nullptr) return block;
  DEVNAMES names;
  names.wDriverOffset = static_cast<std::uint16_t>(sizeof(DEVNAMES));
  names.wDeviceOffset = static_cast<std::uint16_t>(names.wDriverOffset + driver.size() + 1);
  names.wOutputOffset = static_cast<std::uint16_t>(names.wDeviceOffset + device.size() + 1);
  std::memcpy(bytes, &names, sizeof names);
  std::memcpy(bytes + names.wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(bytes + names.wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(bytes + names.wOutputOffset, output.c_str(), output.size() + 1);
  GlobalUnlock(block);
  return block;
}

DeviceNames ReadDevNames(HGLOBAL block) {
  DeviceNames read;
  const auto* bytes = block != nullptr ? static_cast<const char*>(GlobalLock(block)) : nullptr;
  if (bytes == nullptr) return read;
  DEVNAMES names;
  std::memcpy(&names, bytes, sizeof names);
  read.driver = bytes + names.wDriverOffset;
  read.device = bytes + names.wDeviceOffset;
  read.output = bytes + names.wOutputOffset;
  GlobalUnlock(block);
  return read;
}

bool PrintDlg(PRINTDLG* settings) {
  if (!settings) return false;
  EnsureApplication();
  UiScript& script = Script();
  if (script.active) {
    if (script.printAnswers.empty()) {
      script.failures.push_back("unexpected print dialog");
      return false;
    }
    PrintAnswer answer = script.printAnswers.front();
    script.printAnswers.pop_front();
    if (!answer.confirm) return false;
    // The dialog offers "Selection" only when the caller allows it.
    std::uint32_t chosen = answer.flags & PD_SELECTION;
    if (settings->Flags & PD_NOSELECTION) chosen = 0;
    settings->Flags = (settings->Flags & ~(PD_SELECTION | PD_PAGENUMS)) | chosen;
    FillRecord(settings, kPdfDevice, answer.pdfPath, DMORIENT_PORTRAIT, DMPAPER_A4, 1);
    return true;
  }
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, OwnerFrame(settings->hwndOwner));
  QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
  options.setFlag(QAbstractPrintDialog::PrintSelection, !(settings->Flags & PD_NOSELECTION));
  options.setFlag(QAbstractPrintDialog::PrintPageRange, !(settings->Flags & PD_NOPAGENUMS));
  dialog.setOptions(options);
  bool confirmed = ExecOverOwner(dialog, settings->hwndOwner) == QDialog::Accepted;
  if (!confirmed) return false;
  std::uint32_t chosen = printer.printRange() == QPrinter::Selection ? PD_SELECTION : 0;
  settings->Flags = (settings->Flags & ~(PD_SELECTION | PD_PAGENUMS)) | chosen;
  bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  std::string device = pdf ? std::string(kPdfDevice) : printer.printerName().toStdString();
  std::string output = pdf ? printer.outputFileName().toStdString() : std::string();
  short orientation =
      printer.pageLayout().orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  FillRecord(settings, device, output, orientation, PaperOf(printer.pageLayout().pageSize()),
             static_cast<short>(std::clamp(printer.copyCount(), 1, 999)));
  return true;
}

HDC CreateDC(const char*, const char* device, const char* output, const DEVMODE* mode) {
  EnsureApplication();
  if (!device) return nullptr;
  auto* printer = new QPrinter(QPrinter::HighResolution);
  if (std::strcmp(device, kPdfDevice) == 0) {
    if (!output || !*output) {
      delete printer;
      return nullptr;
    }
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(output));
  } else {
    printer->setPrinterName(QString::fromStdString(device));
    if (!printer->isValid()) {
      delete printer;
      return nullptr;
    }
  }
  short orientation = mode ? mode->dmOrientation : DMORIENT_PORTRAIT;
  printer->setPageSize(QPageSize(PageSizeOf(mode ? mode->dmPaperSize : DMPAPER_A4)));
  printer->setPageOrientation(orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (mode && mode->dmCopies > 1) printer->setCopyCount(mode->dmCopies);
  return CreatePrinterDC(printer);
}

int SetAbortProc(HDC dc, ABORTPROC procedure) {
  PrintJob* job = PrintJobOf(dc);
  if (!job) return SP_ERROR;
  job->abortProc = procedure;
  return 1;
}

int StartDoc(HDC dc, const DOCINFO* info) {
  PrintJob* job = PrintJobOf(dc);
  QPrinter* printer = PrinterOfDC(dc);
  if (!job || !printer || job->started) return SP_ERROR;
  if (info && info->lpszDocName) printer->setDocName(ToQt(info->lpszDocName));
  if (info && info->lpszOutput && *info->lpszOutput) {
    // An output file named by the program is a Windows-style path on a
    // configured drive, like every other file it names.
    std::optional<std::filesystem::path> file = ResolveWinPath(info->lpszOutput);
    if (!file) return SP_ERROR;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file->string()));
  }
  if (!BeginPrinterPainting(dc)) return SP_ERROR;
  job->started = true;
  job->aborted = false;
  job->pagesEnded = 0;
  return 1;
}

int StartPage(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job || !job->started || job->pageOpen) return SP_ERROR;
  if (!PollAbort(dc)) return SP_ERROR;
  if (job->pagesEnded > 0) NewPrinterPage(dc);
  job->pageOpen = true;
  return 1;
}

int EndPage(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job || !job->started || !job->pageOpen) return SP_ERROR;
  job->pageOpen = false;
  job->drawCalls = 0;  // ask the abort procedure at every page end
  if (!PollAbort(dc)) return SP_ERROR;
  ++job->pagesEnded;
  return 1;
}

int EndDoc(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job || !job->started) return SP_ERROR;
  job->started = false;
  if (job->aborted) return SP_ERROR;
  EndPrinterPainting(dc);
  return 1;
}

int AbortDoc(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job) return SP_ERROR;
  AbandonPrintJob(dc);
  job->started = false;
  return 1;
}

}  // namespace korv
