// Status texts and errors of the profile, component and corner commands.
// Each number is the string identifier the status window shows; the texts
// live in the common resource library's string table.
#pragma once

namespace korv {

inline constexpr int kMsgFilletRadiusChanged = 7615;       // "Fillet radius changed"
inline constexpr int kMsgFilletRemoved = 7620;             // "Fillet removed"

inline constexpr int kErrIllegalLeadIn = 50080;            // "Illegal leadin for profile"
// The proximity check's refusals: the text of 50080 and what to change.
inline constexpr int kErrLeadInTooLong = 50082;    // "Illegal leadin for profile: lead-in too long, shorten ..."
inline constexpr int kErrLeadInTooShort = 50083;   // "Illegal leadin for profile: lead-in too short, lengthen ..."
inline constexpr int kErrTangentFillet = 50090;            // "Can't insert fillet between tangent elements"
inline constexpr int kErrNoVertex = 50100;                 // "Can't find a Profile Vertex"
inline constexpr int kErrDissolveToReplaceMajor = 50150;   // "Must dissolve component to replace major profile"
inline constexpr int kErrFilletTooLarge = 50180;           // "Fillet radius too large"
inline constexpr int kErrClosedIntoProfile = 50210;        // "Can't add a closed profile to a profile"
inline constexpr int kErrFilletOpenEnd = 50220;            // "Can't fillet first or last vertex of open profile"
// What was picked in place of a profile, and how to make it one.
inline constexpr int kErrNoProfileLooseGeometry = 50232;   // "Can't find a profile: lines and arcs are marked as ..."
inline constexpr int kErrNoProfileText = 50234;            // "Can't find a profile: a text is marked from the nest ..."
inline constexpr int kErrMajorAsMinor = 50240;             // "Can't have major profile as minor"
inline constexpr int kErrChamferOpenEnd = 50300;           // "Can't chamfer first or last vertex of open profile"
inline constexpr int kErrChamferNotLines = 50310;          // "Chamfer must be between two lines"
inline constexpr int kErrChamferTooLarge = 50320;          // "Chamfer length too large"
inline constexpr int kErrBreakAtEnd = 50330;               // "Can't break profile on first or last element"
inline constexpr int kErrProfileNotActive = 50370;         // "Profile must be active"
inline constexpr int kErrOverrunTooBig = 50620;            // "Overrun Value too big"
inline constexpr int kErrOverrunTooSmall = 50630;          // "Overrun Value too small (Underrun)"
inline constexpr int kErrOpenAsMajor = 50640;              // "Can't have open profile as major "
inline constexpr int kErrIncompleteProfile = 50650;        // "Can't have incomplete profile as major or minor"
inline constexpr int kErrPickOpenEnd = 50660;              // "Must pick end point of an open profile "
inline constexpr int kErrStartAsEnd = 50670;               // "Can't select start point as end point"
inline constexpr int kErrReliefTooBig = 50690;             // "Corner relief radius too big"
inline constexpr int kErrPreCutAsMinor = 50700;            // "Can't have profile contains pre-cut elements as minor"

struct DesignDatabase;

// Shows an error (with its beep) or a prompt on the status window, when the
// program has one.
void ShowStatusError(DesignDatabase& design, int stringId);
void ShowStatusPrompt(DesignDatabase& design, int stringId);

}  // namespace korv
