#include "dnc/core/machine_types.h"

namespace korv {
namespace {

constexpr const char* kUnavailable = "Unavailable";

const std::string kSoh(1, '\x01');
const std::string kStx(1, '\x02');
const std::string kEtx(1, '\x03');
const std::string kEot(1, '\x04');
const std::string kAck(1, '\x06');
const std::string kDc2(1, '\x12');
const std::string kNak(1, '\x15');
const std::string kEsc(1, '\x1B');

struct TypeRow {
  const char* name;
  const char* queue;
  // Request texts for transfer modes 1 to 6; nullptr is "Unavailable".
  std::string requests[6];
  std::string positive;
  std::string negative;
};

std::vector<TypeRow> Rows() {
  const std::string burny4 = std::string(10, '\x07') + "\r\n---- REQUESTING DOWNLOAD OF PROGRAM- ";
  const std::string u = kUnavailable;
  return {
      {"Manual", "", {"Receiving...", "Transmitting...", "Directory", "Delete File", "Signing On", "Signing Off"}, "", ""},
      {"Burny", "Burny", {"UPLOAD PROGRAM", "DOWNLOAD PROGRAM", u, u, u, u}, "", ""},
      {"Burny4", "Burny", {u, burny4, u, u, u, u}, "", ""},
      {"TNC246", "TNC", {u, u, u, u, kSoh, kEot}, kAck, kNak},
      {"TNC410", "TNC", {u, u, u, u, kSoh, u}, kAck, kNak},
      {"ESAB500", "ESAB", {"TH ", "FH ", "DH ", u, ">\r", "~\r"}, ">\r", "<\r"},
      {"Lynx", "Lynx", {"!R\\n", "!S\\n", u, u, u, u}, ">", "<"},
      {"Farley", "Farley", {"ABST", "ABSE", u, u, "ABTSU\r", u}, "ABAKp\r", "ABNKc\r"},
      {"Messer", "Messer", {u, "\r\n\r\n", u, u, "\r\r", u}, "", ""},
      {"Terminal", "Terminal", {u, u, u, u, kDc2 + kDc2 + kDc2, u}, kAck, ""},
      {"Loopback", "", {u, u, u, u, u, u}, "U", "NAK"},
      {"ESAB520", "ESAB", {"TH ", "FH ", "DH ", "BR ", "~\r", "~end\r"}, ">\r", "<\r"},
      {"RTU/BTR", "RTU/BTR", {u, u, u, u, kStx + "000000" + kEtx, kStx + "010001" + kEtx}, "", ""},
      {"Kalt", "Kalt", {u, kEsc + "1", u, u, u, u}, kAck, kNak},
      {"ESAB280", "ESAB", {"TH ", "FH ", "DH", u, ">\r", "~\r"}, ">\r", "<\r"},
      {"ESAB290", "ESAB", {"TH ", "FH ", "DH ", "BR ", "~\r", "~end\r"}, ">\r", "<\r"},
      {"Disabled", "", {u, u, u, u, u, u}, "", ""},
  };
}

}  // namespace

void FillMachineTypeTable(DncHostState& state) {
  std::vector<TypeRow> rows = Rows();
  for (int t = 0; t < kMachineTypeCount; ++t) {
    const TypeRow& row = rows[static_cast<size_t>(t)];
    state.MachineTypeNames[t] = row.name;
    state.DefaultQueues[t] = row.queue;
    for (int m = 1; m <= kTransferModeCount; ++m) state.RequestTexts[m][t] = row.requests[m - 1];
    state.ReplyTexts[t][0] = row.positive;
    state.ReplyTexts[t][1] = row.negative;
  }
}

std::string GetMachineTypeText(const DncHostState& state, int type, int mode) {
  if (!ValidMachineType(type) || mode < 1 || mode > kTransferModeCount) return {};
  const std::string& text = state.RequestTexts[mode][type];
  size_t slash = text.find('\\');
  return slash == std::string::npos ? text : text.substr(0, slash);
}

}  // namespace korv
