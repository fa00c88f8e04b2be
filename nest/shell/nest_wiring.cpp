// The nesting program's wiring: what it adds to the shared CAD shell's
// services (its hooks, its answers to the frame, its file manager and the
// machine maker of the post-processors), the work of the other parts that
// its commands and tools call (NestServices), and the facts the shared
// start-up takes from it, as the NestShell members that answer the shared
// start-up (except OpenCommandLine, which is with the start-up in
// startup.cpp). It is the program's composition root: nothing includes it,
// and what it installs is declared in headers of the parts it includes.
#include "common/annot_core/frame_services.h"
#include "common/composition/cad_program_hooks.h"
#include "common/filemgr/component_dialog.h"
#include "common/filemgr/window_file_manager.h"
#include "common/files/component_file.h"
#include "common/files/part_files.h"
#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/model/active_set.h"
#include "common/paths/data_paths.h"
#include "common/resource_ids/command_ids.h"
#include "common/sequence/cutting_sequence_ends.h"
#include "common/settings/settings.h"
#include "common/shell/cad_shell_services.h"
#include "common/shell/save_question.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/edit/fill_pattern.h"
#include "nest/edit/inner_parts_first.h"
#include "nest/edit/offset_part.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/kerf/kerf.h"
#include "nest/model/nest_model.h"
#include "nest/path/group_commands.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/path/reorder.h"
#include "nest/postproc/dialects/dialect_classes.h"
#include "nest/postproc/post_factory.h"
#include "nest/shell/document_commands.h"
#include "nest/shell/edit_tools.h"
#include "nest/shell/main_window.h"
#include "nest/shell/nest_options.h"
#include "nest/shell/nest_resources.h"
#include "nest/shell/nest_services.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/nest_transform.h"
#include "nest/shell/path_tools.h"
#include "nest/shell/post_processing_run.h"
#include "nest/skeleton/skeleton_dialog.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Names the dialog that the loadComponentError callback, set in Configure, shows over the main
// window with the error text as its parameter.
inline constexpr const char kLoadComponentErrorTemplate[] = "LOADCOMPERR";

// Answers two questions of the shared frame from the nesting program's own state: how to save or
// close a changed nest, and whether a fill is under way.
class NestFrameHooks : public CadFrameHooks {
 public:
  // The SaveQuestion carries the program's title and two callbacks, one that saves the nest and
  // one that closes its file. The call below needs its korv:: prefix, because the unqualified name
  // would find this two-argument member and hide the free function with three.
  int QuerySaveModified(HWND window, DesignDatabase& document) override {
    SaveQuestion question{kNestTitle, [](HWND w, DesignDatabase& d) { return SaveNest(w, d); },
                          [] {
                            // The slot is filled by InstallFileWork, which runs from Configure, so
                            // it is tested before the call.
                            if (NestWork().closeNestFile) NestWork().closeNestFile();
                          }};
    return korv::QuerySaveModified(window, document, question);
  }
  // Both conditions count: a fill tool that is current but still at step 0 is not busy, and a step
  // other than 0 that belongs to another tool does not count either.
  bool FillBusy() override { return CurrentNestCommand() == kCommandFill && NestCommandStep() != 0; }
};

