// The tape: its path, the outputs of a run (tape file and device), the
// header lines, lines written one call late with CR LF, software parity for
// the device, and the end of the program.
#include "common/device/software_parity.h"
#include "common/model/element.h"
#include "common/paths/data_paths.h"
#include "common/settings/job_queue_value.h"
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "nest/postproc/nest_post_processor.h"
#include "nest/postproc/tape_device.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/win_path.h"
#include "platform/fs/write_protection.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr const char* kOpenTapeCaption = "Open Tape File";
constexpr const char* kOpenTempCaption = "Open GNT Temp File";
constexpr const char* kReinitialiseText = "Attempt to reinitialise BurnyPP object!";
constexpr const char* kCantOpenText = "Can't open file\n%s";
constexpr const char* kBadDeviceText = "The device identifier is invalid or unsupported.";
constexpr const char* kDeviceLockedText = "The hardware is not available (is locked by another device).";
constexpr const char* kCommErrorText = "Unhandled comms error #%d.";
constexpr const char* kSetCommStateText = "SetCommState error #%d.";
constexpr const char* kDeviceWriteText = "Can't write to the device\n%s";
constexpr const char* kPostProcessingCaption = "Post Processing";
constexpr const char* kProcessedText = "Post processed nest to %s";
constexpr const char* kCompletedText = "Post processing completed";
// The cut comes before CR LF is added, so a full line leaves as 79 characters plus the two of the
// line end.
constexpr std::size_t kLineLength = 79;

// Only a backslash counts as a separator. "C:\A\B.GNT" gives "C:\A", and a path without a
// backslash gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The pointer leads into the program configuration itself, so a change made through it stays there
// until it is put back. An index outside CommLines gives nullptr, which each caller has to test.
SerialLineSettings* DeviceLine(int device) {
  auto& lines = ProgramConfiguration().site.CommLines;
  return device >= 0 && device < static_cast<int>(lines.size()) ? &lines[static_cast<std::size_t>(device)]
                                                                 : nullptr;
}

}  // namespace

// The tape name is the nest name up to its first dot, in capitals: "plate7.nst" becomes "PLATE7",
// and a name without a dot is taken whole. The return value is 1 even for an unusable path; that
// verdict goes into tapePathValid_, which OpenTapeOutput reads.
int NestPostProcessor::BuildTapePath(std::string_view drive, std::string_view directory) {
  tapeName = UpperAscii(nestName.substr(0, nestName.find('.')));
  const DataTreePath tape = DataTreePath(drive, ProgramConfiguration().system.NestRootDir)
                                .Production()
                                .Directory(directory)
                                .Folder(DataFolder::Tape)
                                .File(tapeName + settings.fileExtension);
  // Kept as written even when the path is refused, because the messages to the user show this
  // text.
  tapePath = tape.AsWritten();
  // A drive, folder or name that could lead out of the data tree names no
  // tape: creating it fails like a tape that cannot be opened.
  tapePathValid_ = tape.Text().has_value() && !tapeName.empty() && tapePath.size() < 260;
  return 1;
}

