#pragma once
// What every machine dialogue shares: the control characters, the phases
// that belong to the dialogues, the small steps that hand text to the core
// for sending, and the routine that ends a dialogue that went wrong.
//
// A dialogue module has one entry of the form ServeXxxPort(server, port).
// The core calls it for every phase it does not serve itself, from inside
// phases 13 (to frame a tape line) and 16 (to take upload lines), and once
// more whenever the port's time-out has passed. Each entry first runs its
// time-out step when PortTimedOut answers true (the step chooses the next
// phase, so the switch that follows sees it), then the step of the current
// phase. A step never sends: it leaves text in OutputText and chooses phase
// 19 (send, then NextPhase), 27 (send, then wait for the reply texts) or 13.
#include <cstdint>
#include <string>

#include "dnc/core/dnc_server.h"

namespace korv {

// Control characters of the dialogues.
inline constexpr char kSoh = '\x01';
inline constexpr char kStx = '\x02';
inline constexpr char kEtx = '\x03';
inline constexpr char kEot = '\x04';
inline constexpr char kEnq = '\x05';
inline constexpr char kAck = '\x06';
inline constexpr char kBel = '\x07';
inline constexpr char kLf = '\n';
inline constexpr char kFf = '\x0C';
inline constexpr char kCr = '\r';
inline constexpr char kDc1 = '\x11';
inline constexpr char kDc2 = '\x12';
inline constexpr char kDc3 = '\x13';
inline constexpr char kDc4 = '\x14';
inline constexpr char kNak = '\x15';
inline constexpr char kEtb = '\x17';
inline constexpr char kSub = '\x1A';
inline constexpr char kEsc = '\x1B';
inline constexpr char kDel = '\x7F';

// OutputText := text, then phase 19 sends it and goes on with `next`.
void SendThen(PortRecord& p, std::string text, int16_t next);
// OutputText := text, then phase 27 sends it and waits: `next` on the
// type's acknowledge text, `fail` on its not-acknowledge text.
void SendAwaitReply(PortRecord& p, std::string text, int16_t next, int16_t fail);

// A step that has read a line leaves what its machine sent after that line
// for the next step: a control that does not wait for the answer to each
// line, and a server that reads a fast line in pieces, put the next line's
// beginning there. Each drops only what belongs to the line it read.
//
// The line was taken up to its CR: the LF of a CR LF end goes too.
void DropLineEnd(PortRecord& p);
// The line was read in place, ended by `end` (a control character that
// closes a transfer): the input goes up to and including the first `end`,
// all of it when there is none.
void DropThrough(PortRecord& p, char end);
// The line's beginning was read (a request): the input goes up to and
// including the line's end (CR, LF or CR LF), all of it when the line has
// not ended yet.
void DropRestOfLine(PortRecord& p);

// Ends a dialogue that went wrong: closes the port's file (an unfinished
// upload is discarded), shows and logs `text`, and hands the port to
// phase 21. Nothing is sent to the control.
void AbandonTransfer(DncServer& server, int16_t port, const std::string& text);

// An upload name longer than the eight characters a Lynx or an ESAB
// upload keeps, taken by a single line's dialogue on trial, that is no
// file's name whole: its last eight would store it under a name its
// control did not send, and on a shared line it is what a stray's word
// took of the text after it. It is refused, logged with the whole name;
// the line goes to a request that began inside it, or the port is let go.
// False, nothing done, for a name a file can have or where the dialogue
// keeps its line.
bool RefuseLongUploadName(DncServer& server, int16_t port, const std::string& name);

// Seconds since the port's time-out clock was last restarted.
float SecondsSincePortTimer(const DncServer& server, int16_t port);

}  // namespace korv
