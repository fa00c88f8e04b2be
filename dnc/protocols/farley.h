#pragma once
// FARLEY: short coded messages, each a code, its data, one check character
// and CR. "ABSE"/"ABST" + name + check ask for or offer a program, every
// tape line goes out as "AADA" + line + check and waits for "ABAKp" or
// "ABNKc", upload lines come as "ABDA" + data + check, "ABEFM" ends them,
// and "ABTSU" is a communication test.
#include <cstdint>
#include <string_view>

#include "dnc/core/dnc_server.h"

namespace korv {

void ServeFarleyPort(DncServer& server, int16_t port);

// The check character of a message: the negated sum of its character
// codes in seven bits, 64 added when 32 or less, less 1.
char FarleyCheckChar(std::string_view text);

}  // namespace korv
