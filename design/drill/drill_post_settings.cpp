// Construction, settings of the machine's section and the tape path.
#include <cstdlib>

#include "common/model/element.h"
#include "common/paths/data_paths.h"
#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "common/tables/material_tables.h"
#include "design/drill/drill_post_processor.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

// Turns the program's configuration into the environment of a drilling post-processor, reads the
// machine's section and works out where the tape lies. ReadDrillPPSettings stores the machine
// number first, because the later reads build the section name from it. The component has to be
// set before that call, since the base name, tape path and thickness come from it. NameTape can
// then rename the tape, using the same TapePathFor check.
DrillPostEnvironment ProgramDrillEnvironment(DrillPostUi* ui) {
  const Configuration& config = ProgramConfiguration();
  DrillPostEnvironment env;
  env.configurationFile = config.configurationFile;
  env.rootDir = config.system.NestRootDir;
  env.jobQueueFile = config.system.JobQueueFile;
  env.remoteDrive = config.system.RemoteDrive;
  env.currentProdDrive = config.user.CurrentProdDrive;
  env.toPsion = config.user.DrillPostProcess.ToPsion;
  env.ui = ui;
  // The device member stays null here, so whoever wants device output has to plug one in.
  return env;
}

DrillPostProcessor::DrillPostProcessor(DrillPostEnvironment environment) : env_(std::move(environment)) {
  deviceFlag = env_.toPsion ? 1 : 0;
}

DrillPostProcessor::~DrillPostProcessor() {
  // The device has to outlive the post-processor. The driver's own part is already destroyed at
  // this point, so Finish can rely on the base's state only.
  if (deviceFlag != 0 && env_.device != nullptr) env_.device->Finish(*this);
}

namespace {

std::string Cut(std::string text, std::size_t size) {
  if (text.size() > size) text.resize(size);
  return text;
}

// The longest base name of a tape: the part of its name before the
// extension.
constexpr std::size_t kBaseNameLength = 50;

}  // namespace

std::string DrillPostProcessor::ReadSectionText(std::string_view key, std::string_view defaultValue) const {
  return Cut(GetPrivateProfileString(FormatC("DrillPP%d", ppNumber_), key, defaultValue, env_.configurationFile),
             255);
}

double DrillPostProcessor::ReadSectionNumber(std::string_view key, std::string_view defaultValue) const {
  return StrToDoubleC(Cut(ReadSectionText(key, defaultValue), 79));
}

std::string DrillSettingsPlace(int ppNumber, const std::filesystem::path& configurationFile) {
  return FormatC("section [DrillPP%d] of %s", ppNumber, configurationFile.string().c_str());
}

std::string DrillPostProcessor::SettingsPlace() const {
  return DrillSettingsPlace(ppNumber_, env_.configurationFile);
}

