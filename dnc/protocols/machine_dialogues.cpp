#include "dnc/protocols/machine_dialogues.h"

#include "dnc/protocols/burny.h"
#include "dnc/protocols/burny_iv.h"
#include "dnc/protocols/esab.h"
#include "dnc/protocols/farley.h"
#include "dnc/protocols/kalt.h"
#include "dnc/protocols/lynx.h"
#include "dnc/protocols/manual.h"
#include "dnc/protocols/messer.h"
#include "dnc/protocols/rtu_btr.h"
#include "dnc/protocols/terminal.h"
#include "dnc/protocols/tnc.h"

namespace korv {

void RegisterMachineDialogues(DncServer& server) {
  server.RegisterDialogue(kMachineManual, &ServeManualPort);
  server.RegisterDialogue(kMachineBurny, &ServeBurnyPort);
  server.RegisterDialogue(kMachineBurny4, &ServeBurnyIVPort);
  server.RegisterDialogue(kMachineLynx, &ServeLynxPort);
  server.RegisterDialogue(kMachineFarley, &ServeFarleyPort);
  server.RegisterDialogue(kMachineMesser, &ServeMesserPort);
  server.RegisterDialogue(kMachineTerminal, &ServeTerminalPort);
  server.RegisterDialogue(kMachineRtuBtr, &ServeRtuBtrPort);
  server.RegisterDialogue(kMachineKalt, &ServeKaltPort);
  server.RegisterDialogue(kMachineTnc246, &ServeTnc246Port);
  server.RegisterDialogue(kMachineTnc410, &ServeTnc410Port);
  server.RegisterDialogue(kMachineEsab500, &ServeNce500Port);
  server.RegisterDialogue(kMachineEsab520, &ServeNce520Port);
  server.RegisterDialogue(kMachineEsab280, &ServeNce280Port);
  server.RegisterDialogue(kMachineEsab290, &ServeNce290Port);
}

}  // namespace korv
