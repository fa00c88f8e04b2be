#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "common/component/component.h"
#include "common/files/component_file.h"
#include "common/files/part_files.h"
#include "common/geom/line_construct.h"
#include "common/instances/refresh.h"
#include "common/model/design_database.h"
#include "common/profile/profile.h"
#include "common/program/scoped_install.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/targets/fuzz_check.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "common/model/containers.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/kerf/kerf.h"

namespace korv::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr const char kDirectory[] = "fuzz";
// The one component file of the tree, placed by the kept inputs; other
// names an input places are missing and left out (Ignore).
constexpr const char kComponentName[] = "abcdefgh.cmp";
// The tree's one group file: the component and a stop marker.
constexpr const char kGroupName[] = "CLUSTER.GRP";

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FuzzCheck(static_cast<bool>(out), "data tree file written");
}

// The refresh asks the nesting program to swap a component's kerf geometry.
class NestHooks : public BareModelHooks {
 public:
  DesignDatabase* design = nullptr;
  int SwapComponentGeometry(Element* definition) override {
    return design != nullptr ? korv::SwapComponentGeometry(*design, definition) : 0;
  }
};

// A 100 x 50 rectangle led in half way up its left edge.
Element* RectangleComponent(DesignDatabase& design) {
  Element* profile = CreateProfile(design);
  const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  for (int i = 0; i < 4; ++i) {
    Point b = corners[(i + 1) % 4];
    JoinElementToProfile(nullptr, design, profile, CreateLineTwoPoints(design, corners[i], b, 1), b, true);
  }
  CloseProfile(nullptr, design, profile, &corners[0], kPlateCloseTolerance);
  Element* component = CreateComponent(design, "c:", kDirectory, kComponentName, "", 0);
  LeadInRecord in{};
  in.type = 123;
  in.entry = {0, 25};
  in.length = 5;
  in.side = 1;
  LeadOutRecord out{};
  out.type = kLeadOutNone;
  out.end = in.entry;
  out.exit = in.entry;
  CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
  return component;
}

std::string ComponentBytes() {
  ProgramContext program;
  DesignDatabase design;
  ConstructDesign(design, &program);
  std::string bytes = BuildComponentFileBytes(design, RectangleComponent(design));
  DestroyDesign(design);
  return bytes;
}

// A data tree of its own, drive C mapped into a scratch folder, with one
// production directory holding one component and one group. Removed at
// exit.
class DataTree {
 public:
  DataTree() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("korv-fuzz-nest-" + std::to_string(random()));
    WriteBytes(root_ / "windows" / "drives.map", "C:=" + (root_ / "c").string() + "\n");
    WriteBytes(Folder("comp") / kComponentName, ComponentBytes());
    fs::create_directories(Folder("nest"));
    fs::create_directories(Folder("group"));
  }
  // The group the kept inputs place, written before each run: a save may
  // have written it anew.
  void PutGroup(const std::string& bytes) const { WriteBytes(Folder("group") / kGroupName, bytes); }
  ~DataTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  DataTree(const DataTree&) = delete;
  DataTree& operator=(const DataTree&) = delete;

  fs::path Folder(const char* kind) const { return root_ / "c" / "nest" / "user" / "prod" / kDirectory / kind; }
  fs::path windowsDir() const { return root_ / "windows"; }

 private:
  fs::path root_;
};

