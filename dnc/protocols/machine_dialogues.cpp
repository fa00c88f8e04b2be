#include "dnc/protocols/machine_dialogues.h"

namespace korv {

// Each dialogue the rows name, declared here from its row; the module that
// serves it defines it.
#define KORV_DECLARE_DIALOGUE(id, number, dialogue, ...) void dialogue(DncServer& server, int16_t port);
KORV_MACHINE_TYPES(KORV_DECLARE_DIALOGUE)
#undef KORV_DECLARE_DIALOGUE

void NoDialogue(DncServer&, int16_t) {}

namespace {

void RegisterDialogue(DncServer& server, int16_t type, ServePortFn serve) {
  if (serve != &NoDialogue) server.RegisterDialogue(type, serve);
}

}  // namespace

void RegisterMachineDialogues(DncServer& server) {
#define KORV_REGISTER_DIALOGUE(id, number, dialogue, ...) RegisterDialogue(server, id, &dialogue);
  KORV_MACHINE_TYPES(KORV_REGISTER_DIALOGUE)
#undef KORV_REGISTER_DIALOGUE
}

}  // namespace korv
