#pragma once
// What the machine controls and the server say to each other that more
// than one test spells: the dialogues' prompts, menus, requests and packets,
// as each protocol's tests and the faults test (dialogue_faults_test.cpp)
// expect them.
#include <string>

#include "dnc/protocols/esab.h"
#include "dnc/tests/protocols/control_chars.h"

namespace korv::dnctest {

// Burny 4: the banner that requests program `number`.
inline std::string BurnyIVBanner(const std::string& number) {
  const std::string bells(10, '\x07');
  return bells + "\r\n---- REQUESTING DOWNLOAD OF PROGRAM- " + number + " ----\r\n\r\n" + "DOWNLOAD LINK READY...." +
         std::string(8, ' ') + "\r\n" + bells;
}

inline const std::string kLynxDownloadPrompt = "\r\nProgram ID to Download: " + kEtx;
inline const std::string kLynxUploadPrompt = "\r\nProgram ID to Upload: " + kEtx;

inline const std::string kMesserPrompt = "\f\r\nDownload Program Name\r\n>";
inline const std::string kMesserLoaded = "\r\nProgram loaded. Press any key.";

// Farley: the control's acknowledgement and the server's.
inline const std::string kFarleyAck = "ABAKp\r";
inline const std::string kFarleyServerAck = "AAAKq\r";

inline const std::string kTerminalSignOn = "\x12\x12\x12";
inline const std::string kTerminalMenu =
    "OK\n\nRemote Multiport DNC Terminal Option Menu\n\n\x04   1. Download\n\x04   2. Terminate DNC Mode\n\n"
    "\x04Select option >\x04\x05";
inline const std::string kTerminalPrompt = "1\n\nEnter program ID to DownLoad >\x04\x17";
inline const std::string kTerminalStart = "Press Any Key To Start.\n\x04\x05";

// ESAB: the rig's tape ("N1", "N2") in one packet, and job 42's identifier.
inline const std::string kEsabTapePacket = "06N1!N2!" + EsabPacketChecksum("N1!N2!") + "\r";
inline const std::string kEsabId42 = "       42";

// Kalt: the request of job JOB1 of contract 12345 on drive C.
inline const std::string kKaltRequest = "\x1b" "1" "000C12345" "00000JOB1" "\x03";

}  // namespace korv::dnctest