// Drive C is the tree's while a run lasts; the environment is put back
// after, so other readers in the same process see theirs.
class TreeInUse {
 public:
  explicit TreeInUse(const DataTree& tree) {
    const char* old = std::getenv("KORVALINE_WINDIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("KORVALINE_WINDIR", tree.windowsDir().c_str(), 1);
  }
  ~TreeInUse() {
    if (had_) {
      setenv("KORVALINE_WINDIR", old_.c_str(), 1);
    } else {
      unsetenv("KORVALINE_WINDIR");
    }
  }
  TreeInUse(const TreeInUse&) = delete;
  TreeInUse& operator=(const TreeInUse&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

DataTree& Tree() {
  static DataTree tree;
  return tree;
}

// A nest document bound to no window, with the nesting program's cutting
// sequence; a missing part is left out.
struct NestDocument {
  CuttingSequenceServices sequence;
  ScopedInstall<SequenceServices*> sequenceInstalled{&SetSequenceServices, &sequence};
  NestHooks hooks;
  ProgramHooks* previousHooks;
  ProgramContext program;
  DesignDatabase design;
  PartFileContext files;
  NestDocument() {
    program.hooks = &hooks;
    hooks.design = &design;
    previousHooks = SetRefreshHooks(&hooks);
    ConstructDesign(design, &program);
    files.rootDir = kDefaultTreeRoot;
    files.programTitle = "Nest";
    files.nestingProgram = true;
    files.loadComponentError = [](const std::string&) { return kLoadComponentIgnore; };
  }
  ~NestDocument() {
    DestroyDesign(design);
    SetRefreshHooks(previousHooks);
  }
  NestDocument(const NestDocument&) = delete;
  NestDocument& operator=(const NestDocument&) = delete;

  Element* Header(const char* name) {
    Element* header = CreateNestHeader(design);
    header->drive = "c:";
    header->directory = kDirectory;
    header->name = name;
    return header;
  }
};

std::string ClusterBytes() {
  NestDocument doc;
  Element* header = doc.Header("cluster.nst");
  header->nest.size[0] = 3000;
  header->nest.size[1] = 1500;
  BuildPlateOutline(doc.design);
  Element* group = CreateGroupDefinition(doc.design, "c:", kDirectory, "cluster.grp", "cluster", 0);
  Element* last = header->nest.last;
  CreatePlacedInstance(doc.design, RectangleComponent(doc.design), {10, 20}, 0, 1, 0, 0, 0);
  CreateStopMarkerElement(doc.design, {30, 30}, 2);
  // The entities made after the plate become the group's members.
  for (Element* e = last->next; e != nullptr;) {
    Element* next = e->next;
    UnlinkFromContainer(doc.design, e);
    --header->nest.count;
    AppendGroupMember(group, e);
    e = next;
  }
  return BuildGroupFileBytes(doc.design, group, doc.files);
}

const std::string& Cluster() {
  static const std::string bytes = ClusterBytes();
  return bytes;
}

}  // namespace

// Writes the bytes as a nest file of the data tree and reads it through the
// nest file reader. A nest it takes is written again; those bytes must read
// back. The file holds a counted number of records, so a nest without
// entities does not read its settings records back: the second writing may
// differ from the first, but from then on a nest writes the same.
void FuzzNestFile(std::string_view bytes) {
  DataTree& tree = Tree();
  TreeInUse inUse(tree);
  tree.PutGroup(Cluster());
  WriteBytes(tree.Folder("nest") / "FUZZ.NST", std::string(bytes));
  std::string written;
  {
    NestDocument doc;
    Element* header = doc.Header("fuzz.nst");
    const int read = ReadNestFile(nullptr, doc.design, doc.files);
    CloseNestFile();
    if (read == 0) return;
    written = BuildNestFileBytes(doc.design, header, doc.files, doc.files.view);
  }
  for (int round = 0; round < 2; ++round) {
    NestDocument again;
    Element* header = again.Header("again.nst");
    FuzzCheck(LoadNestFileBytes(nullptr, again.design, written, again.files) == 1, "a written nest reads again");
    std::string rewritten = BuildNestFileBytes(again.design, header, again.files, again.files.view);
    if (round == 1) FuzzCheck(rewritten == written, "a nest read back writes the same");
    written = std::move(rewritten);
  }
}

// Writes the bytes as a group file of the data tree and loads a group
// definition from it inside a nest (and, as the older layout, a component);
// a group it takes is written and must load again.
void FuzzGroupFile(std::string_view bytes) {
  DataTree& tree = Tree();
  TreeInUse inUse(tree);
  tree.PutGroup(Cluster());
  WriteBytes(tree.Folder("group") / "FUZZ.GRP", std::string(bytes));
  std::string written;
  {
    NestDocument doc;
    doc.Header("group.nst");
    Element* group = CreateGroupDefinition(doc.design, "c:", kDirectory, "fuzz.grp", "", 0);
    if (LoadGroupDefinition(doc.design, group, doc.files) == 0) return;
    written = BuildGroupFileBytes(doc.design, group, doc.files);
  }
  {
    // The older layout is read from the same bytes as a plain component.
    NestDocument doc;
    Element* component = CreateComponent(doc.design, "c:", kDirectory, "fuzz.grp", "", 0);
    ReadLegacyGroupBytes(doc.design, component, bytes);
  }
  WriteBytes(tree.Folder("group") / "AGAIN.GRP", written);
  NestDocument again;
  again.Header("group.nst");
  Element* group = CreateGroupDefinition(again.design, "c:", kDirectory, "again.grp", "", 0);
  FuzzCheck(LoadGroupDefinition(again.design, group, again.files) == 1, "a written group loads again");
}

}  // namespace korv::fuzz
