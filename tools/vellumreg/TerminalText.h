// Text from the registry on its way to a terminal. Names and data may hold any byte, and a
// terminal takes some of them as commands (ESC starts a sequence that can move the cursor,
// retitle the window or answer back); shown to a terminal, every control character is written
// as \xNN instead, so that a stored value cannot drive it. Elsewhere (a file, a pipe) the bytes
// go out as they are.
#pragma once

#include <string>
#include <string_view>

namespace vellumreg {

// C0 controls and DEL; on Linux also the C1 controls (U+0080 to U+009F, which some terminals
// obey) and bytes that are not part of valid UTF-8 (which an 8-bit terminal may take as C1).
std::string TerminalSafe(std::string_view text);

}  // namespace vellumreg
