// A stray text on a single line that opens a dialogue waiting for an answer
// (a sign-on) may be followed closer than the line's quiet by a control's
// whole request. That dialogue takes the request as its answer and holds
// the line to its time-out; the request must not vanish unlogged: the log
// names it once, and the control's retry is served.
#include <gtest/gtest.h>

#include <string>

#include "dnc/core/dnc_text.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

constexpr char kBurnyRequest[] = "DOWNLOAD PROGRAM:1234\r";
constexpr char kSwallowedNamed[] = "Burny Request for 1234";

size_t TimesNamed(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class SwallowedRequestTest : public ProtocolRig {};

TEST_F(SwallowedRequestTest, ARequestTakenAsAStraysAnswerIsLoggedAndItsRetryServed) {
  const std::string strays[] = {kSoh, ">\r", "~\r", "DH"};
  for (const char* settings : {"[Single]\r\nPriority1=Burny\r\n", ""}) {
    server_.reset();
    StartServer(Link::kSingle, "Burny", settings);
    for (const std::string& stray : strays) {
      for (int gap : {30, 100}) {
        SCOPED_TRACE(std::string(*settings ? "named line, " : "unnamed line, ") + EscapeControlChars(stray) + ", gap " +
                     std::to_string(gap));
        Advance(3000);
        TakeReceived();
        const size_t logFrom = PortLog().size();
        RunScript({Send(stray), Wait(gap), Send(kBurnyRequest)});
        ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000));
        // The retry once the line is free.
        RunScript({Send(kBurnyRequest)});
        EXPECT_TRUE(AwaitReceived([](const std::string& got) { return got.find("N1\r\nN2") != std::string::npos; }, 15000));
        RunScript({Wait(200), Send(kDc4)});
        ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000));
        std::string log;
        const std::vector<std::string> lines = PortLog();
        for (size_t i = logFrom; i < lines.size(); ++i) log += lines[i] + "\n";
        EXPECT_EQ(TimesNamed(log, kSwallowedNamed), 1u) << log;
      }
    }
  }
}

}  // namespace
}  // namespace korv::dnctest
