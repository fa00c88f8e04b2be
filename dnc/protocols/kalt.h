#pragma once
// The Kalt sectioned download: the control asks by drive, contract and
// job; the host has the batch processor make the program and hands it over
// one section at a time, remembering in a pointer file per port where the
// next section begins.
#include <cstdint>
#include <optional>
#include <string>

#include "dnc/core/dnc_state.h"

namespace korv {

class DncServer;

void ServeKaltPort(DncServer& server, int16_t port);

// Leading "0"s removed, then one leading "?".
std::string StripKaltField(const std::string& text);

// The pointer file of a port: PointerDir + "\port" + nn + ".ptr", ports of
// the second multiplexer counting from 51.
std::string KaltPointerPath(const DncHostState& state, int16_t port);

// The pointer value stored for the port's current drive, contract and job
// (empty for another job, a missing file or one of fewer than four lines);
// nothing when the file exists but cannot be read.
std::optional<std::string> ReadKaltPointer(DncServer& server, int16_t port);
// False when the file could not be written.
bool WriteKaltPointer(DncServer& server, int16_t port, const std::string& value);

}  // namespace korv
