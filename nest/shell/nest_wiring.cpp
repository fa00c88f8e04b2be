#include "nest/shell/nest_wiring.h"

#include "common/annot/frame_services.h"
#include "common/edit/edit_dialogs.h"
#include "common/edit/value_entry.h"
#include "common/edit/window_frame.h"
#include "common/filemgr/component_dialog.h"
#include "common/filemgr/window_file_manager.h"
#include "common/files/component_file.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/settings_windows.h"
#include "common/frame/window/snap_window.h"
#include "common/frame/window/status_window.h"
#include "common/paths/file_dialogs.h"
#include "common/program/cad_program.h"
#include "common/program/cad_program_hooks.h"
#include "common/settings/settings.h"
#include "common/shell/save_question.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_commands.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/shell/analysis_wiring.h"
#include "nest/shell/kerf.h"
#include "nest/shell/nest_options.h"
#include "nest/shell/nest_transform.h"
#include "nest/shell/path_wiring.h"
#include "nest/shell/postproc_wiring.h"
#include "common/model/active_set.h"
#include "common/paths/data_paths.h"
#include "resources/kelvane/command_ids.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/edit_wiring.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

inline constexpr const char kLoadComponentErrorTemplate[] = "LOADCOMPERR";

class BoxMessages : public MessageSink {
 public:
  int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    return MessageBox(NestProgram().mainWindow, text.c_str(), caption.c_str(), style);
  }
};

class NestFrameHooks : public FrameHooks {
 public:
  int QuerySaveModified(HWND window, DesignDatabase& document) override {
    SaveQuestion question{kNestTitle, [](HWND w, DesignDatabase& d) { return SaveNest(w, d); },
                          [] {
                            if (NestWork().closeNestFile) NestWork().closeNestFile();
                          }};
    return korv::QuerySaveModified(window, document, question);
  }
  bool FillBusy() override { return CurrentNestCommand() == kCommandFill && NestCommandStep() != 0; }
  bool RunDimensionEntry(int command, double& value, bool& relative) override {
    const int result = RunValueEntryDialog(NestProgram().mainWindow, command);
    if (result == 0) return false;
    value = GetValueEntryState().currentValue;
    relative = result < 0;
    return true;
  }
};

// The model's questions that only the nesting program answers.
class NestProgramHooks : public CadProgramHooks {
 public:
  Element* CreatePlacedInstance(DesignDatabase& document, Element* definition, Point position, double angle,
                                std::int8_t mirror, std::uint8_t enslaved, std::uint8_t archived,
                                std::int32_t statusWord) override {
    return korv::CreatePlacedInstance(document, definition, position, angle, mirror, enslaved, archived,
                                      static_cast<std::uint32_t>(statusWord));
  }
  int RunAutoClearanceCheck(void* window, DesignDatabase& document, int report) override {
    if (!NestWork().runAutoClearanceCheck) return 0;
    return static_cast<int>(NestWork().runAutoClearanceCheck(static_cast<HWND>(window), document, report));
  }
  Element* MakeOffsetPart(DesignDatabase& document, Element*, Element* element, double distance) override {
    return NestWork().makeOffsetPart ? NestWork().makeOffsetPart(document, element, distance) : nullptr;
  }
  void FreeOffsetPart(DesignDatabase& document, Element*, Element* part) override {
    if (NestWork().freeOffsetPart) NestWork().freeOffsetPart(document, part);
  }
  int SwapComponentGeometry(Element* definition) override {
    return korv::SwapComponentGeometry(CurrentDocument(), definition);
  }
  std::int32_t NumberNestEntities(Element* group) override { return korv::NumberNestEntities(group); }
  Element* CreateStopMarker(DesignDatabase& document, Point at) override {
    return NestWork().createStopMarker ? NestWork().createStopMarker(document, at) : nullptr;
  }
  int IsReorderPick(const Element* element) override {
    return NestWork().isReorderPick ? NestWork().isReorderPick(element) : 0;
  }
  int LoadGroupDefinition(DesignDatabase& document, Element* group) override {
    return korv::LoadGroupDefinition(document, group, NestPartFiles());
  }
  Element* CreateGroupDefinition(DesignDatabase& design, const std::string& drive, const std::string& directory,
                                 const std::string& name, const std::string& description,
                                 std::int32_t material) override {
    return korv::CreateGroupDefinition(design, drive, directory, name, description, material);
  }
};

