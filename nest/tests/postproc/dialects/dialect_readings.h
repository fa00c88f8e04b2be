// How the tape viewer reads each dialect's tapes back: the reader of its
// dialect (chosen by the class, not by looking at the tape), whether its
// blocks are word-address ones or the Burny family's ESSI numbers, and how
// a reclamped tape says where each clamp position begins.
#pragma once

#include "nest/postproc/machine_kinds.h"
#include "tapetools/tape/tape_loader.h"

namespace korv::testing {

struct DialectReading {
  int kind;
  void (*reader)(TapeLoad&);
  bool wordAddress;
  // The block (its block number left off) the class writes when the plate
  // is reclamped; null for a class that writes none, whose absolute tapes
  // are in plate coordinates. The Burny family's is the program stop a
  // stop marker writes too.
  const char* reclampBlock;
  // The reader moves what follows a reclamp block by a distance the tape
  // names (the laser's G29 X), drawing the shift as a line of its own.
  bool readerShiftsAtReclamp;
};

inline const DialectReading kDialectReadings[] = {
    {kBurnyKind, ParseEssiTape, false, "0", false},
    {kFarleyKind, ParseFarleyWordAddress, true, nullptr, false},
    {kNce500Kind, ParseEssiTape, false, "0", false},
    {kNceBurnyKind, ParseEssiTape, false, "0", false},
    {kLaserKind, ParseBystronicWordAddress, true, "G4M19", true},
    {kNum1060Kind, ParseNumWordAddress, true, "Reclamp", false},
    {kDigiSafKind, ParseNumWordAddress, true, "Reclamp", false},
};

// The row of `kind`; null for a kind without one.
inline const DialectReading* ReadingOf(int kind) {
  for (const DialectReading& r : kDialectReadings) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

inline bool IsWordAddressKind(int kind) {
  const DialectReading* r = ReadingOf(kind);
  return r != nullptr && r->wordAddress;
}

}  // namespace korv::testing