// The model's questions that only the nesting program answers.
class NestProgramHooks : public CadProgramHooks {
 public:
  // The hook passes the status word signed while the nest function takes it unsigned. The cast
  // keeps the bit pattern, so -1 arrives as 0xFFFFFFFF.
  Element* CreatePlacedInstance(DesignDatabase& document, Element* definition, Point position, double angle,
                                std::int8_t mirror, std::uint8_t enslaved, std::uint8_t archived,
                                std::int32_t statusWord) override {
    return korv::CreatePlacedInstance(document, definition, position, angle, mirror, enslaved, archived,
                                      static_cast<std::uint32_t>(statusWord));
  }
  // An empty slot gives 0. The hook takes the window as a plain pointer, so a caller must pass a
  // real HWND, which the cast below restores.
  int RunAutoClearanceCheck(void* window, DesignDatabase& document, int report) override {
    if (!NestWork().afterPartsEdited) return 0;
    return static_cast<int>(NestWork().afterPartsEdited(static_cast<HWND>(window), document, report));
  }
  // The unnamed second element is ignored, as the installed work looks up the current nest header
  // itself. The result is null when no work is installed, so callers must be ready for that.
  Element* MakeOffsetPart(DesignDatabase& document, Element*, Element* element, double distance) override {
    return NestWork().makeOffsetPart ? NestWork().makeOffsetPart(document, element, distance) : nullptr;
  }
  // Counterpart of MakeOffsetPart, with the same ignored element; when the slot is empty the part
  // is left untouched.
  void FreeOffsetPart(DesignDatabase& document, Element*, Element* part) override {
    if (NestWork().freeOffsetPart) NestWork().freeOffsetPart(document, part);
  }
  // The hook receives no document, so the swap runs against the current one and the definition has
  // to belong to it.
  int SwapComponentGeometry(Element* definition) override {
    return korv::SwapComponentGeometry(CurrentDocument(), definition);
  }
  std::int32_t NumberNestEntities(Element* group) override { return korv::NumberNestEntities(group); }
  Element* CreateStopMarker(DesignDatabase& document, Point at) override {
    return NestWork().createStopMarker ? NestWork().createStopMarker(document, at) : nullptr;
  }
  // With no work installed the answer is 0, so no element counts as a reorder pick.
  int IsReorderPick(const Element* element) override {
    return NestWork().isReorderPick ? NestWork().isReorderPick(element) : 0;
  }
  // Group definitions are loaded with the same file context that the nest and component readers
  // below use.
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
  // The window and header that the slot offers are not used: the reader gets a null first argument
  // and the shared file context.
  work.readNestFile = [](HWND, DesignDatabase& document, Element*) {
    return ReadNestFile(nullptr, document, NestPartFiles());
  };
  work.writeNestFile = [](HWND, DesignDatabase& document, Element* header) {
    // The view is a reference into the file context, so the call below fills the context itself.
    // This has to come before WriteNestFile, which is handed that context; otherwise it would hold
    // whatever view was stored there earlier.
    ViewWindow& view = NestPartFiles().view;
    GetViewWindow(&view.left, &view.right, &view.top, &view.bottom);
    return WriteNestFile(document, header, NestPartFiles());
  };
  work.closeNestFile = [] { CloseNestFile(); };
  work.renumberNest = [](DesignDatabase& document) {
    // Missing moves go in before the renumbering, so that the inserted moves are numbered along
    // with the rest.
    InsertMissingMoves(nullptr, document);
    RenumberNest(document);
  };
  work.buildKerfGeometry = [](DesignDatabase& document, Element*) { return BuildKerfGeometry(document); };
  work.applyKerfToNest = [](DesignDatabase& document, Element*) { ApplyKerfToNest(document); };
  work.rapidsShown = [] { return Switches().showRapids; };

