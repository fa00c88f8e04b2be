#pragma once
// The token codes of the geometry macro language, its error codes with the
// texts the "GTL Error" box shows, and the token record the lexer fills.
//
// A token is classified by its first letters (P, PF, L, C, O, ...); its
// code doubles as the run's status: 101 after the end of the file, 102 at
// the end of a statement line, a negative error code after a failure.
#include <string>

namespace korv {

enum MacroCode : int {
  kTokPoint = 1,        // P: point name or reference
  kTokLine = 2,         // L
  kTokAxisX = 3,        // LX: the X axis direction
  kTokAxisY = 4,        // LY: the Y axis direction
  kTokCircle = 5,       // C
  kTokProfile = 6,      // PF
  kTokDistance = 7,     // D
  kTokAngle = 8,        // A (degrees)
  kTokRadius = 9,       // R
  kTokOrigin = 10,      // O
  kTokX = 11,           // X
  kTokY = 12,           // Y
  kTokVariable = 13,    // a token that begins with "#"
  kTokMagnitude = 14,   // M: polar distance
  kTokEndOfFile = 101,
  kTokEndOfLine = 102,
  kTokCls = 103,
  kTokInch = 104,
  kTokSecond = 105,     // I2: the other intersection
  kTokInc = 106,
  kTokShi = 107,
  kTokSca = 108,
  kTokAxes = 109,
  kTokOn = 110,
  kTokOff = 111,
  kTokPlot = 112,
  kTokOther = 113,      // a bare number or expression
  kTokLoop = 114,
};

enum MacroError : int {
  kMacroNotPossible = -12,
  kMacroConcentric = -11,
  kMacroNoIntersection = -10,
  kMacroParallel = -9,
  kMacroUndefined = -8,
  kMacroArgumentCount = -7,
  kMacroSyntax = -6,
  kMacroEmptyExpression = -5,
  kMacroMinusSign = -4,
  kMacroDecimalPoint = -3,
  kMacroBraces = -2,
  kMacroUnrecognised = -1,
  // A line longer than the reader takes: what was read of it could be a
  // statement of its own, making something else, so the run stops there.
  kMacroLineTooLong = -13,
  // The last statement's line is continued ("$") into the end of the file:
  // it is not run.
  kMacroUnfinished = -14,
};

inline constexpr char kGtlErrorCaption[] = "GTL Error";
inline constexpr char kGtlErrorLineFormat[] = " in line %ld of macro";
inline constexpr char kUnknownErrorText[] = "Unknown error";
// After a run that passed lines over: the lines whose statement makes
// nothing here ("INCH", "SCA2", a lone number). CLS and AXES only clear
// and draw the screen, which the design shows as it is, and go unnamed.
inline constexpr char kMacroNotRunFormat[] = "Not run: %s.";
inline constexpr char kMacroNotRunOne[] = "that is no point, line, circle, origin, profile or PLOT statement";
inline constexpr char kMacroNotRunMany[] = "that are no point, line, circle, origin, profile or PLOT statements";
// A template line with more fields than the dialog can hold stops the
// macro before the dialog opens.
inline constexpr char kTooManyFieldsText[] = "Too many template fields (at most 24)";
inline constexpr int kMaxTemplateFields = 24;

// The text of an error code; "Unknown error" for any other code.
const char* MacroErrorText(int code);

// One token: its code (or a negative error code), the token as read with a
// leading "-", what follows its keyword letters, and whether it began
// with "-".
struct MacroStatement {
  virtual ~MacroStatement() = default;
  int code = 0;
  std::string rawText;
  std::string text;
  int reversed = 0;
};

}  // namespace korv