// The nest file, kerf and cutting-order work the shell's commands call.
void InstallFileWork(NestServices& work) {
  work.readNestFile = [](HWND, DesignDatabase& document, Element*) {
    return ReadNestFile(nullptr, document, NestPartFiles());
  };
  work.writeNestFile = [](HWND, DesignDatabase& document, Element* header) {
    ViewWindow& view = NestPartFiles().view;
    GetViewWindow(&view.left, &view.right, &view.top, &view.bottom);
    return WriteNestFile(document, header, NestPartFiles());
  };
  work.closeNestFile = [] { CloseNestFile(); };
  work.renumberNest = [](DesignDatabase& document) {
    InsertMissingMoves(nullptr, document);
    RenumberNest(document);
  };
  work.buildKerfGeometry = [](DesignDatabase& document, Element*) { return BuildKerfGeometry(document); };
  work.applyKerfToNest = [](DesignDatabase& document, Element*) { ApplyKerfToNest(document); };
  work.rapidsShown = [] { return Switches().showRapids; };

  work.commands[kCommandTransformPlate] = [](HWND window, DesignDatabase& document, int) {
    TransformNestCommand(window, document);
  };
  work.commands[kCommandNestOptions] = [](HWND window, DesignDatabase& document, int) {
    Element* header = CurrentNestHeader(document);
    const double oldNozzle = header != nullptr ? header->nest.kerf : 0.0;
    if (NestOptionsCommand(window) == 0 || header == nullptr) return;
    if (header->nest.kerf != oldNozzle) ChangeNozzleSize(document, oldNozzle);
    ApplyKerfState(document);
    if (NestWork().runAutoClearanceCheck) NestWork().runAutoClearanceCheck(window, document, 0);
    TakeDisplayChanged();
    SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  };
  work.commands[kCommandDisplayOptions] = [](HWND window, DesignDatabase&, int) {
    if (DisplayOptionsCommand(window) != 0 && TakeDisplayChanged()) SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  };
  work.commands[kCommandCreateGroup] = [](HWND, DesignDatabase& document, int) {
    if (GetActiveCount(document) == 0) return;
    if (RunComponentDialog(document, kListFiles, kModeNewGroup) == 0) return;
    const ComponentChoice& choice = ProgramComponentChoice();
    std::string name = choice.name;
    AppendFileExtension(name, kGroupFileKind);
    const UserSettings& user = ProgramConfiguration().user;
    Element* placed = CreateGroupFromSelection(document, user.CurrentProdDrive, user.CurrentProdDir, name,
                                               choice.description, NestPartFiles());
    ClearActiveSet(nullptr, document);
    if (placed != nullptr) AddToActiveSet(nullptr, document, placed, false);
  };
  work.commands[kCommandDissolveGroup] = [](HWND, DesignDatabase& document, int) { DissolveGroups(document); };
}

// The component manager reads the component files the nest places.
class NestFileManager : public WindowFileManagerServices {
 public:
  int ReadComponentFile(DesignDatabase& document, Element* component) override {
    return korv::ReadComponentFile(document, component, NestPartFiles());
  }
};

}  // namespace

struct NestShellServices {
  ProgramContext context;
  BoxMessages messages;
  StatusWindowSink status;
  NestProgramHooks hooks;
  PartFileContext partFiles;
  NestFrameHooks frameHooks;
  NestFileManager fileManager;
  NestServices work;
  std::unique_ptr<WindowFrameServices> frame;
  WindowSnapServices snap;
  // Last: it goes first, putting back what it installed while the services
  // above still exist.
  std::unique_ptr<CadProgram> program;
};

// Defined here, where the services are complete.
NestShell::NestShell() = default;
NestShell::~NestShell() = default;

NestServices& NestWork() { return NestProgram().services->work; }

void InstallModelServices(NestShell& shell) {
  auto services = std::make_unique<NestShellServices>();
  services->context.messages = &services->messages;
  services->context.status = &services->status;
  services->context.hooks = &services->hooks;
  CadServices startUp;
  startUp.messages = &services->messages;
  startUp.status = &services->status;
  startUp.hooks = &services->hooks;
  startUp.frameHooks = &services->frameHooks;
  startUp.fileManager = &services->fileManager;
  startUp.settingsUi = WindowSettingsUi();
  services->program = std::make_unique<CadProgram>(startUp);
  shell.services = std::move(services);
}

void ConfigureModelServices(NestShell& shell) {
  NestShellServices& s = *shell.services;
  const Configuration& configuration = ProgramConfiguration();
  s.context.activeEntities = configuration.site.ActiveEntities;
  s.context.clearance = configuration.user.Nest.Clearance;
  s.context.nextCuttingOrder = 1;
  s.partFiles.rootDir = configuration.system.NestRootDir;
  s.partFiles.programTitle = kNestTitle;
  s.partFiles.nestingProgram = true;
  s.partFiles.loadComponentError = [](const std::string& text) {
    return static_cast<int>(RunMessageDialog(NestProgram().mainWindow, kLoadComponentErrorTemplate, text.c_str()));
  };
  s.partFiles.zoomToWindow = [](const ViewWindow& view) {
    Point low{view.left, view.bottom};
    Point high{view.right, view.top};
    ZoomToWindow(low, high);
  };
  Interaction().programTitle = kNestTitle;
  InstallFileWork(s.work);
  InstallAnalysisWork(s.work);
  InstallPathWork(s.work);
  InstallEditWork(s.work);
  InstallPostprocWork(s.work);
}

void InstallWindowServices(NestShell& shell) {
  NestShellServices& s = *shell.services;
  s.frame = std::make_unique<WindowFrameServices>(shell.mainWindow);
  CadServices window;
  window.frame = s.frame.get();
  window.snap = &s.snap;
  s.program->InstallWindowServices(window);
  s.fileManager.SetMainWindow(shell.mainWindow);
  Interaction().mainWindow = shell.mainWindow;
  FileDialogs().mainWindow = shell.mainWindow;
  FileDialogs().programTitle = kNestTitle;
}

void UninstallNestServices(NestShell& shell) {
  if (!shell.services) return;
  // The program's state and everything installed into it go together.
  shell.services->program.reset();
  shell.services.reset();
}

void ConnectValueWindow(NestShell& shell) {
  WindowFrameServices& frame = *shell.services->frame;
  const UserSettings& user = ProgramConfiguration().user;
  frame.SetValueWindow(shell.valueWindow);
  frame.SetGravityPixels(user.GravityField);
  ApplyUserSettings(frame.settings, user);
  UiResources().mouseCaptured = &shell.tool.buttonDown;
}

ProgramContext& NestProgramContext() { return NestProgram().services->context; }
PartFileContext& NestPartFiles() { return NestProgram().services->partFiles; }

void ReplaceCurrentDocument(std::unique_ptr<DesignDatabase> document) {
  NestShell& shell = NestProgram();
  std::unique_ptr<DesignDatabase> old = std::move(shell.document);
  shell.document = std::move(document);
  Interaction().document = shell.document.get();
  if (old) DestroyDesign(*old);
}

}  // namespace korv