  work.commands[kCommandTransformPlate] = [](HWND window, DesignDatabase& document, int) {
    TransformNestCommand(window, document);
  };
  // The dialog runs even without a nest header, but then nothing after it does. The order of the
  // follow-up matters: a changed nozzle is carried through the document first, then the kerf state
  // is applied, and only then is the clearance checked on the resulting geometry.
  work.commands[kCommandNestOptions] = [](HWND window, DesignDatabase& document, int) {
    Element* header = CurrentNestHeader(document);
    // Read before the dialog opens, because the dialog can change the kerf in the header. If it
    // goes from 2.0 to 2.5, ChangeNozzleSize is passed 2.0 and the header already holds 2.5.
    const double oldNozzle = header != nullptr ? header->nest.kerf : 0.0;
    if (NestOptionsCommand(window) == 0 || header == nullptr) return;
    if (header->nest.kerf != oldNozzle) ChangeNozzleSize(document, oldNozzle);
    ApplyKerfState(document);
    if (NestWork().afterPartsEdited) NestWork().afterPartsEdited(window, document, 0);
    // The result is dropped on purpose, since the refresh below is sent whether or not the display
    // switches changed.
    TakeDisplayChanged();
    SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  };
  work.commands[kCommandDisplayOptions] = [](HWND window, DesignDatabase&, int) {
    // The display-changed flag is taken only after the dialog reports a non-zero result, and the
    // refresh needs both.
    if (DisplayOptionsCommand(window) != 0 && TakeDisplayChanged()) SendMessage(window, WM_COMMAND, kCommandRefresh, 0);
  };
  work.commands[kCommandCreateGroup] = [](HWND, DesignDatabase& document, int) {
    // An empty selection ends the command before the dialog asks for a name that nothing could
    // use.
    if (GetActiveCount(document) == 0) return;
    if (RunComponentDialog(document, kListFiles, kModeNewGroup) == 0) return;
    const ComponentChoice& choice = ProgramComponentChoice();
    // A copy, because the file extension is appended to it and the dialog's choice is only
    // reachable here as const.
    std::string name = choice.name;
    AppendFileExtension(name, kGroupFileKind);
    const UserSettings& user = ProgramConfiguration().user;
    Element* placed = CreateGroupFromSelection(document, user.CurrentProdDrive, user.CurrentProdDir, name,
                                               choice.description, NestPartFiles());
    // The new group goes last in the list, however its members lay.
    KeepInnerPartsFirst(document);
    // The old selection is cleared before the new group is added, so the group ends up as the only
    // selected element. If creation gave null, the selection is left empty.
    ClearActiveSet(nullptr, document);
    if (placed != nullptr) AddToActiveSet(nullptr, document, placed, false);
  };
  // The inner-parts rule is applied after dissolving, to the list as it then stands, just as it is
  // after a group is created.
  work.commands[kCommandDissolveGroup] = [](HWND, DesignDatabase& document, int) {
    DissolveGroups(document);
    KeepInnerPartsFirst(document);
  };
}

// The component manager reads the component files the nest places.
class NestFileManager : public WindowFileManagerServices {
 public:
  // The qualified call reaches the free function; the unqualified name would find this member
  // instead.
  int ReadComponentFile(DesignDatabase& document, Element* component) override {
    return korv::ReadComponentFile(document, component, NestPartFiles());
  }
};

// Holds the hook objects by value, while the shared start-up keeps only pointers to them. This
// object therefore has to outlive every use of those pointers.
class NestOwnServices : public CadProgramServices {
 public:
  WindowFileManagerServices& FileManager() override { return fileManager; }
  // The factory holds only a callable; this one turns a kind number, the user interface and a cut
  // mode into a dialect's post-processor.
  void Install(ShellGuards& guards) override {
    guards.Value(PostFactory().make, [](int kind, NestPostUi* ui, int cutMode) {
      return MakeDialectPostProcessor(kind, ui, cutMode);
    });
  }

  // MakeOwnServices hands out the addresses of these three members, so they must stay members of
  // the object and not be replaced by temporaries.
  NestProgramHooks hooks;
  NestFrameHooks frameHooks;
  NestFileManager fileManager;
};

// The cutting analysis commands: Plate Usage, Analysis and Skeleton.
void InstallAnalysisWork(NestServices& work) {
  // The unused last parameter is the command number, which the common form of the command table
  // passes to each entry.
  work.commands[kCommandPlateUsage] = [](HWND window, DesignDatabase& document, int) {
    RunUsageDialog(window, document);
  };
  work.commands[kCommandAnalysis] = [](HWND window, DesignDatabase& document, int) {
    RunAnalysisDialog(window, document, kNestTitle);
  };
  work.commands[kCommandSkeleton] = [](HWND window, DesignDatabase& document, int) {
    SkeletonOptionsCommand(window, document);
  };
}

