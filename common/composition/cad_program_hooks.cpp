/*
 * Passes the shared hook calls on to free functions and the window frame, and keeps no state of
 * its own.
 */
#include "common/composition/cad_program_hooks.h"

#include "common/annot_core/frame_services.h"
#include "common/component/lead_settings.h"
#include "common/settings/user_settings.h"
#include "common/view/view_mapping.h"

namespace korv {

void CadProgramHooks::LoadLeadSettings(Element* component) {
  korv::LoadLeadSettings(GetLeadSettings(), nullptr, component);
}

// Without korv:: the call would find this member instead and recurse.
void CadProgramHooks::ApplyConfiguredDefaults(DesignDatabase& design) { korv::ApplyConfiguredDefaults(design); }

void CadProgramHooks::InitExtents() { korv::InitExtents(0.0, 0.0); }

double CadProgramHooks::PickTolerance() { return Frame().GravityField(); }

}  // namespace korv
