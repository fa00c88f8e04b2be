// A single line recognises its control by the request it sends. A short
// stray text that happens to be another machine type's request (a sign-on
// character, a pair of line ends, line noise) starts that type's dialogue;
// when what the control sends next is a whole request of another type, not
// an answer to that dialogue, the line goes to that request and it is
// served. The stray characters leave one line in the log; a stray whose
// word asks for a name takes the request as that name, refuses it by name
// in the log, and the line goes to the request it holds.
#include <gtest/gtest.h>

#include <algorithm>

#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"

namespace korv::dnctest {
namespace {

// About 3 KB of upload lines.
std::string UploadLines() {
  std::string lines;
  for (int i = 1; lines.size() < 3000; ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i * 7) + " Y2.5\r\n";
  return lines;
}

struct Stray {
  const char* what;
  std::string text;
  // The dialogue it starts, and the characters of it the log tells: those
  // before the request that started it, and from that request on.
  const char* type;
  size_t before;
  size_t discarded;
  // The stray's refusal of the name it took, "" for none.
  std::string refusal = "";
};

const Stray kStrays[] = {
    {"TNC 246 sign-on", kSoh, "TNC246", 0, 1},
    {"Messer download", "\r\n\r\n", "Messer", 0, 4, "Program Not in Queue.. Messer/UPLOAD PROGRAM:M0U2"},
    {"Messer sign-on", "\r\r", "Messer", 0, 2, "Program Not in Queue.. Messer/UPLOAD PROGRAM:M0U3"},
    {"Farley upload", "ABST", "Farley", 0, 4},
    {"Terminal sign-on", "\x12\x12\x12", "Terminal", 0, 3},
    {"ESAB upload", "TH ", "ESAB500", 0, 3, "Upload Refused, Invalid Program Name.. UPLOAD PROGRAM:M0U6"},
    {"ESAB sign-on", ">\r", "ESAB500", 0, 2},
    // Noise that holds a sign-on character: what follows the character
    // comes with it, and goes with it.
    {"noise", "\x01" "7\xE3q\r#", "TNC246", 0, 6},
    {"noise before a sign-on character", "Z\x90\n\x01" "7q", "TNC246", 3, 3},
};

class StrayRequestTest : public ProtocolRig {};

TEST_F(StrayRequestTest, AStrayTextBeforeAnUploadDoesNotCostTheUpload) {
  StartServer(Link::kSingle, "Burny");
  const std::string lines = UploadLines();
  int k = 0;
  for (const Stray& stray : kStrays) {
    SCOPED_TRACE(stray.what);
    const std::string name = "M0U" + std::to_string(++k);
    const size_t logBefore = PortLog().size();
    RunScript({Send(stray.text), Wait(1000),
               Send("UPLOAD PROGRAM:" + name + "\r" + lines + "EOF:\r\n" + kDc4)});
    TakeReceived();
    ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000)) << LogBytes();
    const std::filesystem::path stored = UploadPath(name);
    EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == lines) << LogBytes();
    const std::vector<std::string> log = PortLog();
    const std::vector<std::string> added(log.begin() + static_cast<long>(std::min(logBefore, log.size())), log.end());
    auto characters = [](size_t count) { return std::to_string(count) + (count == 1 ? " Character" : " Characters"); };
    std::vector<std::string> expected;
    if (!stray.refusal.empty()) expected.push_back(stray.refusal);
    if (stray.before > 0) {
      expected.push_back("Input Discarded, " + characters(stray.before) + " before a " + stray.type + " Request");
    }
    expected.push_back("Input Discarded, " + characters(stray.discarded) + " of a " + stray.type + " Dialogue before a Burny Request");
    expected.push_back("Receiving Program.. " + name);
    expected.push_back("Received Program " + name);
    EXPECT_EQ(added, expected);
  }
}

// A Messer download ends with "Program loaded. Press any key.": a whole
// request of another type that comes then, alone or after a key, is no
// key press. The key (or the request, without one) closes the download,
// and the request is logged and served next.
TEST_F(StrayRequestTest, ARequestAfterAMesserDownloadsKeyPromptIsServed) {
  StartServer(Link::kSingle, "Burny");
  for (const std::string key : {"", "x", "000008,003\r"}) {
    SCOPED_TRACE("key \"" + key + "\"");
    const size_t logBefore = PortLog().size();
    RunDialogue({Send("\r\n\r\n"), Expect(kMesserPrompt), Send("AC\r"), Expect("\r\n"), Expect(kRigTape),
                 Expect("000008,003" + kMesserLoaded), Send(key + "DOWNLOAD PROGRAM:1234\r"), Expect("!"),
                 Expect(kRigTape), Silent(200), Send(kDc4), Silent(300)});
    ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000)) << LogBytes();
    const std::vector<std::string> log = PortLog();
    const std::vector<std::string> added(log.begin() + static_cast<long>(std::min(logBefore, log.size())), log.end());
    EXPECT_NE(std::find(added.begin(), added.end(),
                        "Key Press of a Messer Dialogue taken before a Burny Request, which is served next"),
              added.end())
        << LogBytes();
    EXPECT_NE(std::find(added.begin(), added.end(), "Sent Program 1234"), added.end()) << LogBytes();
  }
}

// Input in which the line finds no request goes when the port's
// recognition times out, and the log says how much went.
TEST_F(StrayRequestTest, InputWithoutARequestIsLoggedWhenItGoes) {
  StartServer(Link::kSingle, "Burny");
  RunScript({Send("zz\x90\r\nUPLOAD"), Silent(5300)});
  ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 10000));
  EXPECT_EQ(PortLog(), std::vector<std::string>{"Input Discarded, 11 Characters without a Request"});
}

// What a control sends as the rest of its own request, or as the answer
// its dialogue waits for, may hold another type's request text: a program
// line with "TH " in it, an empty line (CR LF CR LF), a sign-on character
// inside a block. The dialogue keeps the line.
TEST_F(StrayRequestTest, AnotherTypesRequestTextInTheControlsOwnTextKeepsTheDialogue) {
  StartServer(Link::kSingle, "Burny");
  const std::string lines = "N1 (PATH 1)\r\n\r\nN2 TH \r\n>\r\nABST\r\n";
  RunScript({Send("UPLOAD PROGRAM"), Wait(300), Send(":P1\r" + lines + "EOF:\r\n" + kDc4)});
  ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000)) << LogBytes();
  const std::filesystem::path stored = UploadPath("P1");
  ASSERT_TRUE(std::filesystem::exists(stored)) << LogBytes();
  EXPECT_EQ(testing::ReadFileBytes(stored), lines);
  EXPECT_EQ(PortLog(), (std::vector<std::string>{"Receiving Program.. P1", "Received Program P1"}));
}

}  // namespace
}  // namespace korv::dnctest
