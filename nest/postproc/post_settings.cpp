// The settings of a post-processor's PostProc section in the configuration
// file, read over the machine class's defaults. The section is only read.
#include <cstdlib>

#include "common/model/tolerances.h"
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "nest/postproc/nest_post_processor.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// Stands for a key the section does not hold: no value a file gives.
constexpr std::string_view kAbsent = "\x7f\x7f";

// The nest header holds 14 characters of program id.
constexpr int kMaxProgIDLen = 14;

// Reads one numbered section. The index counts from 0 and the section names from 1, so n = 0 reads
// PostProc1. Every typed reader goes through Find, which tells an absent key from one that is
// present but empty.
class SectionReader {
 public:
  explicit SectionReader(int n) : section_(FormatC("PostProc%d", n + 1)) {}

  // The text, or nothing when the key is absent.
  bool Find(const char* key, std::string* value, std::size_t size) const {
    // The marker is handed over as the default, so getting it back means the key is missing. An
    // empty text counts as found and can overwrite a class default.
    std::string text = GetPrivateProfileString(section_, key, kAbsent, ProgramConfiguration().configurationFile);
    if (text == kAbsent) return false;
    *value = CutText(std::move(text), size);
    return true;
  }
  std::string Text(const char* key, std::string_view defaultValue, std::size_t size) const {
    std::string value;
    return Find(key, &value, size) ? value : CutText(std::string(defaultValue), size);
  }
  double Real(const char* key, const char* defaultValue) const { return StrToDoubleC(Text(key, defaultValue, 79)); }
  int Integer(const char* key, const char* defaultValue) const {
    return AtoiIntC(Text(key, defaultValue, 79));
  }
  // Any nonzero number turns the flag on, so 2 and -1 both give 1.
  int Flag(const char* key) const { return Integer(key, "0") != 0 ? 1 : 0; }
  // Kept as the class default unless the section gives the key.
  void ClassInteger(const char* key, int* value) const {
    std::string text;
    if (Find(key, &text, 79)) *value = AtoiIntC(text);
  }
  // The current value serves as the default and is cut to size as well. A key present without text
  // clears the class's code instead of keeping it.
  void ClassText(const char* key, std::string* value, std::size_t size) const { *value = Text(key, *value, size); }

 private:
  std::string section_;
};

}  // namespace

