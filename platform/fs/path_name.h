#pragma once
// The one rule for a name that goes into a path as a single folder or file
// name: a name from a user, a settings file, a part or nest file, a queue
// line or a machine. A name that passes can only ever name an entry of the
// folder it is put in, on this host and on the sites' own file servers.
#include <cstddef>
#include <string_view>

namespace korv {

// The longest name a folder entry can have.
inline constexpr std::size_t kMaxPathNameLength = 255;

// 1 to 255 bytes; no "\" or "/", no drive ":", no ".."; no blank first or
// last and no dot last (the system drops trailing dots and blanks, so such
// a name names another file, or the folder itself when it is made of dots
// and blanks alone); no dot first (a hidden file here, which no list
// shows); no control character or DEL; none of the
// characters no file name may hold: * ? " < > |; not a name Windows keeps
// for a device (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0
// to LPT9, the ports also numbered by a superscript 1, 2 or 3 in the code
// page or in UTF-8; in any case, also with an extension: "con.udl"), which
// a Windows file server of the data tree refuses and which on Windows
// names the device itself.
bool IsSafePathName(std::string_view name);

// The same rule for the last part of a search pattern, which may hold the
// wildcards * and ?: a pattern without them is a name, and one that begins
// with a device's name matches no file a name can be.
bool IsSafePathPattern(std::string_view pattern);

}  // namespace korv
