// The model hooks both CAD programs answer alike: loading a selected
// component's lead settings, a new document's dimension style from the
// configured defaults, the view's extents box and the pick tolerance of the
// window frame. Each program's own hooks derive from this class and add the
// answers only it gives.
#pragma once

#include "common/model/services.h"

namespace korv {

class CadProgramHooks : public ProgramHooks {
 public:
  // The current lead settings from the process of the component's material,
  // so that the component options show the selected component's values.
  void LoadLeadSettings(Element* component) override;
  // The [Dimensions] settings as the document's dimension style.
  void ApplyConfiguredDefaults(DesignDatabase& design) override;
  void InitExtents() override;
  // The frame's gravity field in millimetres.
  double PickTolerance() override;
};

}  // namespace korv
