// The request claim's state machine on its own: which moves each state
// allows, what a move keeps and drops, what breaks each state, and the
// readings of a line's input it decides by (the request that begins first,
// the one still on its way that would win, the quiet starts, the request
// at a quiet start and the beginning to withhold).
#include "dnc/core/request_claim.h"

#include <gtest/gtest.h>

#include <map>

namespace korv {
namespace {

using S = ClaimState;

constexpr S kStates[] = {S::kFree, S::kListening, S::kOnTrial, S::kKept, S::kYielding};

TEST(RequestClaimTest, EachStateAllowsOnlyItsMoves) {
  const std::map<S, std::vector<S>> allowed = {
      {S::kFree, {S::kListening}},
      {S::kListening, {S::kOnTrial, S::kKept, S::kFree}},
      {S::kOnTrial, {S::kKept, S::kYielding, S::kFree}},
      {S::kKept, {S::kFree}},
      {S::kYielding, {S::kListening, S::kFree}},
  };
  for (S from : kStates) {
    for (S to : kStates) {
      SCOPED_TRACE(std::string(ClaimStateName(from)) + " to " + ClaimStateName(to));
      const std::vector<S>& moves = allowed.at(from);
      const bool expected = from == to || std::find(moves.begin(), moves.end(), to) != moves.end();
      EXPECT_EQ(ClaimMayFollow(from, to), expected);
      RequestClaim claim;
      claim.state = from;
      claim.received = 3;
      claim.lastInputMs = 10;
      EXPECT_EQ(MoveClaim(claim, to), expected);
      EXPECT_EQ(claim.state, expected ? to : from);
      // A refused move leaves the claim as it was.
      if (!expected) {
        EXPECT_EQ(claim.received, 3u);
      }
    }
  }
}

TEST(RequestClaimTest, AMoveKeepsWhatTheNewStateHoldsAndDropsTheRest) {
  RequestClaim claim;
  claim.state = S::kOnTrial;
  claim.lastInputMs = 5;
  claim.received = 20;
  claim.quietStarts = {{4, 600}};
  StartTrial(claim, 7, "ABST", "X1", false);
  claim.withheld = 2;
  ASSERT_TRUE(MoveClaim(claim, S::kYielding));
  EXPECT_EQ(claim.received, 20u);
  EXPECT_EQ(claim.quietStarts.size(), 1u);
  EXPECT_EQ(claim.heard, "");
  EXPECT_EQ(claim.type, -1);
  EXPECT_EQ(claim.withheld, 0u);
  claim.yielded = "UPLOAD PROGRAM";
  ASSERT_TRUE(MoveClaim(claim, S::kListening));
  EXPECT_EQ(claim.yielded, "");
  EXPECT_EQ(claim.received, 20u);
  ASSERT_TRUE(MoveClaim(claim, S::kKept));
  EXPECT_FALSE(claim.lastInputMs.has_value());
  EXPECT_EQ(claim.received, 0u);
  EXPECT_TRUE(claim.quietStarts.empty());
}

// A claim as each state should hold it, on a port as that state needs it.
struct Fitting {
  RequestClaim claim;
  ClaimPortView port;
};

Fitting FittingFor(S state) {
  Fitting f;
  f.claim.state = state;
  f.port.singleLine = true;
  switch (state) {
    case S::kFree: break;
    case S::kListening:
      f.port = {true, true, false, true, 4};
      f.claim.received = 4;
      f.claim.lastInputMs = 0;
      f.claim.quietStarts = {{0, 1000}};
      break;
    case S::kOnTrial:
      f.port = {true, false, false, true, 2};
      f.claim.received = 6;
      f.claim.lastInputMs = 0;
      StartTrial(f.claim, 8, "\r\n\r\n", "q7", false);
      break;
    case S::kKept: f.port = {true, false, false, false, 0}; break;
    case S::kYielding:
      f.port = {true, false, true, true, 0};
      f.claim.received = 20;
      f.claim.lastInputMs = 0;
      f.claim.yielded = "UPLOAD PROGRAM";
      break;
  }
  return f;
}

TEST(RequestClaimTest, EachBreachOfWhatAStateHoldsIsFound) {
  for (S state : kStates) {
    SCOPED_TRACE(ClaimStateName(state));
    EXPECT_EQ(ClaimBreach(FittingFor(state).claim, FittingFor(state).port), "");
  }
  struct Case {
    S state;
    std::function<void(Fitting&)> breakIt;
    const char* breach;
  };
  const Case cases[] = {
      {S::kFree, [](Fitting& f) { f.claim.received = 3; }, "Free holding the line's quiet"},
      {S::kFree, [](Fitting& f) { f.claim.heard = "x"; }, "Free holding a dialogue's trial"},
      {S::kFree, [](Fitting& f) { f.claim.namesEnd = 1; }, "Free holding a dialogue's trial"},
      {S::kFree, [](Fitting& f) { f.claim.yielded = "x"; }, "Free holding a request it yields to"},
      {S::kListening, [](Fitting& f) { f.claim.type = 1; }, "Listening holding a dialogue's trial"},
      {S::kListening, [](Fitting& f) { f.port.recognising = false; }, "Listening on a Port that recognises no Request"},
      {S::kListening, [](Fitting& f) { f.port.active = false; }, "Listening on a Port that recognises no Request"},
      {S::kListening, [](Fitting& f) { f.port.inputSize = 5; }, "Listening to more Input than came"},
      {S::kOnTrial, [](Fitting& f) { f.claim.yielded = "x"; }, "On Trial holding a request it yields to"},
      {S::kOnTrial, [](Fitting& f) { f.port.singleLine = false; }, "On Trial without a Single Line's Dialogue"},
      {S::kOnTrial, [](Fitting& f) { f.port.recognising = true; }, "On Trial without a Single Line's Dialogue"},
      {S::kOnTrial, [](Fitting& f) { f.port.active = false; }, "On Trial without a Single Line's Dialogue"},
      {S::kOnTrial, [](Fitting& f) { f.claim.type = -1; }, "On Trial without a Dialogue's Request"},
      {S::kOnTrial, [](Fitting& f) { f.claim.heard.clear(); }, "On Trial without a Dialogue's Request"},
      {S::kOnTrial, [](Fitting& f) { f.claim.requestEnd = 7; }, "On Trial past its Request"},
      {S::kOnTrial, [](Fitting& f) { f.claim.namesEnd = 7; }, "On Trial past its Request"},
      {S::kOnTrial, [](Fitting& f) { f.claim.received = 5; }, "On Trial holding more than came"},
      {S::kKept, [](Fitting& f) { f.claim.lastInputMs = 1; }, "Kept holding the line's quiet"},
      {S::kKept, [](Fitting& f) { f.port.active = false; }, "Kept on an Inactive Port"},
      {S::kYielding, [](Fitting& f) { f.claim.heard = "x"; }, "Yielding holding a dialogue's trial"},
      {S::kYielding, [](Fitting& f) { f.claim.yielded.clear(); }, "Yielding to no Request"},
      {S::kYielding, [](Fitting& f) { f.port.releasing = false; }, "Yielding on a Port not let go"},
      {S::kYielding, [](Fitting& f) { f.claim.received = 4; }, "Yielding to more than came"},
      {S::kListening, [](Fitting& f) { f.claim.quietStarts = {{2, 500}, {1, 500}}; }, "Quiet Starts out of Order"},
      {S::kListening, [](Fitting& f) { f.claim.quietStarts = {{4, 500}}; }, "Quiet Starts out of Order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breach);
    Fitting f = FittingFor(c.state);
    c.breakIt(f);
    EXPECT_EQ(ClaimBreach(f.claim, f.port), c.breach);
  }
}

TEST(RequestClaimTest, ADialogueHasMovedAFileOnceALineCameOrTheTapeWasRead) {
  struct Case {
    const char* what;
    FileMoves moves;
    bool moved;
  } cases[] = {
      {"no file", {}, false},
      {"an upload open, nothing come", {true, true, 0, false, 0}, false},
      {"an upload's line taken", {true, true, 0, true, 0}, true},
      {"an upload's line written", {true, true, 1, false, 0}, true},
      {"a tape open, nothing read", {true, false, 0, false, 0}, false},
      {"a tape read from", {true, false, 0, false, 7}, true},
      {"a tape's offset on a closed port", {false, false, 0, false, 7}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(MovedFile(c.moves), c.moved) << c.what;
}

std::vector<HeardRequest> Requests(std::initializer_list<const char*> texts) {
  std::vector<HeardRequest> requests;
  int16_t type = 1;
  for (const char* text : texts) requests.push_back({type++, 1, text, 0});
  return requests;
}

TEST(RequestClaimTest, TheRequestThatBeginsFirstWinsAndTheOrderOnlyAtOneCharacter) {
  const std::vector<HeardRequest> requests = Requests({"ABST", "UPLOAD PROGRAM", "DH ", "DH", ""});
  struct Case {
    const char* input;
    size_t from;
    std::optional<size_t> at;
    size_t index;
  } cases[] = {
      {"UPLOAD PROGRAM:ABSTAND1\r", 0, 0, 1},  // the name's text comes later
      {"xABST UPLOAD PROGRAM", 0, 1, 0},
      {"DH 5", 0, 0, 2},                       // at one character the first listed
      {"DH\r", 0, 0, 3},
      {"ABST ABST", 1, 5, 0},                  // from a position on
      {"nothing", 0, std::nullopt, 0},         // an empty text captures nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::optional<FoundRequest> found = EarliestRequest(c.input, requests, c.from);
    ASSERT_EQ(found.has_value(), c.at.has_value());
    if (!found) continue;
    EXPECT_EQ(found->at, *c.at);
    EXPECT_EQ(found->index, c.index);
  }
}

TEST(RequestClaimTest, ARequestThatWouldWinOnceWholeIsWaitedFor) {
  // "DH " comes first in the order, and the input may end inside it.
  const std::vector<HeardRequest> requests = Requests({"DH ", "DH", "XDHQ"});
  EXPECT_EQ(WinnerUnderWay("DH", requests, {0, 1}), 2u);
  EXPECT_EQ(WinnerUnderWay("DH\r", requests, {0, 1}), 0u);
  // Listed after the one found at its character: no winner.
  EXPECT_EQ(WinnerUnderWay("DH ", requests, {0, 0}), 0u);
  // One that begins before the found one wins whatever its place.
  EXPECT_EQ(WinnerUnderWay("XDH", requests, {1, 1}), 3u);
  EXPECT_EQ(RequestBeginningAtEnd("xxUPLO", Requests({"UPLOAD PROGRAM"})), 4u);
  EXPECT_EQ(RequestBeginningAtEnd("UPLOAD PROGRAM", Requests({"UPLOAD PROGRAM"})), 0u);
  EXPECT_EQ(TimeToTellApart("\r\n"), kLineEndsApartMs);
  EXPECT_EQ(TimeToTellApart("\r"), kLineEndsApartMs);
  EXPECT_EQ(TimeToTellApart("DOWNLO"), kWithheldBeginningMs);
  EXPECT_EQ(TimeToTellApart("\rD"), kWithheldBeginningMs);
}

TEST(RequestClaimTest, QuietStartsAreWhereTheLineHadBeenQuiet) {
  RequestClaim claim;
  NoteClaimInput(claim, 3, 1000);                                   // the first input
  NoteClaimInput(claim, 2, 1000 + kQuietBeforeNamedRequestMs - 1);  // too soon
  NoteClaimInput(claim, 4, 2000);                                   // after 850 ms
  NoteClaimInput(claim, 0, 9000);                                   // nothing came
  ASSERT_EQ(claim.quietStarts.size(), 2u);
  EXPECT_EQ(claim.quietStarts[0].offset, 0u);
  EXPECT_EQ(claim.quietStarts[0].quietMs, kQuietBeforeRequestMs);
  EXPECT_EQ(claim.quietStarts[1].offset, 5u);
  EXPECT_EQ(claim.quietStarts[1].quietMs, 2000 - (1000 + kQuietBeforeNamedRequestMs - 1));
  EXPECT_EQ(claim.received, 9u);
  EXPECT_EQ(*claim.lastInputMs, 2000);
  // Positions of a text that ends where the input ends.
  EXPECT_TRUE(IsQuietStart(claim, 4, 0, kQuietBeforeRequestMs));
  EXPECT_FALSE(IsQuietStart(claim, 4, 0, kQuietBeforeRequestMs + 1000));
  EXPECT_FALSE(IsQuietStart(claim, 4, 1, 0));
  EXPECT_TRUE(IsQuietStart(claim, 9, 0, 0));
  EXPECT_FALSE(IsQuietStart(claim, 10, 1, 0));
}

// A trial as a stray CR LF CR LF starts one: a Messer's request, then what
// came after it at `quietMs` intervals. `naming`: the dialogue takes its
// name all the while.
RequestClaim Trial(const std::vector<std::pair<std::string, std::int64_t>>& pieces, bool naming = false) {
  RequestClaim claim;
  claim.state = S::kOnTrial;
  std::int64_t now = 0;
  NoteClaimInput(claim, 4, now);
  StartTrial(claim, 8, "\r\n\r\n", "", naming);
  for (const auto& [text, pause] : pieces) {
    now += pause;
    NoteClaimInput(claim, text.size(), now);
    claim.heard += text;
    ExtendRequestWhileNaming(claim);
  }
  return claim;
}

TEST(RequestClaimTest, ARequestTakesTheLineOnlyAtAQuietStartAfterTheQuietItNeeds) {
  std::vector<HeardRequest> watched = Requests({"DOWNLOAD PROGRAM", "TH "});
  watched[0].quietMs = kQuietBeforeNamedRequestMs;
  watched[1].quietMs = kQuietBeforeRequestMs;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> pieces;
    std::optional<size_t> at;
  } cases[] = {
      {"after noise and a pause", {{"q7", 1}, {"DOWNLOAD PROGRAM:1\r", 200}}, 6},
      {"inside what came at once", {{"q7DOWNLOAD PROGRAM:1\r", 1}}, std::nullopt},
      {"a type's request after a pause too short for it", {{"q7", 1}, {"TH 5\r", 400}}, std::nullopt},
      {"a type's request after its pause", {{"q7", 1}, {"TH 5\r", kQuietBeforeRequestMs}}, 6},
      {"the first of two", {{"x", 1}, {"TH 5\r", 600}, {"DOWNLOAD PROGRAM:1\r", 600}}, 5},
      {"a quiet start inside the request", {{"DOWNLO", 600}, {"AD PROGRAM:1\r", 600}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<FoundRequest> found = RequestAtQuietStart(Trial(c.pieces), watched, 4);
    ASSERT_EQ(found.has_value(), c.at.has_value());
    if (found) {
      EXPECT_EQ(found->at, *c.at);
    }
  }
  // The dialogue's own request is no request that takes the line.
  RequestClaim own;
  NoteClaimInput(own, 3, 0);
  StartTrial(own, 5, "TH ", "", false);
  EXPECT_FALSE(RequestAtQuietStart(own, watched, own.requestEnd).has_value());
}

// While the dialogue takes its name, all that comes is its request's,
// however the line paused: no request takes the line from inside it and
// no beginning is withheld. Only when the name it took is refused is a
// request that began inside it at a quiet start found, from the word on.
TEST(RequestClaimTest, WhatComesWhileADialogueTakesItsNameIsItsRequest) {
  std::vector<HeardRequest> watched = Requests({"DOWNLOAD PROGRAM", "UPLOAD PROGRAM"});
  for (HeardRequest& request : watched) request.quietMs = kQuietBeforeNamedRequestMs;
  const RequestClaim naming = Trial({{"q7", 1}, {"DOWNLOAD PROGRAM:1\r", 700}, {"UPLO", 2000}}, true);
  EXPECT_EQ(naming.wordEnd, 4u);
  EXPECT_EQ(naming.requestEnd, naming.heard.size());
  EXPECT_FALSE(RequestAtQuietStart(naming, watched, naming.requestEnd).has_value());
  EXPECT_EQ(QuietBeginningAtEnd(naming, "UPLO", watched), 0u);
  const std::optional<FoundRequest> inside = RequestAtQuietStart(naming, watched, naming.wordEnd);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->at, 6u);
  EXPECT_EQ(inside->index, 0u);
  // Without a name phase the same text gives the line to the request.
  const RequestClaim stray = Trial({{"q7", 1}, {"DOWNLOAD PROGRAM:1\r", 700}, {"UPLO", 2000}});
  EXPECT_EQ(stray.requestEnd, 4u);
  EXPECT_TRUE(RequestAtQuietStart(stray, watched, stray.requestEnd).has_value());
  EXPECT_EQ(QuietBeginningAtEnd(stray, "UPLO", watched), 4u);
  // Once the name phase is over, what comes next may be a request again.
  RequestClaim named = Trial({{"q7\r", 1}}, true);
  named.naming = false;
  named.heard += "UPLOAD PROGRAM:2\r";
  NoteClaimInput(named, 17, 1000);
  ExtendRequestWhileNaming(named);
  EXPECT_EQ(named.requestEnd, 7u);
  EXPECT_TRUE(RequestAtQuietStart(named, watched, named.requestEnd).has_value());
  // A request's end before its word's is a broken claim.
  Fitting f = FittingFor(S::kOnTrial);
  f.claim.wordEnd = f.claim.requestEnd + 1;
  EXPECT_NE(ClaimBreach(f.claim, f.port), "");
  f = FittingFor(S::kFree);
  f.claim.naming = true;
  EXPECT_NE(ClaimBreach(f.claim, f.port), "");
}

TEST(RequestClaimTest, OnlyABeginningAtAQuietStartIsWithheld) {
  std::vector<HeardRequest> watched = Requests({"DOWNLOAD PROGRAM", "\r\n\r\n"});
  for (HeardRequest& request : watched) request.quietMs = kQuietBeforeRequestMs;
  // The beginning came after a quiet line: all of it.
  RequestClaim claim = Trial({{"q7", 1}, {"DOWNLO", 600}});
  EXPECT_EQ(QuietBeginningAtEnd(claim, "q7DOWNLO", watched), 6u);
  EXPECT_EQ(QuietBeginningAtEnd(claim, "DOWNLO", watched), 6u);
  // Inside what the control sent at once.
  EXPECT_EQ(QuietBeginningAtEnd(Trial({{"q7DOWNLO", 600}}), "q7DOWNLO", watched), 0u);
  // Input that is not the end of what came (a dialogue made it up).
  EXPECT_EQ(QuietBeginningAtEnd(claim, "F", watched), 0u);
  // The CR LF that ends a line the control sent at once.
  EXPECT_EQ(QuietBeginningAtEnd(Trial({{"AC\r\n", 600}}), "AC\r\n", watched), 0u);
  EXPECT_EQ(QuietBeginningAtEnd(Trial({{"AC", 600}, {"\r\n", 600}}), "AC\r\n", watched), 2u);
  // A whole request is no beginning.
  EXPECT_EQ(QuietBeginningAtEnd(Trial({{"DOWNLOAD PROGRAM", 600}}), "DOWNLOAD PROGRAM", watched), 0u);
}

TEST(RequestClaimTest, CuttingWhatATrialHeardKeepsItsRequestEndAndQuietStartsTrue) {
  RequestClaim claim = Trial({{"q7", 1}, {"DOWNLOAD PROGRAM", 600}});
  CutHeard(claim, 20);
  EXPECT_EQ(claim.heard, "\r\nq7DOWNLOAD PROGRAM");
  EXPECT_EQ(claim.cut, 2u);
  EXPECT_EQ(claim.requestEnd, 2u);
  EXPECT_EQ(claim.namesEnd, 2u);
  CutHeard(claim, 16);
  EXPECT_EQ(claim.requestEnd, 0u);
  EXPECT_EQ(claim.namesEnd, 0u);
  EXPECT_EQ(claim.cut, 6u);
  // The quiet start before the request is gone; the one at it stays.
  ASSERT_EQ(claim.quietStarts.size(), 1u);
  std::vector<HeardRequest> watched = Requests({"DOWNLOAD PROGRAM"});
  const std::optional<FoundRequest> found = RequestAtQuietStart(claim, watched, claim.requestEnd);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->at, 0u);
}

}  // namespace
}  // namespace korv
