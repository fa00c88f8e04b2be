// The tape: opening, held-back lines, codes with their tokens, finishing and
// the auxiliary copy.

#include "common/device/tape_close_text.h"
#include "common/settings/job_queue_value.h"
#include "common/model/element.h"
#include "common/paths/data_paths.h"
#include "design/drill/drill_post_processor.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/path_name.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/fs/write_protection.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"
#include "platform/text/whole_number.h"

namespace korv {

namespace {

constexpr const char* kOpenTapeCaption = "Open Tape File";
constexpr const char* kTapeNumberText = "Number too large for the tape";
constexpr const char* kAuxCaption = "Create Auxiliary Tape";

std::string Cut(std::string text, std::size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

// The folder part of a Windows-style path.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::optional<std::string> ReadHostFile(const std::filesystem::path& path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

int DrillPostProcessor::CheckedMessage(const std::string& text, const std::string& caption, UINT type) {
  if (env_.ui == nullptr) return kAnswerAbort;
  return env_.ui->ShowMessageBox(text, caption, type);
}

void DrillPostProcessor::ShowStatus(const std::string& text) {
  if (env_.ui != nullptr) env_.ui->ShowStatusText(text);
}

int DrillPostProcessor::OpenTapeFile(HWND owner) {
  owner_ = owner;
  if (tapeOpen_) {
    int answer = CheckedMessage("Attempt to reinitialise PP object!", kOpenTapeCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP);
    if (answer == kAnswerAbort) {
      tapeOpen_ = false;
      tape_.clear();
      return 0;
    }
  }
  if (fileFlag != 0) {
    if (!tapePathValid_) {
      CheckedMessage(FormatC("'%s' is not a valid filename", tapePath_.c_str()), kOpenTapeCaption,
                     MB_OK | MB_ICONSTOP);
      return 0;
    }
    // The tape is created when the run ends well; here its folder must be
    // there to take it, and a tape there may be written over: a plain file
    // this user may write, not a link or a folder.
    for (;;) {
      auto folder = ResolveWinPath(FolderOf(tapePath_));
      auto tape = ResolveWinPath(tapePath_);
      std::error_code ec;
      if (folder && std::filesystem::is_directory(*folder, ec) &&
          !(tape && (IsLinkOrNotAFile(*tape) || IsWriteProtected(*tape)))) {
        break;
      }
      std::string text = FormatC("Can't open file\n%s", tapePath_.c_str());
      if (tape) text = WithLinkOrNotAFileLine(text, *tape);
      int answer = CheckedMessage(text, kOpenTapeCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP);
      if (answer == kAnswerAbort) return 0;
    }
    tape_.clear();
    tapeOpen_ = true;
    tapeWritten_ = false;
    haveHeldLine_ = false;
  }
  if (deviceFlag != 0 && env_.device != nullptr) {
    if (env_.device->Open(*this) == 0) return 0;
    deviceOpen_ = true;
  }
  return 1;
}

void DrillPostProcessor::WriteTapeHeader() {
  headerText_ = Cut(FormatC("-P%s %s", progID_.c_str(), TapeName().c_str()), 255);
  if (noTapeHeader == 0) FlushTapeLine(0);
  if (deviceFlag != 0 && deviceOpen_ && env_.device != nullptr) env_.device->WriteHeader(*this);
}

void DrillPostProcessor::EmitLine(const std::string& line, int toDevice) {
  if (fileFlag != 0 && tapeOpen_) {
    tape_ += line;
    tape_ += "\r\n";
  }
  if (toDevice != 0 && deviceFlag != 0 && deviceOpen_ && env_.device != nullptr) env_.device->WriteLine(*this, line);
}

void DrillPostProcessor::WriteTapeLine(std::string_view text, int toDevice) {
  ++lineCount_;
  if (haveHeldLine_) EmitLine(heldLine_, heldToDevice_);
  heldLine_ = Cut(std::string(text), 255);
  heldToDevice_ = toDevice;
  haveHeldLine_ = true;
}

void DrillPostProcessor::FlushTapeLine(int toDevice) { WriteTapeLine(headerText_, toDevice); }

void DrillPostProcessor::WriteCode(std::string_view code) {
  if (EqualsNoCase(code, "NONE")) return;
  std::size_t at = 0;
  for (;;) {
    std::size_t comma = code.find(',', at);
    std::string piece(code.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    std::string line = ExpandTemplate(piece);
    WriteTapeLine(line, 1);
    AddListingLine(-1, "");
    AddListingLine(0, line);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
}

std::string DrillPostProcessor::ExpandTemplate(std::string_view line) {
  if (line.find('@') == std::string_view::npos) return std::string(line);
  const Element* c = component_;
  const double extentX = c != nullptr ? c->cmp.upperRight.x - c->cmp.lowerLeft.x : 0;
  const double extentY = c != nullptr ? c->cmp.upperRight.y - c->cmp.lowerLeft.y : 0;
  const Element* description = c != nullptr ? c->cmp.description : nullptr;
  const Point datum = description != nullptr ? description->cmpDesc.drillDatum : Point{0, 0};
  // A number no tape number holds fails the tape rather than reach it
  // wrapped.
  auto whole = [this](double v) {
    const std::optional<int> number = TruncatedIfFits<int>(v);
    if (!number) FailOutput(kTapeNumberText);
    return FormatC("%d", number.value_or(0));
  };
  std::string out;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t open = line.find('@', at);
    if (open == std::string_view::npos) {
      out.append(line.substr(at));
      break;
    }
    out.append(line.substr(at, open - at));
    std::size_t close = line.find('@', open + 1);
    if (close == std::string_view::npos) {
      out.append(line.substr(open));
      break;
    }
    std::string_view token = line.substr(open, close - open + 1);
    auto is = [&](const char* name) { return EqualsNoCase(token, name); };
    std::string value;
    bool known = true;
    if (is("@ProgID@")) {
      value = progID_;
    } else if (is("@FilePath@")) {
      value = tapePath_;
    } else if (is("@CmpX@")) {
      value = whole(extentX);
    } else if (is("@CmpY@")) {
      value = whole(extentY);
    } else if (is("@HalfCmpX@")) {
      value = whole(std::trunc(extentX) / 2);
    } else if (is("@HalfCmpY@")) {
      value = whole(std::trunc(extentY) / 2);
    } else if (is("@BlockNo@")) {
      value = FormatC("%d", blockNumber_);
      blockNumber_ += blockIncrement_;
    } else if (is("@BlockNo2@") || is("@BlockNo3@") || is("@BlockNo4@") || is("@BlockNo5@")) {
      value = FormatC("%0*d", token[8] - '0', blockNumber_);
      blockNumber_ += blockIncrement_;
    } else if (is("@Thickness@")) {
      value = whole(thickness_);
    } else if (is("@DatumX@")) {
      value = whole(datum.x);
    } else if (is("@DatumY@")) {
      value = whole(datum.y);
    } else {
      known = false;
    }
    if (known) {
      out += value;
      at = close + 1;
    } else {
      out.append(token);  // an unknown token stays as written
      at = close + 1;
    }
  }
  return Cut(out, 79);
}

void DrillPostProcessor::StartProgram() {
  WriteTapeHeader();
  WriteCode(startCode_);
}

int DrillPostProcessor::EndPostProcess() {
  FlushTapeLine(1);
  int result = 1;
  replaceDeclined_ = false;
  queueEntryResult_ = 1;
  noJobReason_.clear();
  if (fileFlag != 0 && tapeOpen_) {
    result = WriteTapeAndJob();
    const std::string processed = FormatC("Post processed component to %s", tapePath_.c_str());
    if (replaceDeclined_) {
      // Nothing was written: the run asks for another name.
    } else if (result != 0 && !noJobReason_.empty()) {
      ShowStatus(FormatC(kTapeWithoutJobFormat, processed.c_str(), noJobReason_.c_str()));
    } else {
      ShowStatus(processed);
    }
  } else {
    ShowStatus("Post processing completed");
  }
  tapeOpen_ = false;
  if (deviceOpen_ && env_.device != nullptr) env_.device->RestoreSettings(*this);
  return result;
}

void DrillPostProcessor::DiscardTape() {
  FlushTapeLine(1);
  tape_.clear();
  tapeOpen_ = false;
  tapeWritten_ = false;
  if (deviceOpen_ && env_.device != nullptr) env_.device->RestoreSettings(*this);
}

int DrillPostProcessor::CreateAuxiliaryTape() {
  if (fileFlag == 0 || auxFilePath_.empty() || !tapeWritten_) return 0;
  const bool strip = noTapeHeader == 0 && auxNoTapeHeader_ != 0;
  std::optional<std::string> bytes;
  for (;;) {
    auto source = ResolveWinPath(tapePath_);
    if (source) bytes = ReadHostFile(*source);
    if (bytes) break;
    std::string text = FormatC("Can't open file\n%s", tapePath_.c_str());
    if (source) text = WithLinkOrNotAFileLine(text, *source);
    if (CheckedMessage(text, kAuxCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == kAnswerAbort) {
      return 0;
    }
  }
  const std::string name = (auxUseProgID_ != 0 ? progID_ : baseName_) + auxExtension_;
  auxiliaryPath_ = FormatC("%s\\%s", auxFilePath_.c_str(), name.c_str());
  std::string copy = *bytes;
  if (strip && !copy.empty() && copy[0] == '-') {
    std::size_t lf = copy.find('\n');
    copy.erase(0, lf == std::string::npos ? copy.size() : lf + 1);
  }
  for (;;) {
    std::string error;
    auto target = IsSafePathName(name) ? ResolveWinPath(auxiliaryPath_) : std::nullopt;
    const FileWrite wrote = target ? WriteFileAtomically(*target, copy, &error) : FileWrite{};
    // A copy in place is written, whatever the drive reported after it.
    if (wrote.Unconfirmed()) {
      CheckedMessage(UnconfirmedWriteText(auxiliaryPath_, errno), kAuxCaption, MB_OK | MB_ICONEXCLAMATION);
    }
    if (wrote.NewFileStands()) return 1;
    std::string text = FormatC("Can't create file\n%s", auxiliaryPath_.c_str());
    if (target) text = WithLinkOrNotAFileLine(text, *target);
    if (CheckedMessage(text, kAuxCaption, MB_ABORTRETRYIGNORE | MB_ICONSTOP) == kAnswerAbort) {
      return 0;
    }
  }
}

}  // namespace korv
