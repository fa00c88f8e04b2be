#pragma once
// The DNC server's machine types, one row each and nowhere else: everything
// that knows a machine type by its number is made from these rows.
//
//   X(id, number, dialogue, fuzz target, {name, default queue,
//     {request texts of transfer modes 1 to 6}, positive reply, negative reply, traits})
//
// - id and number: the enum constant and the number the settings and the
//   logs keep; rows stand in number order, and a new type takes the next
//   number after the last row.
// - dialogue: the function that serves a port of the type
//   (dnc/protocols registers it; declared there from this row), NoDialogue
//   for a type without one.
// - fuzz target: the name of the fuzz target that feeds the dialogue what a
//   machine sends (its kept inputs live in testdata/fuzz/<name>/), "" for
//   none. Rows naming the same target share it: the first byte of its input
//   chooses one of them, in row order.
// - the rest is the core's MachineTypeRow (dnc/core/machine_types.h): the
//   name the settings and the screen use, the job queue of a type whose
//   settings give none, the request texts that start each transfer mode
//   (kUnavailable for a mode the type does not offer), the replies that
//   acknowledge a sent line, and the traits by which the core serves the
//   type's lines.
//
// Each user expands the rows with a macro of its own that takes the columns
// it needs and ignores the rest.
#define KORV_MACHINE_TYPES(X)                                                                                          \
  X(kMachineManual, 0, ServeManualPort, "",                                                                          \
    {"Manual", "", {"Receiving...", "Transmitting...", "Directory", "Delete File", "Signing On", "Signing Off"}, "",   \
     "", kNoMachineTraits})                                                                                            \
  X(kMachineBurny, 1, ServeBurnyPort, "dnc_burny",                                                                    \
    {"Burny", "Burny", {"UPLOAD PROGRAM", "DOWNLOAD PROGRAM", kUnavailable, kUnavailable, kUnavailable, kUnavailable}, \
     "", "", kQueueSetting})                                                                                           \
  X(kMachineBurny4, 2, ServeBurnyIVPort, "dnc_burny4",                                                                \
    {"Burny4",                                                                                                         \
     "Burny",                                                                                                          \
     {kUnavailable, "\a\a\a\a\a\a\a\a\a\a\r\n---- REQUESTING DOWNLOAD OF PROGRAM- ", kUnavailable, kUnavailable,       \
      kUnavailable, kUnavailable},                                                                                     \
     "",                                                                                                               \
     "",                                                                                                               \
     kQueueSetting | kRawLine})                                                                                        \
  X(kMachineTnc246, 3, ServeTnc246Port, "dnc_tnc",                                                                    \
    {"TNC246", "TNC", {kUnavailable, kUnavailable, kUnavailable, kUnavailable, "\x01", "\x04"}, "\x06", "\x15",        \
     kRawLine | kEscapeCoded | kEtbBlocks})                                                                            \
  X(kMachineTnc410, 4, ServeTnc410Port, "dnc_vorn",                                                                   \
    {"TNC410", "TNC", {kUnavailable, kUnavailable, kUnavailable, kUnavailable, "\x01", kUnavailable}, "\x06", "\x15",  \
     kRawLine | kEscapeCoded | kEtbBlocks})                                                                            \
  X(kMachineEsab500, 5, ServeNce500Port, "dnc_esab",                                                                  \
    {"ESAB500", "ESAB", {"TH ", "FH ", "DH ", kUnavailable, ">\r", "~\r"}, ">\r", "<\r", kQueueSetting})               \
  X(kMachineLynx, 6, ServeLynxPort, "dnc_lynx",                                                                       \
    {"Lynx", "Lynx", {"!R\\n", "!S\\n", kUnavailable, kUnavailable, kUnavailable, kUnavailable}, ">", "<",             \
     kQueueSetting | kEotRefusesLine})                                                                                 \
  X(kMachineFarley, 7, ServeFarleyPort, "dnc_farley",                                                                 \
    {"Farley", "Farley", {"ABST", "ABSE", kUnavailable, kUnavailable, "ABTSU\r", kUnavailable}, "ABAKp\r", "ABNKc\r",  \
     kQueueSetting})                                                                                                   \
  X(kMachineMesser, 8, ServeMesserPort, "dnc_messer",                                                                 \
    {"Messer", "Messer", {kUnavailable, "\r\n\r\n", kUnavailable, kUnavailable, "\r\r", kUnavailable}, "", "",         \
     kQueueSetting})                                                                                                   \
  X(kMachineTerminal, 9, ServeTerminalPort, "dnc_terminal",                                                           \
    {"Terminal", "Terminal", {kUnavailable, kUnavailable, kUnavailable, kUnavailable, "\x12\x12\x12", kUnavailable},   \
     "\x06", "", kQueueSetting})                                                                                       \
  /* The system check registers the loopback port's dialogue itself. */                                               \
  X(kMachineLoopback, 10, NoDialogue, "",                                                                             \
    {"Loopback", "", {kUnavailable, kUnavailable, kUnavailable, kUnavailable, kUnavailable, kUnavailable}, "U", "NAK", \
     kNoMachineTraits})                                                                                                \
  X(kMachineEsab520, 11, ServeNce520Port, "dnc_esab",                                                                 \
    {"ESAB520", "ESAB", {"TH ", "FH ", "DH ", "BR ", "~\r", "~end\r"}, ">\r", "<\r", kQueueSetting})                   \
  X(kMachineRtuBtr, 12, ServeRtuBtrPort, "dnc_rtu_btr",                                                               \
    {"RTU/BTR",                                                                                                        \
     "RTU/BTR",                                                                                                        \
     {kUnavailable, kUnavailable, kUnavailable, kUnavailable, "\x02" "000000" "\x03", "\x02" "010001" "\x03"},         \
     "",                                                                                                               \
     "",                                                                                                               \
     kQueueSetting | kFramedLines})                                                                                    \
  X(kMachineKalt, 13, ServeKaltPort, "dnc_kalt",                                                                      \
    {"Kalt", "Kalt", {kUnavailable, "\x1B" "1", kUnavailable, kUnavailable, kUnavailable, kUnavailable}, "\x06",       \
     "\x15", kNoLineReply})                                                                                            \
  X(kMachineEsab280, 14, ServeNce280Port, "dnc_esab",                                                                 \
    {"ESAB280", "ESAB", {"TH ", "FH ", "DH", kUnavailable, ">\r", "~\r"}, ">\r", "<\r", kQueueSetting})                \
  X(kMachineEsab290, 15, ServeNce290Port, "dnc_esab",                                                                 \
    {"ESAB290", "ESAB", {"TH ", "FH ", "DH ", "BR ", "~\r", "~end\r"}, ">\r", "<\r", kQueueSetting})                   \
  X(kMachineDisabled, 16, NoDialogue, "",                                                                             \
    {"Disabled", "", {kUnavailable, kUnavailable, kUnavailable, kUnavailable, kUnavailable, kUnavailable}, "", "",     \
     kNoMachineTraits})
