#include "nest/postproc/post_factory.h"

#include "common/program/program_state.h"
#include "common/resource_ids/message_ids.h"
#include "common/settings/settings.h"
#include "platform/profile/profile.h"
#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

constexpr std::size_t kEntryLength = 79;

std::string Entry(int n) {
  std::string text = GetPrivateProfileString("PostProcessors", FormatC("PostProc%d", n), "",
                                             ProgramConfiguration().configurationFile);
  if (text.size() > kEntryLength) text.resize(kEntryLength);
  return text;
}

}  // namespace

PostFactoryState& PostFactory() { return ProgramMember<PostFactoryState>(); }

PostProcessorChoice ParsePostProcessorChoice(std::string_view text, char separator) {
  PostProcessorChoice choice;
  const std::size_t first = text.find(separator);
  if (first == std::string_view::npos) return choice;
  choice.hasKind = true;
  const std::string_view rest = text.substr(first + 1);
  const std::size_t second = rest.find(separator);
  choice.kind = AtoiIntC(std::string(rest.substr(0, second)));
  if (second != std::string_view::npos) {
    choice.hasCutMode = true;
    choice.cutMode = AtoiIntC(std::string(rest.substr(second + 1)));
  }
  return choice;
}

std::vector<std::string> ReadPostProcessorEntries() {
  std::vector<std::string> entries;
  for (int n = 1;; ++n) {
    std::string text = Entry(n);
    if (text.empty()) break;
    entries.push_back(std::move(text));
  }
  return entries;
}

std::string PostProcessorEntryName(int index) {
  if (index < 0) return {};
  const std::string entry = Entry(index + 1);
  return std::string(TrimBlanks(std::string_view(entry).substr(0, entry.find(',')), kSpacesAndTabs));
}

std::string UnknownCutModeText(int cutMode) {
  const int number = ProgramConfiguration().user.PostProcess.LastPP + 1;
  const std::string entry = Entry(number);
  const std::string name = PostProcessorEntryName(number - 1);
  const PostProcessorChoice choice = ParsePostProcessorChoice(entry, ',');
  return FormatC("Unknown Cut Mode %d: the cut mode is the third field of setting PostProc%d in section "
                 "[PostProcessors] of %s, which reads \"PostProc%d=%s\". It is 1 (absolute) or 2 (incremental), "
                 "as in PostProc%d=%s,%d,1.\nAbandoning Post Processing",
                 cutMode, number, ProgramConfiguration().configurationFile.string().c_str(), number, entry.c_str(),
                 number, name.c_str(), choice.kind);
}

int ChoosePostProcessor() {
  const std::string first = Entry(1);
  if (first.empty()) return kBurnyKind;
  if (!Entry(2).empty()) return 0;
  const PostProcessorChoice choice = ParsePostProcessorChoice(first, ',');
  if (!choice.hasKind) return kNoMachineChoice;
  if (choice.hasCutMode) PostFactory().cutMode = choice.cutMode;
  return choice.kind;
}

std::unique_ptr<NestPostProcessor> CreatePostProcessor(NestPostUi& ui, Element* nest, int chosenKind) {
  UserSettings& user = ProgramConfiguration().user;
  int kind = chosenKind;
  if (kind == 0) {
    kind = ChoosePostProcessor();
    if (kind == kNoMachineChoice) return nullptr;
    if (kind != 0) {
      user.PostProcess.LastPP = 0;
    } else {
      kind = ui.SelectPostProcessor();
    }
  }
  if (kind == 0) return nullptr;
  const PostFactoryState& factory = PostFactory();
  if (!factory.make) return nullptr;
  // The maker knows the kinds there are: it makes nothing of any other.
  std::unique_ptr<NestPostProcessor> pp = factory.make(kind, &ui, factory.cutMode);
  if (!pp) {
    ui.ShowStringMessage(kErrorUnsupportedPostProcessor);
    throw PostProcessAbort{};
  }
  pp->machineKind = kind;
  pp->machineName = PostProcessorEntryName(user.PostProcess.LastPP);
  pp->LoadSettings(user.PostProcess.LastPP);
  pp->SetNest(nest);
  return pp;
}

}  // namespace korv
