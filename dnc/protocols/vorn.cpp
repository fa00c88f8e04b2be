/*
 * Treats the program name of a TNC410 download request as a command. A leading & submits a batch
 * job, which PollVornBatch follows until its output can be sent as a tape; other names change a
 * setting or just ask for the status, and the reply ends the session. Settings are read from the
 * port's section of the pointer file before each command and written back after a change. The
 * batch request of the port carries them, with datum and cropmill packed into the one Quantity
 * text.
 */
#include "dnc/protocols/vorn.h"

#include <cstdlib>

#include "dnc/batch/batch_post_box.h"
#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"
#include "dnc/protocols/tnc.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/profile/profile.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::string Block(const std::string& message) { return FrameTncText(std::string(1, kSoh) + message); }

std::string Section(int16_t n) { return "Port" + ZeroPadded(n, 2); }

std::string DatumName(long datum) {
  switch (datum) {
    case 1: return "DAT";
    case 2: return "CTR";
    case 3: return "FAR";
    default: return "";
  }
}

// The cast keeps characters above 127 from counting as negative and so as control characters.
bool HoldsControlChar(const std::string& text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) < 32 || ch == '\x7F') return true;
  }
  return false;
}

std::optional<std::filesystem::path> VornFile(const DncServer& server) {
  return ResolveProgramPath(server.state().PointerFile);
}

// The port's drive, contract and quantity from the Vorn settings file into
// its batch request.
void LoadVornSettings(DncServer& server, int16_t n) {
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  std::optional<std::filesystem::path> file = VornFile(server);
  // Without a usable path the defaults stand. Nine characters of Quantity hold a datum digit, the
  // dot, the sign digit and six digits of cropmill.
  auto read = [&](const char* key, const char* def, size_t width) {
    std::string value = file ? TrimApiBuffer(GetPrivateProfileString(Section(n), key, def, *file)) : def;
    return value.substr(0, width);
  };
  r.Drive = read("Drive", "C", 1);
  r.Contract = read("Contract", "TEST", 7);
  r.Quantity = read("Quantity", "1.00", 9);
}

void SaveVornSettings(DncServer& server, int16_t n) {
  const BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  std::optional<std::filesystem::path> file = VornFile(server);
  std::string why = "invalid path";
  // Writing stops at the first failure, so keys before it are already changed; the initial reason
  // remains only when there is no path.
  bool ok = file && WritePrivateProfileString(Section(n), "Drive", r.Drive, *file, &why) &&
            WritePrivateProfileString(Section(n), "Contract", r.Contract, *file, &why) &&
            WritePrivateProfileString(Section(n), "Quantity", r.Quantity, *file, &why);
  if (!ok) server.LogTransaction(n, "Vorn Settings " + server.state().PointerFile + " Not Written: " + why);
}

void SendVornStatus(DncServer& server, int16_t n, int kind) {
  PortRecord& p = server.port(n);
  const BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  std::string message;
  if (kind == 1) {
    message = "Vorn Status: Drive=" + r.Drive + " Contract=" + r.Contract;
  } else {
    message = "Vorn Status: Cropmill=" + std::to_string(GetVornCropmill(r.Quantity)) +
              " Datum=" + DatumName(GetVornDatum(r.Quantity));
  }
  p.InputText.clear();
  SendThen(p, Block(message), kPhaseRelease);
}

}  // namespace

// The whole part is the datum, the digit after the dot the sign and the rest the size: datum 2
// with cropmill -5 becomes 2.15.
std::string SetVornQuantity(long datum, long cropmill) {
  return std::to_string(datum) + "." + (cropmill < 0 ? "1" : "0") + std::to_string(std::labs(cropmill));
}

long GetVornDatum(const std::string& quantity) {
  size_t dot = quantity.find('.');
  // A text with no datum before the dot counts as datum 1.
  if (dot == std::string::npos || dot < 1) return 1;
  return AtoiC(quantity.substr(0, dot));
}

long GetVornCropmill(const std::string& quantity) {
  size_t dot = quantity.find('.');
  // Needs the sign digit and at least one more after the dot. For 2.15 the size is read from the
  // 5, and the sign digit 1 makes it -5.
  if (dot == std::string::npos || dot < 1 || quantity.size() < dot + 3) return 0;
  long value = AtoiC(quantity.substr(dot + 2));
  return quantity[dot + 1] == '1' ? -value : value;
}

void HandleVornCommand(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  const std::string name = p.ProgramName;
  // Loaded first because a batch job runs with these values and a setting command replaces only
  // one of them.
  LoadVornSettings(server, n);
  const char first = name.empty() ? '\0' : name[0];
  const int kind = first == '\0' || first == '#' || first == '$' || first == '&' ? 1 : 2;
  // Such a command would break the settings or the request file.
  if (name.empty() || HoldsControlChar(name)) {
    SendVornStatus(server, n, kind);
    return;
  }
  if (first == '&') {
    r.Job = name;
    r.Process = 1;
    r.Request = 5;
    // PollVornBatch takes an empty result as still running, so an earlier job's answer must be
    // gone before the submit.
    r.Result.clear();
    server.RunBatchProcessor(kBatchSubmit, n);
    p.Phase = kPhaseBatchPoll;
    server.ShowStatus("Batch Processing");
    server.ShowPortActivity(n, "Batch Process..");
    return;
  }
  // A lone prefix asks for the status without changing anything; a lone & has already been
  // submitted above.
  if (name.size() == 1) {
    SendVornStatus(server, n, kind);
    return;
  }
  const std::string text = name.substr(1);
  if (first == '#') {
    r.Drive = text;
  } else if (first == '$') {
    r.Contract = text;
  } else if (first == '%') {
    // Only the cropmill half changes; the datum is unpacked and packed again.
    r.Quantity = SetVornQuantity(GetVornDatum(r.Quantity), AtoiC(text));
  } else {
    long datum = GetVornDatum(r.Quantity);
    // The letter is the second character of the name. Any other letter keeps the stored datum,
    // unless that lies outside 1 to 3.
    switch (text[0]) {
      case 'D': datum = 1; break;
      case 'C': datum = 2; break;
      case 'F': datum = 3; break;
      default:
        if (datum < 1 || datum > 3) datum = 1;
        break;
    }
    r.Quantity = SetVornQuantity(datum, GetVornCropmill(r.Quantity));
  }
  SaveVornSettings(server, n);
  SendVornStatus(server, n, kind);
}

void PollVornBatch(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // Restarted on each poll, so a long batch run does not time the port out.
  server.ResetPortTimer(n);
  server.RunBatchProcessor(kBatchPoll, n);
  const BatchRequest& r = server.state().BatchRequests[static_cast<size_t>(n)];
  if (r.Result.empty()) return;
  if (r.Result != "OK") {
    SendThen(p, Block("Vorn Error: " + r.Result), kPhaseRelease);
    return;
  }
  if (!server.OpenTapeFile(n, r.OutputFile)) {
    server.LogTransaction(n, "Vorn Program " + r.OutputFile + " Not Found");
    // Serve answers this phase through Abandon, so the control still gets a reply.
    p.Phase = kPhaseRefused;
    return;
  }
  server.SkipTapeCommentLines(n);
  // From here Serve treats the output like any opened tape: ACK first, then the lines.
  p.Phase = kPhaseTapeOpen;
  server.ShowStatus("Downloading Batch Program");
  server.ShowPortActivity(n, "Downloading");
}

}  // namespace korv
