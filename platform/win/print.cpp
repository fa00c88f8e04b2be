#include "platform/win/print.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/fs/win_path.h"
#include "platform/text/c_locale.h"
#include "platform/win/dc_internal.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

constexpr const char* kDriverName = "korvaline";

constexpr const char* kNoPrinterText = "No printer was found.";
constexpr const char* kPrinterMissingText = "The printer %s was not found.";
constexpr const char* kPrinterRefusedText = "The printer did not accept the print job.";
constexpr const char* kFileNotWrittenText = "The file %s could not be written.";

// A length in tenths of a millimetre as the device mode keeps it; 0 when
// it does not fit.
short Tenths(double millimetres) {
  const double tenths = std::round(millimetres * 10.0);
  return tenths > 0 && tenths <= std::numeric_limits<short>::max() ? static_cast<short>(tenths) : 0;
}

// The paper a device mode names: by the system's number when the toolkit
// knows it, else by its size (matched to a standard paper of that size).
QPageSize PageSizeOf(const DEVMODE& mode) {
  if (mode.dmPaperSize != DMPAPER_USER) {
    const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(mode.dmPaperSize));
    if (id != QPageSize::Custom) return QPageSize(id);
  }
  if (mode.dmPaperWidth > 0 && mode.dmPaperLength > 0) {
    return QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter);
  }
  return QPageSize(QPageSize::A4);
}

void ApplyDevMode(QPrinter& printer, const DEVMODE& mode) {
  printer.setPageSize(PageSizeOf(mode));
  printer.setPageOrientation(mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
  if (mode.marginsChosen) {
    const PageMargins& m = mode.margins;
    printer.setPageMargins(QMarginsF(m.left, m.top, m.right, m.bottom), QPageLayout::Millimeter);
  }
  if (mode.dmCopies > 1) printer.setCopyCount(mode.dmCopies);
}

// The device mode of what a printer is set to: its paper (by number and
// size), orientation, margins and copies.
DEVMODE DevModeOf(const QPrinter& printer, const std::string& device) {
  DEVMODE mode;
  std::strncpy(mode.dmDeviceName, device.c_str(), sizeof mode.dmDeviceName - 1);
  const QPageLayout layout = printer.pageLayout();
  mode.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const QPageSize& paper = layout.pageSize();
  const int number = paper.windowsId();
  mode.dmPaperSize = number > 0 && number < DMPAPER_USER ? static_cast<short>(number) : DMPAPER_USER;
  const QSizeF upright = paper.size(QPageSize::Millimeter);
  mode.dmPaperWidth = Tenths(upright.width());
  mode.dmPaperLength = Tenths(upright.height());
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  mode.marginsChosen = true;
  mode.margins = {margins.left(), margins.top(), margins.right(), margins.bottom()};
  mode.dmCopies = static_cast<short>(std::clamp(printer.copyCount(), 1, 999));
  return mode;
}

// The printer the print dialog opens on: the device and settings the record
// names, else the printer's own.
void OpenOn(QPrinter& printer, const PRINTDLG& settings) {
  const DeviceNames names = ReadDevNames(settings.hDevNames);
  if (names.device == kPdfDevice) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(names.output));
  } else if (!names.device.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(names.device)).isNull()) {
    printer.setPrinterName(QString::fromStdString(names.device));
  }
  if (const auto* mode = static_cast<const DEVMODE*>(GlobalLock(settings.hDevMode))) {
    ApplyDevMode(printer, *mode);
    GlobalUnlock(settings.hDevMode);
  }
}

// The printer a print dialog's printer is: its name, or the PDF device with
// its file.
DeviceNames NamesOf(const QPrinter& printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    return {kDriverName, kPdfDevice, printer.outputFileName().toStdString()};
  }
  return {kDriverName, printer.printerName().toStdString(), std::string()};
}

// Fills the record with what the user chose: the printer `names`, the page
// set up on `printer`; new device mode and device names blocks in place of
// those it held and, when asked, a device context.
void FillRecord(PRINTDLG* settings, const QPrinter& printer, const DeviceNames& names) {
  const DEVMODE mode = DevModeOf(printer, names.device);
  if (settings->hDevMode != nullptr) GlobalFree(settings->hDevMode);
  settings->hDevMode = MakeDevMode(mode);
  if (settings->hDevNames != nullptr) GlobalFree(settings->hDevNames);
  settings->hDevNames = MakeDevNames(names.driver, names.device, names.output);
  if (settings->Flags & PD_RETURNDC) {
    settings->hDC = CreateDC(names.driver.c_str(), names.device.c_str(), names.output.c_str(), &mode);
  }
}