std::string CutText(std::string text, std::size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

// The machine class must have put its defaults into settings before this runs, since the ClassText
// and ClassInteger keys fall back on what is there. The other keys fall back on the literals given
// here, whatever the class had set.
void NestPostProcessor::LoadPostProcessorSettings(int n) {
  const SectionReader in(n);
  PostProcSettings& s = settings;

  s.maxRadius = in.Real("MaxRadius", "99999");
  // A limit under 1, zero and negatives included, is replaced by the default rather than raised to
  // 1: 0.5 becomes 99999.
  if (s.maxRadius < 1) s.maxRadius = 99999;
  s.chordHeight = in.Real("ChordHeight", "0.25");
  // A chord height below the coincidence tolerance, zero included, goes back to 0.25.
  if (s.chordHeight < kCoincidenceTolerance) s.chordHeight = 0.25;
  {
    std::string text;
    // The key says the opposite of the field: DisableMoveHome=1 gives moveHome 0, and 0 gives 1.
    // An absent or empty key keeps the class default.
    if (in.Find("DisableMoveHome", &text, 79) && !text.empty()) s.moveHome = AtoiC(text) == 0 ? 1 : 0;
  }
  in.ClassText("EndCode", &s.endCode, 79);
  s.kerfStartMode = in.Integer("KerfStartMode", "1");
  // Only -1, 0 and 1 are kept; 2 becomes 1, not the nearest limit's sign. The tool's kerf then
  // starts from the checked value, so this has to come first.
  if (s.kerfStartMode < -1 || s.kerfStartMode > 1) s.kerfStartMode = 1;
  tool.kerf = s.kerfStartMode;
  {
    int length = s.progIDLen;
    in.ClassInteger("ProgIDLen", &length);
    // The sign is dropped and the length capped: -8 gives 8 and 20 gives 14. The absolute value is
    // taken as long long because the lowest int has no positive int counterpart.
    s.progIDLen = static_cast<int>(std::min<long long>(std::llabs(length), kMaxProgIDLen));
  }
  in.ClassInteger("ProgIDPad", &s.progIDPad);
  s.progIDPad = s.progIDPad != 0 ? 1 : 0;
  in.ClassInteger("ProgIDNumeric", &s.progIDNumeric);
  s.progIDNumeric = s.progIDNumeric != 0 ? 1 : 0;
  in.ClassText("StartCode", &s.startCode, 79);
  s.maxMove = in.Real("MaxMove", "99999");
  if (s.maxMove < 1) s.maxMove = 99999;
  s.noTapeHeader = in.Integer("NoTapeHeader", "0");
  // Four characters hold the dot and three letters, so ".tape" is stored as ".TAP".
  s.fileExtension = UpperAscii(in.Text("FileExtension", ".tap", 4));
  s.auxFilePath = UpperAscii(in.Text("AuxFilePath", "", 259));
  s.auxUseProgID = in.Integer("AuxUseProgID", "1");
  s.auxFileExtension = UpperAscii(in.Text("AuxFileExtension", ".tap", 4));
  s.auxNoTapeHeader = in.Integer("AuxNoTapeHeader", "1");
  // Only the value 1 switches this on; 2 leaves it at 0, unlike the keys read with Flag.
  s.heightControlFreeze = in.Integer("HeightControlFreeze", "0") == 1 ? 1 : 0;
  {
    std::string queue = in.Text("JobQName", "", 31);
    // An empty queue name counts as not given, so the name already in settings stays.
    if (!queue.empty()) s.jobQName = queue;
  }
  s.arcSplitting = in.Flag("ArcSplitting");
  s.plateClampIncX = std::max(0.0, in.Real("PlateClampIncX", "0"));
  s.lowPowerPierceOpenMinors = in.Flag("LowPowerPierceOpenMinors");
  in.ClassText("PlasmaOnCode", &s.plasmaOnCode, 15);
  in.ClassText("PlasmaOffCode", &s.plasmaOffCode, 15);
  s.plasmaOverride = in.Flag("PlasmaOverride");
  s.vectorTextMarking = in.Flag("VectorTextMarking");
  s.autoPrePierceThickness = std::max(0.0, in.Real("AutoPrePierceThickness", "1000"));
  s.prePierceRadius = std::max(0.0, in.Real("PrePierceRadius", "1"));
  s.prePierceKerf = in.Integer("PrePierceKerf", "0");
  s.lowPowerPrePierce = in.Flag("LowPowerPrePierce");
  s.lowPowerPrePierceCutting = in.Flag("LowPowerPrePierceCutting");
  s.heightOnDwell = std::max(0.0, in.Real("HeightOnDwell", "2.0"));
  s.heightOffDwell = std::max(0.0, in.Real("HeightOffDwell", "2.0"));
  in.ClassText("LineOnCode", &s.lineOnCode, 15);
  in.ClassText("LineOffCode", &s.lineOffCode, 15);
  in.ClassText("LineOffsetOnCode", &s.lineOffsetOnCode, 15);
  in.ClassText("LineOffsetOffCode", &s.lineOffsetOffCode, 15);
  in.ClassText("TextMarkFontSizeCode", &s.textMarkFontSizeCode, 15);
  in.ClassText("TextMarkTextAngleCode", &s.textMarkTextAngleCode, 15);
  in.ClassText("TextMarkTextStartCode", &s.textMarkTextStartCode, 15);
  in.ClassText("TextMarkTextEndCode", &s.textMarkTextEndCode, 15);
  in.ClassText("TextMarkOffsetOnCode", &s.textMarkOffsetOnCode, 15);
  in.ClassText("TextMarkOffsetOffCode", &s.textMarkOffsetOffCode, 15);
  s.punchEnabled = in.Integer("PunchEnabled", "0") == 1 ? 1 : 0;
  in.ClassText("PunchOnCode", &s.punchOnCode, 15);
  in.ClassText("PunchOffCode", &s.punchOffCode, 15);
  in.ClassText("PunchOffsetOnCode", &s.punchOffsetOnCode, 15);
  in.ClassText("PunchOffsetOffCode", &s.punchOffsetOffCode, 15);
}

}  // namespace korv
