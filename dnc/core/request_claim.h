#pragma once
// Which request a port's input holds, and whether the dialogue that request
// started keeps the port's line: one state machine per port, its record
// `RequestClaim`, its states one row each in KORV_CLAIM_STATES.
//
// The request that begins first in the input is the one served; the order
// of the types (a single line's recognition order, then the transfer
// modes) decides only between requests that begin at the same character.
// A request text inside a program's name or inside a program is part of
// it, never another request. A request that names a program is read whole
// by its type's dialogue: everything that comes while the dialogue takes
// the name (its name phase, up to its terminator or the time-out) is that
// request's, whatever words it holds and however the control paces it,
// and no other request begins inside it. On a single line the dialogue that
// recognition started is on trial until it has moved a file: after its
// name phase it gives the line only to a whole request that begins where the line had been quiet
// (kQuietBeforeRequestMs, kQuietBeforeNamedRequestMs for a type the line's
// settings name: what a control sends as one request, with its name and
// its program, comes without such a pause; line noise and a stray text end
// with one before the real request), of another type where the line's
// settings do not name its own, or its own request of a transfer sent
// anew. Meanwhile the beginning of such a request is
// withheld from the dialogue for as long as the line needs to tell whether
// the rest is coming, so that the dialogue does not answer it. A port that
// has one machine type (twin, multiplexer, network) keeps its dialogue.
//
// The record holds only what its state says; after every step of a port
// the server checks it (ClaimBreach) and a breach is a fault of the server.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

// A request text a port listens for: the machine type it starts and its
// transfer mode (1 to 6).
struct HeardRequest {
  int16_t type;
  int16_t mode;
  std::string text;
  // Where it takes the line from a dialogue on trial: the quiet the line
  // must have had before it.
  std::int64_t quietMs = 0;
};

// The quiet before a request that tells it from what went before it (a
// stray text or line noise, or a dialogue's control that stopped
// answering): longer than a control pauses inside what it sends as one
// request, its name and its program (a control sends its request's line at
// once, and a person typing a name seldom stops half a second before a
// word).
inline constexpr std::int64_t kQuietBeforeRequestMs = 500;
// Where the line's settings name the request's type, a shorter quiet
// tells it apart: the line has a machine of that type, and its request
// after a stray is its own.
inline constexpr std::int64_t kQuietBeforeNamedRequestMs = 150;
// How long the beginning of a request typed as text is withheld from a
// dialogue on trial, the line quiet: a control may pause inside its
// request's text, and the dialogue would answer the part that came.
inline constexpr std::int64_t kWithheldBeginningMs = 2000;
// How long a beginning made of line ends alone (a Messer's CR LF CR LF)
// waits for the characters that tell it apart: a control sends a run of
// line ends at once, so a few character times of the slowest line with
// room for the host's own delay. A beginning of text waits
// kWithheldBeginningMs (TimeToTellApart).
inline constexpr std::int64_t kLineEndsApartMs = 100;

//   X(id, name, what it holds, what may follow)
#define KORV_CLAIM_STATES(X)                                                                                        \
  /* The port waits for no request: it is inactive, or serves a transfer no   \
     recognition started (the operator's, the system check's). Holds         \
     nothing. */                                                               \
  X(kFree, "Free", "nothing", ClaimBits({ClaimState::kListening}))                                                 \
  /* The port recognises its machine's request in its input (phase 1). Holds \
     when input last came and where it came after a quiet line, counted from  \
     the input's end. */                                                       \
  X(kListening, "Listening", "the line's quiet starts in the input",                                               \
    ClaimBits({ClaimState::kOnTrial, ClaimState::kKept, ClaimState::kFree}))                                       \
  /* A single line's dialogue that has moved no file: it gives the line to   \
     a whole request at a quiet start. Holds its request and all that came   \
     since, the quiet starts in it and what it withheld. */                  \
  X(kOnTrial, "On Trial", "the dialogue's request and what came since",                                            \
    ClaimBits({ClaimState::kKept, ClaimState::kYielding, ClaimState::kFree}))                                      \
  /* The dialogue keeps the line: its port has one type, or it moved a      \
     file. Holds nothing. */                                                   \
  X(kKept, "Kept", "nothing", ClaimBits({ClaimState::kFree}))                                                      \
  /* The line goes to another request: the port is being let go and its     \
     release hands the request on to its recognition. Holds that request,     \
     what followed it and the quiet starts in them. */                        \
  X(kYielding, "Yielding", "the request the line goes to",                                                         \
    ClaimBits({ClaimState::kListening, ClaimState::kFree}))

enum class ClaimState : std::uint8_t {
#define KORV_CLAIM_ENUM(id, name, holds, follow) id,
  KORV_CLAIM_STATES(KORV_CLAIM_ENUM)
#undef KORV_CLAIM_ENUM
};

constexpr unsigned ClaimBits(std::initializer_list<ClaimState> states) {
  unsigned bits = 0;
  for (ClaimState state : states) bits |= 1u << static_cast<unsigned>(state);
  return bits;
}

const char* ClaimStateName(ClaimState state);
// True when a claim in `from` may go to `to` (staying is always allowed).
bool ClaimMayFollow(ClaimState from, ClaimState to);

