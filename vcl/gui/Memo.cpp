// The part of a memo that needs no window system: its text's line breaks, as the window
// system's control takes them.
#include <vcl/gui/StdCtrls.h>

namespace vcl {

std::string TMemo::WithLineBreaks(const std::string& Text, const char* Break) {
  std::string text;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') continue;
    if (Text[i] == '\r' || Text[i] == '\n') {
      text += Break;
    } else {
      text.push_back(Text[i]);
    }
  }
  return text;
}

}  // namespace vcl