// The placing and editing work: the clearance check, offset parts, and the
// placing, cutting-state, fill, pattern and slide commands and tools.
void InstallEditWork(NestServices& work) {
  // This one slot serves the automatic clearance hook, the nest options command and the checks
  // after path edits, all of which test it before calling.
  work.afterPartsEdited = AfterPartsEdited;
  // The header is looked up at each call and not captured at installation, so the part is made for
  // the nest that is current at that moment.
  work.makeOffsetPart = [](DesignDatabase& document, Element* instance, double distance) {
    return MakeOffsetPart(document, CurrentNestHeader(document), instance, distance);
  };
  // Looks up the header again, so a part should be freed while the nest it was made in is still
  // the current one.
  work.freeOffsetPart = [](DesignDatabase& document, Element* part) {
    FreeOffsetPart(document, CurrentNestHeader(document), part);
  };
  // The tables are keyed by command number: commands run when chosen, presses and releases when
  // the mouse acts while that command is current.
  work.commands[kCommandClearanceCheck] = ClearanceCheckCommand;

  work.commands[kCommandAddGroup] = AddGroupAndDrag;
  // Dragging has only a release entry here, because other commands start it; the marker commands,
  // for example, make kCommandDrag current themselves.
  work.releases[kCommandDrag] = DropRelease;
  work.copyDragStarts = CopyDragStarts;
  work.dragAbandoned = DragAbandoned;
  // Head spacing fills all three tables: the command, the press and the release.
  work.commands[kCommandHeadSpacing] = HeadSpacingCommand;
  work.presses[kCommandHeadSpacing] = HeadSpacingPress;
  work.releases[kCommandHeadSpacing] = HeadSpacingRelease;
  work.presses[kCommandPlaceEntity] = EditPropertiesPress;

  work.commands[kCommandEnslave] = EnslaveCommand;
  work.commands[kCommandFree] = FreeCommand;
  work.commands[kCommandArchive] = ArchiveCommand;
  work.commands[kCommandUnarchive] = UnarchiveCommand;
  work.commands[kCommandResetLeadIn] = ResetLeadInCommand;

  work.slideKey = SlideKey;
  // The slide tool's release is filed under the pick-pitch command, while its keys go through the
  // separate slideKey slot.
  work.releases[kCommandPickPitch] = SlideRelease;

  // The step that this tool keeps is what FillBusy reads to tell the frame that a fill is in
  // progress.
  work.commands[kCommandFill] = FillCommand;
  work.presses[kCommandFill] = FillPress;
  work.releases[kCommandFill] = FillRelease;
  work.commands[kCommandPattern] = [](HWND window, DesignDatabase& document, int) {
    RunPatternDialog(window, CurrentNestHeader(document));
  };
}

// The cutting path's work: moves, markers, the cutting order, the group
// path editor and lead-ins.
void InstallPathWork(NestServices& work) {
  // The same marker maker that the CreateStopMarker hook calls, so a marker from either way gets
  // the size computed in path_tools.cpp.
  work.createStopMarker = NewStopMarker;
  work.commands[kCommandClearPath] = ClearPathCommand;
  work.presses[kCommandRapidFeed] = ToggleFeedPress;
  work.presses[kCommandEditIcm] = EditMovePress;
  work.releases[kCommandEditIcm] = EditMoveRelease;
  // A negated command number is the key for ending that tool: if the tool is command n, its
  // clean-up is stored under -n. The cutting-order tool below uses the same rule.
  work.commands[-kCommandEditIcm] = EndMoveEdit;
  work.commands[kCommandAddStop] = AddStopCommand;
  work.isReorderPick = [](const Element* element) { return IsReorderEntry(element); };
  // The header is fetched when the tool starts, so the reorder works on the nest open at that
  // time.
  work.commands[kCommandChangeCuttingOrder] = [](HWND, DesignDatabase&, int) { BeginReorder(OpenNestHeader()); };
  work.commands[-kCommandChangeCuttingOrder] = [](HWND, DesignDatabase&, int) { EndReorder(); };
  work.presses[kCommandChangeCuttingOrder] = ReorderPress;
  work.commands[kCommandReorderStep] = ReorderStepCommand;
  work.commands[kCommandFinishReorder] = FinishReorderCommand;
  work.commands[kCommandProfileRemoveLast] = RemoveLastPickCommand;
  work.commands[kCommandGroupPathEdit] = BeginPathEdit;
  work.presses[kCommandGroupPathEdit] = PathEditPress;
  work.commands[kCommandDeleteGroupPath] = DeleteGroupPathCommand;
  work.presses[kCommandLeadIn] = LeadInPress;
  work.presses[kCommandCuttingDirection] = DirectionPress;
  work.commands[kCommandAddStart] = AddStartCommand;
}

}  // namespace