struct RequestClaim {
  ClaimState state = ClaimState::kFree;
  // Listening, On Trial, Yielding: when the line last brought input (loop
  // clock), unset before the first; how many characters came since the
  // claim left Free; and where input came after the line had been quiet at
  // least kQuietBeforeNamedRequestMs, each as the count of the characters
  // that came before it, ascending, with how long the line had been quiet.
  // The text the state holds (the port's input while listening) ends at
  // `received`, so cutting its front leaves them true.
  std::optional<std::int64_t> lastInputMs;
  std::uint64_t received = 0;
  struct QuietStart {
    std::uint64_t offset;
    std::int64_t quietMs;
  };
  std::vector<QuietStart> quietStarts;
  // On Trial: the dialogue's type, its request at the front of `heard` and
  // all that came since (the newest kMaxPortInput characters), where its
  // request ends in `heard`, the characters cut from the front, and the
  // characters withheld from its last turn (given to the dialogue later,
  // they are logged as taken for its answer).
  std::int16_t type = -1;
  // On Trial: the dialogue still takes its request's program name; all
  // that comes meanwhile extends its request (`requestEnd`).
  bool naming = false;
  // On Trial: the requests that take the line from the dialogue, and the
  // quiet each needs before it.
  std::vector<HeardRequest> watched;
  std::string heard;
  // Where the request's word ends in `heard` (its name follows), and where
  // the whole request ends.
  std::size_t wordEnd = 0;
  std::size_t requestEnd = 0;
  // Where what the dialogue took as a program's name ends in `heard`: its
  // request's name, and any it asked for again after one it could not
  // find (a Messer's prompt anew). Such text is the dialogue's to report.
  std::size_t namesEnd = 0;
  std::size_t cut = 0;
  std::size_t withheld = 0;
  // Yielding: the request the line goes to, and what followed it.
  std::string yielded;
};

// Moves the claim to `to`, dropping what the new state does not hold.
// False, the claim left as it was, when `to` may not follow its state.
bool MoveClaim(RequestClaim& claim, ClaimState to);

// The start of the log line and the fault a refused move or a broken claim
// make, followed by the machine type, " Port, " and what went wrong.
inline constexpr char kClaimFaultMark[] = "**** Broken Request Claim: ";

// What the server knows of the port for the check of its claim.
struct ClaimPortView {
  bool active = false;
  bool recognising = false;  // no transfer recognised yet (mode 0)
  bool releasing = false;    // phase 21
  bool singleLine = false;
  std::size_t inputSize = 0;
};

// What breaks what the claim's state holds, or what the port must be in
// it; empty when nothing does.
std::string ClaimBreach(const RequestClaim& claim, const ClaimPortView& port);

// What a port's transfer has done with its file, for the end of a trial.
struct FileMoves {
  bool open = false;  // a tape or an upload file
  bool upload = false;
  long linesWritten = 0;    // an upload's lines in its file
  bool linesTaken = false;  // an upload's lines taken and not written yet
  long tapeRead = 0;        // the bytes read of a download's tape
};
// The transfer has moved some of its file: an upload's line has come, a
// download's tape has been read from. A dialogue that has is its
// control's, and keeps the line.
bool MovedFile(const FileMoves& moves);

// ---- Reading requests ----

struct FoundRequest {
  std::size_t at = 0;
  std::size_t index = 0;  // in the requests searched
};

// The request that begins first in `text` (from `from` on), whole; between
// requests beginning at one character the first in `requests` wins.
std::optional<FoundRequest> EarliestRequest(std::string_view text, const std::vector<HeardRequest>& requests,
                                            std::size_t from = 0);
// How many characters at the end of `text` begin one of `requests` (only a
// beginning: a whole request would be found).
std::size_t RequestBeginningAtEnd(std::string_view text, const std::vector<HeardRequest>& requests);
// The input ends inside a request that would win over `found` once whole:
// one that begins before it, or at its character and comes first in
// `requests`. Its beginning, counted from the end of `text`; 0 when none.
std::size_t WinnerUnderWay(std::string_view text, const std::vector<HeardRequest>& requests, const FoundRequest& found);
// How long the line may stay quiet on a beginning before it is told apart:
// kLineEndsApartMs for line ends alone, kWithheldBeginningMs for text.
std::int64_t TimeToTellApart(std::string_view beginning);

// ---- The line's quiet ----

// `count` characters came at `nowMs` to the end of what the claim holds: a
// quiet start where the line had been quiet, or where the claim hears its
// first input.
void NoteClaimInput(RequestClaim& claim, std::size_t count, std::int64_t nowMs);
// True when position `at` of a text of `size` characters that ends where the
// claim's input ends came after the line had been quiet `quietMs`.
bool IsQuietStart(const RequestClaim& claim, std::size_t size, std::size_t at, std::int64_t quietMs);
// The dialogue's own request with what came since: `request` recognised,
// `rest` the input after it; `naming` when the dialogue goes on to take
// the request's program name, which `rest` begins.
void StartTrial(RequestClaim& claim, std::int16_t type, const std::string& request, const std::string& rest,
                bool naming);
// Input came while the dialogue on trial takes its name: all that is held
// is its request's.
void ExtendRequestWhileNaming(RequestClaim& claim);
// Keeps `heard` within `limit` characters, the newest.
void CutHeard(RequestClaim& claim, std::size_t limit);

// Where in the trial's `heard` the line goes to a whole one of `watched`:
// the first quiet start from `from` on (the end of the dialogue's request,
// or of its word when the name it took is refused) at which one begins
// after the quiet it needs.
std::optional<FoundRequest> RequestAtQuietStart(const RequestClaim& claim, const std::vector<HeardRequest>& watched,
                                                std::size_t from);
// How many characters at the end of `input` (the dialogue's input, the end
// of `heard`) begin one of `watched` at a quiet start after the dialogue's
// request: what the dialogue may not answer while the line has been quiet
// less than TimeToTellApart of it.
std::size_t QuietBeginningAtEnd(const RequestClaim& claim, std::string_view input,
                               const std::vector<HeardRequest>& watched);

}  // namespace korv
