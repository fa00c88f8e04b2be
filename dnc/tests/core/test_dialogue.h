#pragma once
// A test dialogue in the shape of the Burny control's: the request text is
// followed by the program name and CR; tape lines go out with CR LF and no
// reply; an upload ends with a line "EOF"; EOT ends every dialogue.
#include <cstdint>

#include "dnc/core/dnc_server.h"
#include "platform/forms/runtime/local_date_time.h"

namespace korv::dnctest {

void ServeTestBurnyPort(DncServer& server, int16_t port);

// The moment the test installations start at.
inline constexpr LocalDateTime kFixtureStart{2011, 1, 5, 8, 9, 10, 0};

}  // namespace korv::dnctest