void DrillPostProcessor::ReadDrillPPSettings(int n) {
  ppNumber_ = n;
  auto text = [&](const char* key, const char* def) { return Cut(ReadSectionText(key, def), 79); };
  auto integer = [&](const char* key, const char* def) { return AtoiIntC(text(key, def)); };
  auto number = [&](const char* key, const char* def) { return StrToDoubleC(text(key, def)); };
  // Keys whose driver value stands unless the section gives a value.
  auto driverInt = [&](const char* key, int& value) {
    // The empty default tells a missing key from one set to 0, so "ProgIDPad=0" can switch off a
    // driver's padding while a missing key leaves it on.
    std::string v = text(key, "");
    if (!v.empty()) value = AtoiIntC(v);
  };

  if (component_ != nullptr) {
    std::string name = component_->name;
    // The base name ends at the first dot: "plate.a.b" gives "PLATE". A name without a dot is
    // taken whole, as find then returns npos.
    baseName_ = UpperAscii(Cut(name.substr(0, name.find('.')), kBaseNameLength));
  }
  // The four characters include the dot, so ".tape" becomes ".TAP".
  fileExtension_ = UpperAscii(Cut(text("FileExtension", ".tap"), 4));
  auxFilePath_ = UpperAscii(Cut(text("AuxFilePath", ""), 259));
  auxUseProgID_ = integer("AuxUseProgID", "1");
  auxExtension_ = UpperAscii(Cut(text("AuxFileExtension", ".tap"), 4));
  auxNoTapeHeader_ = integer("AuxNoTapeHeader", "1");
  std::string queue = text("JobQName", "");
  if (!queue.empty()) queueName_ = queue;
  driverInt("UseComponentName", useComponentName_);
  useComponentName_ = useComponentName_ != 0 ? 1 : 0;
  driverInt("ProgIDLen", progIDLen_);
  // The sign is dropped before the range is applied: -8 gives 8, 0 gives 1 and 40 gives 15.
  // PadProgID and ValidateProgID count on a length from 1 to 15.
  progIDLen_ = std::abs(progIDLen_);
  if (progIDLen_ < 1) progIDLen_ = 1;
  if (progIDLen_ > 15) progIDLen_ = 15;
  driverInt("ProgIDPad", progIDPad_);
  progIDPad_ = progIDPad_ != 0 ? 1 : 0;
  driverInt("ProgIDNumeric", progIDNumeric_);
  progIDNumeric_ = progIDNumeric_ != 0 ? 1 : 0;
  // These two go through ReadSectionText directly and so may have 255 characters, where the text
  // helper stops at 79.
  startCode_ = ReadSectionText("StartCode", defaultStartCode_);
  endCode_ = ReadSectionText("EndCode", defaultEndCode_);
  noTapeHeader = integer("NoTapeHeader", "");
  driverInt("ReverseXAxis", reverseX);
  driverInt("ReverseYAxis", reverseY);
  driverInt("ReverseZAxis", reverseZ);
  auto limit = [&](const char* key, double fallback) {
    std::string v = text(key, "");
    // An empty value has to mean no limit. Read as a number it would be 0, and a missing MaxXLimit
    // would then shut out every position above 0.
    return v.empty() ? fallback : StrToDoubleC(v);
  };
  minXLimit = limit("MinXLimit", -999999.9999);
  minYLimit = limit("MinYLimit", -999999.9999);
  maxXLimit = limit("MaxXLimit", 999999.9999);
  maxYLimit = limit("MaxYLimit", 999999.9999);
  plateClampIncX = number("PlateClampIncX", "0");
  plateClampIncY = number("PlateClampIncY", "0");
  clampSize = number("ClampSize", "0");
  proportionalClamping = integer("ProportionalClamping", "0");
  {
    std::string v = text("Spindles", "1");
    // The default covers a missing key; this test covers a key with nothing after its equals sign,
    // which would otherwise give 0 spindles.
    spindles = v.empty() ? 1 : AtoiIntC(v);
  }
  {
    std::string v = text("MinSpindleSep", "1");
    minSpindleSep = v.empty() ? 1.0 : StrToDoubleC(v);
    v = text("MaxSpindleSep", "1");
    maxSpindleSep = v.empty() ? 1.0 : StrToDoubleC(v);
  }

  // The tape lies in the component's production folder; a drive, folder or
  // name that could step out of it leaves the post-processor without a tape.
  tapePathValid_ = false;
  // Cleared first so that a second read without a component cannot leave the path of an earlier
  // one.
  tapePath_.clear();
  if (component_ != nullptr) {
    tapePath_ = TapePathFor(baseName_, fileExtension_, &tapePathValid_);
    thickness_ =
        StrToDoubleC(GetMaterialThickness(component_->drive, component_->directory, component_->cmp.plateType));
  }
  fileFlag = 1;
}

// The path comes back even when it is not valid, so the caller has to look at *valid before using
// it. Needs a component, and valid must not be null.
std::string DrillPostProcessor::TapePathFor(const std::string& base, const std::string& extension,
                                            bool* valid) const {
  const DataTreePath tape = DataTreePath(component_->drive, env_.rootDir)
                                .Production()
                                .Directory(component_->directory)
                                .Folder(DataFolder::Tape)
                                .File(base + extension);
  std::string path = UpperAscii(tape.AsWritten());
  *valid = tape.Text().has_value() && !base.empty() && path.size() <= 259;
  return path;
}

bool DrillPostProcessor::NameTape(std::string_view name) {
  // The name as typed keeps to the rule, not only the file it makes: "X "
  // would otherwise become the tape X .NC, a name the user never typed.
  if (component_ == nullptr || !IsSafePathName(name) || name.find(',') != std::string_view::npos) return false;
  const std::string typed = UpperAscii(std::string(name));
  const std::size_t dot = typed.find('.');
  // Splits at the first dot: "plate.a.nc" gives "PLATE" and ".A.NC". Without a dot, substr takes
  // the whole name and the extension in force is kept. A name such as ".nc" leaves an empty base,
  // which TapePathFor refuses.
  std::string base = typed.substr(0, dot);
  std::string extension = dot == std::string::npos ? fileExtension_ : typed.substr(dot);
  // A typed name that is too long is refused, not cut as the component's name is, so the tape
  // never gets a name the user did not type.
  if (base.size() > kBaseNameLength) return false;
  bool valid = false;
  std::string path = TapePathFor(base, extension, &valid);
  if (!valid) return false;
  // The members change only after every check has passed, so a refusal leaves the old name,
  // extension and path together.
  baseName_ = std::move(base);
  fileExtension_ = std::move(extension);
  tapePath_ = std::move(path);
  tapePathValid_ = true;
  return true;
}

int DrillPostProcessor::IsWithinLimits(double x, double y) const {
  // The limits are in machine coordinates, so a reversed axis is negated first: x = 100 is tested
  // as -100 and fails a MinXLimit of 0. A position exactly on a limit is within it.
  x = MachineX(x);
  y = MachineY(y);
  return x >= minXLimit && x <= maxXLimit && y >= minYLimit && y <= maxYLimit ? 1 : 0;
}

}  // namespace korv
