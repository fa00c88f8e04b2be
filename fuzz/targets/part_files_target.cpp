#include <string>

#include "common/files/component_file.h"
#include "common/files/design_file.h"
#include "common/model/design_database.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"

namespace korv::fuzz {

namespace {

// A design document with no sinks, named as the tests name theirs.
struct Document {
  ProgramContext program;
  DesignDatabase design;
  PartFileContext context;
  Document() {
    ConstructDesign(design, &program);
    design.drive = "c:";
    design.directory = "DES1";
    design.name = "fuzz.des";
    context.materialExists = [](const std::string&, const std::string&, int) { return true; };
  }
};

Element* NewComponent(DesignDatabase& design) {
  Element* component = AppendElement(design, kComponentKind);
  component->drive = "c:";
  component->directory = "PROD1";
  component->name = "FUZZ";
  return component;
}

}  // namespace

// Loads the bytes as a design file. A design the reader takes is saved and
// must load again; clearing it (by the document's end) always ends.
void FuzzDesignFile(std::string_view bytes) {
  Document doc;
  if (!LoadDesignFileBytes(doc.design, bytes, doc.context).empty()) return;
  const std::string saved = BuildDesignFileBytes(doc.design, doc.context.view);
  Document again;
  const std::string refusal = LoadDesignFileBytes(again.design, saved, again.context);
  FuzzCheck(refusal.empty(), ("a saved design loads again: " + refusal).c_str());
  FuzzCheck(BuildDesignFileBytes(again.design, again.context.view) == saved, "a design saves the same twice");
  ResetDesign(doc.design);
}

// Reads the bytes as a component file (in a millimetre design). A component
// the reader takes is written and must read again.
void FuzzComponentFile(std::string_view bytes) {
  Document doc;
  Element* component = NewComponent(doc.design);
  if (!ReadComponentFileBytes(doc.design, component, bytes).empty()) return;
  const std::string written = BuildComponentFileBytes(doc.design, component);
  Document again;
  Element* reread = NewComponent(again.design);
  const std::string refusal = ReadComponentFileBytes(again.design, reread, written);
  FuzzCheck(refusal.empty(), ("a written component reads again: " + refusal).c_str());
}

}  // namespace korv::fuzz