// What failed when a job could not be started or finished on `dc`.
PrintFailure JobFailure(HDC dc, const std::string& namedFile) {
  PrintFailure failure;
  const QPrinter* printer = PrinterOfDC(dc);
  if (printer != nullptr && printer->outputFormat() == QPrinter::PdfFormat) {
    failure.fault = PrintFault::kFileNotWritten;
    failure.file = namedFile.empty() ? printer->outputFileName().toStdString() : namedFile;
  } else {
    failure.fault = PrintFault::kPrinterRefused;
    if (printer != nullptr) failure.printer = printer->printerName().toStdString();
  }
  return failure;
}

void NoteFailure(PrintJob* job, const PrintFailure& failure) {
  if (!job->failure.failed()) job->failure = failure;
}

}  // namespace

HGLOBAL MakeDevMode(const DEVMODE& settings) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
  auto* mode = static_cast<DEVMODE*>(GlobalLock(block));
  if (mode == nullptr) return block;
  *mode = settings;
  GlobalUnlock(block);
  return block;
}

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
    // The dialog opens on what the record names. The user chooses the PDF
    // file, or leaves the printer it opened on (none when the record names
    // none: a script never reaches the host's own printers), and, when the
    // script says so, sets the page up.
    QPrinter printer(QPrinter::HighResolution);
    ApplyDevMode(printer, DEVMODE{});
    OpenOn(printer, *settings);
    if (answer.page) ApplyDevMode(printer, *answer.page);
    const DeviceNames names = answer.pdfPath.empty() ? ReadDevNames(settings->hDevNames)
                                                     : DeviceNames{kDriverName, kPdfDevice, answer.pdfPath};
    FillRecord(settings, printer, names);
    return true;
  }
  QPrinter printer(QPrinter::HighResolution);
  OpenOn(printer, *settings);
  QPrintDialog dialog(&printer, OwnerFrame(settings->hwndOwner));
  QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
  options.setFlag(QAbstractPrintDialog::PrintSelection, !(settings->Flags & PD_NOSELECTION));
  options.setFlag(QAbstractPrintDialog::PrintPageRange, !(settings->Flags & PD_NOPAGENUMS));
  dialog.setOptions(options);
  bool confirmed = ExecOverOwner(dialog, settings->hwndOwner) == QDialog::Accepted;
  if (!confirmed) return false;
  std::uint32_t chosen = printer.printRange() == QPrinter::Selection ? PD_SELECTION : 0;
  settings->Flags = (settings->Flags & ~(PD_SELECTION | PD_PAGENUMS)) | chosen;
  FillRecord(settings, printer, NamesOf(printer));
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
    // A printer the system does not know would be taken for a PDF file of
    // no name.
    const QString name = QString::fromStdString(device);
    if (QPrinterInfo::printerInfo(name).isNull()) {
      delete printer;
      return nullptr;
    }
    printer->setPrinterName(name);
    if (!printer->isValid()) {
      delete printer;
      return nullptr;
    }
  }
  ApplyDevMode(*printer, mode != nullptr ? *mode : DEVMODE{});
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
  const std::string namedFile = info && info->lpszOutput ? info->lpszOutput : "";
  if (!namedFile.empty()) {
    // An output file named by the program is a Windows-style path on a
    // configured drive, like every other file it names.
    std::optional<std::filesystem::path> file = ResolveWinPath(namedFile);
    if (!file) {
      NoteFailure(job, {PrintFault::kFileNotWritten, std::string(), namedFile});
      return SP_ERROR;
    }
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file->string()));
  }
  job->namedFile = namedFile;
  if (!BeginPrinterPainting(dc)) {
    NoteFailure(job, JobFailure(dc, namedFile));
    return SP_ERROR;
  }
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
  if (!EndPrinterPainting(dc)) {
    NoteFailure(job, JobFailure(dc, job->namedFile));
    return SP_ERROR;
  }
  return 1;
}

int AbortDoc(HDC dc) {
  PrintJob* job = PrintJobOf(dc);
  if (!job) return SP_ERROR;
  AbandonPrintJob(dc);
  job->started = false;
  return 1;
}

PrintFailure PrintFailureOf(HDC dc) {
  const PrintJob* job = PrintJobOf(dc);
  return job != nullptr ? job->failure : PrintFailure{};
}

PrintFailure NoPrinterFailure(const std::string& device) {
  return {PrintFault::kNoPrinter, device == kPdfDevice ? std::string() : device, std::string()};
}

std::string PrintFailureText(const PrintFailure& failure) {
  switch (failure.fault) {
    case PrintFault::kNone:
      return "";
    case PrintFault::kNoPrinter:
      return failure.printer.empty() ? kNoPrinterText : FormatC(kPrinterMissingText, failure.printer.c_str());
    case PrintFault::kPrinterRefused:
      return kPrinterRefusedText;
    case PrintFault::kFileNotWritten:
      return FormatC(kFileNotWrittenText, failure.file.c_str());
  }
  return "";
}

}  // namespace korv
