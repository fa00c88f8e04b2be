#pragma once
// A small nest for the shell's tests: a 3000 x 1500 plate of material 0 of
// job1 with one 100 x 50 component placed at (500, 500).
#include "common/component/component.h"
#include "common/geom/line_construct.h"
#include "common/profile/profile.h"
#include "nest/model/nest_model.h"

namespace korv::testing {

inline Element* MakeTestComponent(DesignDatabase& document, const char* name) {
  Element* profile = CreateProfile(document);
  const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (int i = 0; i < 4; ++i) {
    Point b = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, document, profile, CreateLineTwoPoints(document, corners[i], b, 1), b, true);
  }
  CloseProfile(nullptr, document, profile, &corners[0], kPlateCloseTolerance);
  Element* component = CreateComponent(document, "c:", "job1", name, "", 0);
  LeadInRecord in{};
  in.type = 123;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  CreateComponentElement(document, component, profile, kRoleClosedMajor, &in, &out);
  return component;
}

// The nest without a part: its 3000 x 1500 plate outline alone.
inline Element* MakeEmptyTestNest(DesignDatabase& document, const char* name) {
  Element* header = CreateNestHeader(document);
  header->drive = "c:";
  header->directory = "job1";
  header->name = name;
  header->nest.size[0] = 3000;
  header->nest.size[1] = 1500;
  BuildPlateOutline(document);
  return header;
}

inline Element* MakeTestNest(DesignDatabase& document, const char* name = "walk.nst") {
  Element* header = MakeEmptyTestNest(document, name);
  CreatePlacedInstance(document, MakeTestComponent(document, "part.cmp"), {500, 500}, 0, 1, 0, 0, 0);
  document.modified = 1;
  return header;
}

}  // namespace korv::testing
