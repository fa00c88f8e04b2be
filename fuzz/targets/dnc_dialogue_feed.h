// Runs a DNC server's machine dialogue on the bytes of a fuzz input, as if a
// machine control sent them: a twin-mode server on a private installation
// (its two serial lines on pseudo-terminals), port 2 fixed to one machine
// type, the real dialogues, the batch post box, and the loop's stepped clock.
// The input's bytes reach the port through AppendPortInput, where the serial
// and socket readers hand over what arrives; the server's replies go out on
// the real line and are drained.
//
// Input: the machine's bytes as they are, except that 0xFF n (n > 0) lets
// n x 100 ms of the server's time pass before the next bytes arrive, and
// 0xFF 0x00 stands for the byte 0xFF; two minutes of waiting in all at
// most. Bytes between markers arrive together. After the last bytes the server runs until the port is idle
// again, or a minute of its time has passed.
#pragma once

#include <string>
#include <string_view>

namespace korv::fuzz {

struct DncFeedSetup {
  std::string machineType;  // the name in the settings ("Burny", "TNC410", ...)
  std::string settings;     // sections added to jobqueue32.ini
  std::string jobQueueSettings = "UpLoadDirectory=UPL\r\n";  // added to [JobQueue]
};

void FeedDncDialogue(const DncFeedSetup& setup, std::string_view bytes);

}  // namespace korv::fuzz
