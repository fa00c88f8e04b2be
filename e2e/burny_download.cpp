#include "e2e/burny_download.h"

#include <gtest/gtest.h>

#include "dnc/program/yarlow_program.h"
#include "e2e/burny_control.h"
#include "e2e/forms_program.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/tray_icon.h"

namespace korv::e2e {

std::string DownloadWithBurnyControl(const std::string& programId, std::size_t expectedSize,
                                     const std::function<void(const std::string& device)>& mapCom1,
                                     const LocalDateTime& serverStart) {
  SimulatedBurnyControl control;
  EXPECT_TRUE(control.ok());
  if (!control.ok()) return {};
  mapCom1(control.device());
  FormsProgram runtime({"yarlow"});
  SetNotificationAreaForTest(true);
  FormDriver driver;
  driver.Clock().SetLocal(serverStart);
  std::string received;
  {
    YarlowProgram program;
    program.Start();
    driver.Pump();
    EXPECT_FALSE(Ended());
    if (Ended()) return {};
    EXPECT_EQ(program.main.txtSettings0.Text(), "Port Opened COM1:9600,N,8,1");

    // The server's time moves in scheduler ticks while the control waits
    // for its bytes; every wait is bounded.
    auto step = [&] {
      driver.StepClock(50);
      const std::string got = control.Receive(5);
      received += got;
      return !got.empty();
    };
    control.RequestDownload(programId);
    for (int i = 0; i < 2000 && received.size() < expectedSize; ++i) step();
    for (int quiet = 0, i = 0; quiet < 4 && i < 2000; ++i) quiet = step() ? 0 : quiet + 1;
    control.Send(std::string(1, kDc4));
    const std::string idle = "Number of Active Ports:  0";
    for (int i = 0; i < 200 && program.main.txtActivePorts.Text() != idle; ++i) step();
    EXPECT_EQ(program.main.txtActivePorts.Text(), idle);
  }
  // Whatever was still on its way after the close.
  received += control.Receive(20);
  for (const std::string& failure : driver.Failures()) ADD_FAILURE() << "DNC server: " << failure;
  return received;
}

}  // namespace korv::e2e
