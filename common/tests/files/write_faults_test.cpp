// The component file under write faults: after a failed or killed save the
// component loads through the component reader as the old or the new
// version (no file at all before a first save), and the failure was told in
// a box.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/files/component_file.h"
#include "files_fixtures.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using testing::BuildBracket;
using testing::DataTree;
using testing::TestDesign;

TEST(ComponentFileWriteFaults, TheComponentIsTheOldOrTheNewVersionOrNoneBeforeItsFirstSave) {
  DataTree tree;
  const std::filesystem::path file = tree.ComponentFile("BRACKET.cmp");
  TestDesign doc;
  Element* component = BuildBracket(doc.design);
  // The versions differ in their header text; a save reports its failure in
  // a box and gives up there.
  auto save = [&](bool newer) {
    doc.messages.boxes.clear();
    doc.messages.answers = {IDABORT};
    SetComponentHeaderText(*component, newer ? "NEW-TEXT" : "OLD-TEXT");
    const int result = WriteComponentFile(doc.design, component, doc.context);
    if (result == 0) {
      EXPECT_EQ(doc.messages.boxes.size(), 1u);
      for (const testing::SinkBox& box : doc.messages.boxes) {
        EXPECT_EQ(box.text, "Can't open file\nc:\\nest\\user\\prod\\PROD1\\comp\\BRACKET.cmp");
        EXPECT_EQ(box.caption, "Save Component");
      }
    }
    return result == 1 && doc.messages.boxes.empty();
  };
  // What the component reader makes of the file, written back out; none
  // when it refuses the file.
  auto read = [&]() -> std::optional<std::string> {
    TestDesign other;
    Element* loaded = testing::NewComponent(other.design);
    if (ReadComponentFile(other.design, loaded, other.context) != 1) return std::nullopt;
    return BuildComponentFileBytes(other.design, loaded);
  };

  auto saveOver = testing::VersionedWriter("component file", file.parent_path(), save, read);
  const testing::WriteFaultFigures over = testing::SweepWriteFaults(saveOver);
  EXPECT_EQ(over.steps, 6);
  EXPECT_EQ(over.faults, 0);

  const testing::WriteFaultFigures first =
      testing::SweepWriteFaults(testing::FirstSaveOf("first save of a component file", saveOver, file));
  EXPECT_EQ(first.steps, 6);
  EXPECT_EQ(first.faults, 0);
}

}  // namespace
}  // namespace korv
