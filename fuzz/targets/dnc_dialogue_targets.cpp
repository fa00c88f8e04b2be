// The DNC server's machine dialogues, each fed a machine's bytes (see
// dnc_dialogue_feed.h for the input's form).
#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/dnc_dialogue_feed.h"

namespace korv::fuzz {

namespace {

void FeedType(const char* type, std::string_view bytes) { FeedDncDialogue({type, "", "UpLoadDirectory=UPL\r\n"}, bytes); }

// The batch processor's post box, for the dialogues that have programs made.
const char kBatchSettings[] =
    "[BatchProcessor]\r\nInputPostBox=c:\\batch\\in\r\nOutputPostBox=c:\\batch\\out\r\nCheckInterval=1\r\n"
    "ProcessInterval=60\r\n";
const char kBatchOn[] = "UpLoadDirectory=UPL\r\nBatchProcessor=True\r\n";

}  // namespace

void FuzzDncBurny(std::string_view bytes) { FeedType("Burny", bytes); }
void FuzzDncBurny4(std::string_view bytes) { FeedType("Burny4", bytes); }
void FuzzDncLynx(std::string_view bytes) { FeedType("Lynx", bytes); }
void FuzzDncFarley(std::string_view bytes) { FeedType("Farley", bytes); }
void FuzzDncMesser(std::string_view bytes) { FeedType("Messer", bytes); }
void FuzzDncTerminal(std::string_view bytes) { FeedType("Terminal", bytes); }
void FuzzDncTnc(std::string_view bytes) { FeedType("TNC246", bytes); }

// Packets and workspace requests of the RTU/BTR link.
void FuzzDncRtuBtr(std::string_view bytes) {
  FeedDncDialogue({"RTU/BTR", "[WorkSpace]\r\nTempFilePath=c:\\ws\r\n[DefaultWorkSpace]\r\nDefault=c:\\ws\\a\\*.nc\r\n"
                               "Q=jobqueue\r\n",
                   "UpLoadDirectory=UPL\r\n"},
                  bytes);
}

// The four ESAB controls speak the UDL dialogue with small differences:
// the first byte of the input chooses one, the rest is what it sends.
void FuzzDncEsab(std::string_view bytes) {
  static const char* const kTypes[] = {"ESAB500", "ESAB520", "ESAB280", "ESAB290"};
  if (bytes.empty()) return;
  FeedType(kTypes[static_cast<unsigned char>(bytes[0]) % 4], bytes.substr(1));
}

void FuzzDncKalt(std::string_view bytes) {
  FeedDncDialogue({"Kalt", std::string(kBatchSettings) + "[Kalt]\r\nPointerDir=c:\\ptr\r\n", kBatchOn}, bytes);
}

// A TNC 410 with a Vorn settings file: request names are Vorn commands.
void FuzzDncVorn(std::string_view bytes) {
  FeedDncDialogue({"TNC410", "[TNC410]\r\nPointerFile=c:\\vorn\\vorn.ini\r\n" + std::string(kBatchSettings), kBatchOn},
                  bytes);
}

}  // namespace korv::fuzz