// Gathers the fixed facts by which the shared start-up creates the main window. The resource table
// is passed by address, so it has to live on after this call.
CadShellIdentity NestShell::Identity() const {
  CadShellIdentity identity;
  identity.className = kNestClassName;
  identity.mainProcedure = NestMainWndProc;
  identity.programTitle = kNestTitle;
  identity.windowCaption = "";
  identity.host = UiHost::Nesting;
  identity.resources = &NestResourceTable();
  identity.thickPen = 1;
  identity.thinPen = 1;
  identity.creationFailureStyle = MB_ICONEXCLAMATION | MB_TASKMODAL;
  identity.debugMenuPosition = kDebugPopup;
  return identity;
}

// The start-up gets plain pointers into the object whose ownership is returned. Moving the
// unique_ptr does not move the object, so the pointers stay valid, but only as long as the caller
// keeps the returned services.
std::unique_ptr<CadProgramServices> NestShell::MakeOwnServices(CadServices& startUp) {
  auto own = std::make_unique<NestOwnServices>();
  startUp.hooks = &own->hooks;
  startUp.frameHooks = &own->frameHooks;
  startUp.fileManager = &own->fileManager;
  return own;
}

// Fills the shared context from the user's settings and then installs the nesting work in its
// slots. The clearance is copied here, so a later change of the setting does not reach the context
// through this code.
void NestShell::Configure(CadShellServices& s) {
  const Configuration& configuration = ProgramConfiguration();
  s.context.clearance = configuration.user.Nest.Clearance;
  s.context.nextCuttingOrder = 1;
  s.partFiles.nestingProgram = true;
  // The main window is read when an error is reported, not when the callback is installed. The
  // dialog's result is narrowed to int for the caller.
  s.partFiles.loadComponentError = [](const std::string& text) {
    return static_cast<int>(RunMessageDialog(NestProgram().mainWindow, kLoadComponentErrorTemplate, text.c_str()));
  };
  NestServices& work = NestWork();
  InstallFileWork(work);
  InstallAnalysisWork(work);
  InstallPathWork(work);
  InstallEditWork(work);
  work.postProcessNest = RunPostProcessing;
  // Runs last, so it can add to the slots or replace any that were filled above.
  if (extraServices) extraServices(work);
}

// Returns a reference into the given settings, so a caller that writes to it changes the user's
// setting directly.
bool& NestShell::ToolbarSetting(UserSettings& user) const { return user.Toolbar.Vendrake; }

const RecentFileList& NestShell::RecentFiles(const UserSettings& user) const { return user.RecentNestFiles; }

void NestShell::AdjustMenus(HWND window) {
  // MF_BYCOMMAND finds the item by its command number, also inside submenus, so its position does
  // not matter. The item is removed, not greyed, and nothing here puts it back.
  if (!ProgramConfiguration().system.SkeletonCutting) DeleteMenu(GetMenu(window), kCommandSkeleton, MF_BYCOMMAND);
}

// Brings the title and the menus into line with the document now open; the menu state follows the
// open nest header.
void NestShell::ShowDocument(HWND window) {
  SetNestWindowTitle(window, CurrentDocument());
  EnableNestMenus(window, OpenNestHeader());
}

void NestShell::CloseDocumentFile() {
  // Does nothing when no closing work is installed, as in the save question's callback.
  if (NestWork().closeNestFile) NestWork().closeNestFile();
}

}  // namespace korv
