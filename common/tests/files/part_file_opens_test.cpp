// Every open of a part file a user names: a named pipe, a device or a
// folder in its place gets the program's "cannot open" answer at once, with
// nothing of it loaded. The stand-ins for a device and for a file whose
// reads fail are links off the drive: refused as such, never read. A
// component's box goes on to say what stands there and what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "common/files/component_file.h"
#include "common/files/design_file.h"
#include "files_fixtures.h"
#include "platform/testing/not_a_file.h"

namespace korv {
namespace {

using testing::DataTree;
using testing::TestDesign;

TEST(PartFileOpens, WhatIsNoFileToReadIsRefusedAtOnce) {
  struct Open {
    const char* name;
    std::function<std::filesystem::path(const DataTree&)> file;
    // Opens it; the answer the user gets.
    std::function<std::string(TestDesign&)> open;
    std::string answer;
    bool saysWhatStandsThere;  // a line after `answer`
  };
  // The design program tells the cause of a design's exception by its
  // message: "The file could not be accessed" for what is no file, "There
  // was a hardware error" for a read that failed.
  auto refused = [](OpenError error, int readError) {
    return "refused: " + std::to_string(static_cast<int>(error)) + "/" + std::to_string(readError);
  };
  const std::string componentPath = "c:\\nest\\user\\prod\\PROD1\\comp\\BRACKET.cmp";
  const Open opens[] = {
      {"design", [](const DataTree& t) { return t.DesignFile("bracket.des"); },
       [refused](TestDesign& doc) -> std::string {
         DesignDataFile dataFile;
         try {
           LoadDesignFile(doc.design, dataFile, doc.context);
         } catch (const DesignFileError& e) {
           return refused(e.error(), e.readError().value());
         }
         return "loaded";
       },
       refused(OpenError::AccessDenied, 0), false},
      {"component, design program", [](const DataTree& t) { return t.ComponentFile("BRACKET.cmp"); },
       [](TestDesign& doc) -> std::string {
         doc.messages.answers = {IDABORT};
         Element* component = NewComponent(doc.design);
         const int read = ReadComponentFile(doc.design, component, doc.context);
         return std::to_string(read) + " " + (doc.messages.boxes.empty() ? "" : doc.messages.boxes[0].text);
       },
       "0 Can't open file\n" + componentPath, true},
      {"component, nesting program", [](const DataTree& t) { return t.ComponentFile("BRACKET.cmp"); },
       [](TestDesign& doc) -> std::string {
         doc.context.nestingProgram = true;
         std::string asked;
         doc.context.loadComponentError = [&](const std::string& text) {
           asked = text;
           return kLoadComponentCancel;
         };
         Element* component = NewComponent(doc.design);
         const int read = ReadComponentFile(doc.design, component, doc.context);
         return std::to_string(read) + " " + asked;
       },
       "0 Can't open file\n" + componentPath, true},
  };
  const std::map<std::string, std::string> said = {
      {"a named pipe", "It is a named pipe, not a plain file"},
      {"a device", "It is a link to /dev/zero, which leads off the drive"},
      {"a folder", "It is a folder, not a plain file"},
      {"a file whose reads fail", "It is a link to /proc/self/mem, which leads off the drive"},
  };
  for (const Open& o : opens) {
    for (const testing::FileStandIn& stand : testing::FileStandIns()) {
      SCOPED_TRACE(std::string(o.name) + ", " + stand.name);
      DataTree tree;
      const std::filesystem::path file = o.file(tree);
      stand.place(file);
      TestDesign doc;
      const int count = doc.design.elementCount;
      std::string answer;
      EXPECT_FALSE(testing::WaitedOnPipe(file, [&] { answer = o.open(doc); }));
      EXPECT_EQ(answer, o.saysWhatStandsThere ? o.answer + "\n" + said.at(stand.name) + ": remove it, then try again."
                                              : o.answer);
      // Nothing of it was loaded; the one element a component read starts
      // from is the component itself.
      EXPECT_LE(doc.design.elementCount, count + 1);
    }
  }
}

}  // namespace
}  // namespace korv