// Returns 0 when the user aborts at the first question or when the serial line cannot be opened or
// set up. Abort at the tape question only leaves tapeOpen_ false: the run goes on to the device,
// and FlushHeldLine then adds nothing to tape_.
int NestPostProcessor::OpenTapeOutput() {
  if (tapeOpen_ &&
      Ask(kReinitialiseText, kOpenTapeCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == IDABORT) {
    return 0;
  }
  if (output.tapeFile != 0) {
    tapeOpen_ = false;
    for (;;) {
      // The tape itself is written whole when the program ends; here its
      // folder must be there to take it, and a tape there may be written
      // over: a plain file this user may write, not a link or a folder.
      std::optional<std::filesystem::path> folder;
      std::optional<std::filesystem::path> tape;
      // For a refused path both optionals stay empty, so the test below fails and the question is
      // asked without a look at the disk.
      if (tapePathValid_) {
        folder = ResolveWinPath(FolderOf(tapePath));
        tape = ResolveWinPath(tapePath);
      }
      std::error_code ec;
      // The error_code form makes a failed lookup count as "no folder" instead of throwing out of
      // the loop.
      if (folder && std::filesystem::is_directory(*folder, ec) &&
          !(tape && (IsLinkOrNotAFile(*tape) || IsWriteProtected(*tape)))) {
        tape_.clear();
        tapeOpen_ = true;
        break;
      }
      std::string text = FormatC(kCantOpenText, tapePath.c_str());
      if (tape) text = WithLinkOrNotAFileLine(text, *tape);
      if (Ask(text, kOpenTapeCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == IDABORT) {
        break;
      }
    }
  }
  // State left by an earlier run is cleared before the first line. With haveHeldLine_ still set,
  // the first WriteTapeLine would flush a line of the previous tape into this one.
  tapeWritten_ = false;
  queueEntryResult_ = 1;
  programEnded_ = false;
  haveHeldLine_ = false;
  deviceThroughTempFile = 0;
  if (output.device == 0) return 1;

  SiteSettings& site = ProgramConfiguration().site;
  auto device = std::make_unique<TapeDevice>();
  // Device 1 takes the temporary file only when NetworkTapePunch is set, and devices above 1 take
  // it in every case. Device 0 goes on to the serial code below.
  if ((site.CurrentDevice == 1 && site.NetworkTapePunch != 0) || site.CurrentDevice > 1) {
    // This route reads no DCB, so the parity mode that FlushHeldLine applies is fixed here.
    parityMode = 2;
    deviceThroughTempFile = 1;
    for (;;) {
      std::string error;
      if (device->OpenTempFile(&error)) {
        device_ = std::move(device);
        break;
      }
      if (Ask(FormatC(kCantOpenText, device->tempFileName().c_str()), kOpenTempCaption,
              MB_ABORTRETRYIGNORE | MB_ICONSTOP) == IDABORT) {
        break;
      }
    }
    return 1;
  }

  SerialLineSettings* line = DeviceLine(site.CurrentDevice);
  // This starting value serves a device without a settings line: OpenSerial is then not called,
  // and the message is the one for an invalid device.
  int errorNumber = kSerialNoDevice;
  if (line == nullptr || !device->OpenSerial(SerialPortNameOf(line->Settings), &errorNumber)) {
    const std::string text = errorNumber == kSerialNoDevice ? kBadDeviceText
                             : errorNumber == kSerialInUse  ? kDeviceLockedText
                                                            : FormatC(kCommErrorText, errorNumber);
    Ask(text, kOpenTapeCaption, MB_OK | MB_ICONWARNING);
    return 0;
  }
  // Parity goes into bit 7 of each character here; the line carries one
  // more data bit and no parity of its own.
  savedDcb_ = line->dcb;
  // From here the DCB in the configuration may differ from the saved copy. The failure path below
  // and EndProgram both go through RestoreDeviceSettings to undo that.
  deviceSettingsChanged_ = true;
  parityMode = 0;
  if (line->dcb.Parity == kOddParity || line->dcb.Parity == kEvenParity) {
    parityMode = static_cast<unsigned char>(line->dcb.Parity);
    // Seven data bits become eight to make room for the parity bit; a line already at eight stays
    // at eight.
    line->dcb.ByteSize = std::min(line->dcb.ByteSize + 1, 8);
    line->dcb.Parity = kNoParity;
  }
  std::string error;
  if (!device->SetCommState(line->dcb, &error)) {
    RestoreDeviceSettings();
    device->Close();
    Ask(FormatC(kSetCommStateText, kSerialBadSettings), kOpenTapeCaption, MB_OK | MB_ICONWARNING);
    return 0;
  }
  device_ = std::move(device);
  return 1;
}

// The flag makes a second call do nothing. The line is looked up again by CurrentDevice, so that
// setting must still be what it was at opening, or the saved DCB lands on another line.
void NestPostProcessor::RestoreDeviceSettings() {
  if (!deviceSettingsChanged_) return;
  if (SerialLineSettings* line = DeviceLine(ProgramConfiguration().site.CurrentDevice)) line->dcb = savedDcb_;
  deviceSettingsChanged_ = false;
}

void NestPostProcessor::CloseDevice() {
  if (device_) device_->Close();
  device_.reset();
}

// Device output of this file ends up here. Bytes go out as they are, so parity must already be in
// them. Without a device the call does nothing; a failed write goes to AbandonRun with the error
// text.
void NestPostProcessor::WriteDeviceBytes(std::string_view bytes, bool oneByOne) {
  if (output.device == 0 || !device_) return;
  std::string error;
  if (!device_->Write(bytes, oneByOne, &error)) AbandonRun(FormatC(kDeviceWriteText, error.c_str()), kPostProcessingCaption);
}

void NestPostProcessor::WriteTapeHeader() {
  const NestData& n = nest_->nest;
  // With program id "A12", tape "PLATE7", looping on and a left start this reads "-PA12 PLATE7 .
  // LP LFT"; without looping it is "-PA12 PLATE7 . LFT".
  lineBuffer = FormatC("-P%s %s .%s%s", std::string(n.programId).c_str(), tapeName.c_str(),
                       options.looping != 0 ? " LP" : "", startCorner == kStartLeft ? " LFT" : " RGT");
  const std::string header = lineBuffer;
  // The 0 keeps this line and the size line below off the device; they go into the tape file
  // alone.
  if (settings.noTapeHeader == 0) WriteTapeLine(header, 0);
  const SiteSettings& site = ProgramConfiguration().site;
  if (site.CurrentDevice == 1) {
    // Lengths are counted in tens of NUL bytes: a GntLeaderLen of 5 sends 50.
    WriteBlankTape(site.GntLeaderLen * 10);
    if (site.GntManReadables != 0) OutputReadableHeader(header);
    WriteBlankTape(site.GntExtraLen * 10);
  }
  lineBuffer = FormatC("***  %d, %d, %d", TapeTruncated(n.size[0]), TapeTruncated(n.size[1]), headerMachineCode);
  if (settings.noTapeHeader == 0) WriteTapeLine(lineBuffer, 0);
}

// Each call writes the line of the call before and then keeps its own, together with that line's
// device flag. After the last call one line is therefore still waiting, and another call is needed
// to bring it out. Device errors thus show up one line late.
int NestPostProcessor::WriteTapeLine(std::string_view text, int toDevice) {
  ++tapeLineCount;
  if (haveHeldLine_) FlushHeldLine();
  heldLine = CutText(std::string(text), kLineLength);
  heldToDevice = toDevice;
  haveHeldLine_ = true;
  return 1;
}

// The tape takes the text before parity is put into it in place, so the file keeps plain
// characters. haveHeldLine_ stays set, and a second call without a new line would write the same
// text again.
void NestPostProcessor::FlushHeldLine() {
  std::string formed = heldLine + "\r\n";
  if (output.tapeFile != 0 && tapeOpen_) tape_ += formed;
  if (heldToDevice != 0 && output.device != 0 && device_) {
    ApplyParityToText(formed, parityMode);
    WriteDeviceBytes(formed, true);
  }
}

int NestPostProcessor::WriteTapeBuffer(int toDevice) { return WriteTapeLine(lineBuffer, toDevice); }

// These bytes get neither parity nor CR LF and do not pass through the held line, so they reach
// the device ahead of a line still waiting there.
void NestPostProcessor::WriteTapeBytes(std::string_view bytes) { WriteDeviceBytes(bytes, deviceThroughTempFile == 0); }

// The test also keeps a negative count from turning into a huge unsigned length.
void NestPostProcessor::WriteBlankTape(int count) {
  if (count > 0) WriteDeviceBytes(std::string(static_cast<std::size_t>(count), '\0'), true);
}

void NestPostProcessor::EndProgram() {
  // This call pushes out the last real line. What lineBuffer holds now merely takes its place as
  // the held line and is not written by it.
  WriteTapeBuffer(1);
  programEnded_ = true;
  // Must be empty before WriteTapeAndJob: a reason found afterwards is what turns the plain
  // success message into the one about a tape without a job.
  noJobReason_.clear();
  if (output.tapeFile != 0 && tapeOpen_) {
    WriteTapeAndJob();
    const std::string processed = FormatC(kProcessedText, tapePath.c_str());
    Status(noJobReason_.empty() ? processed : FormatC(kTapeWithoutJobFormat, processed.c_str(), noJobReason_.c_str()));
  } else {
    Status(kCompletedText);
  }
  tapeOpen_ = false;
  // Only the serial route changes a DCB. The device itself stays open here; CloseDevice ends it.
  if (output.device != 0 && deviceThroughTempFile == 0) RestoreDeviceSettings();
}

// Drops the text collected in memory and the flags that go with it; no file is touched here.
void NestPostProcessor::DiscardTape() {
  tape_.clear();
  tapeOpen_ = false;
  tapeWritten_ = false;
}

}  // namespace korv
