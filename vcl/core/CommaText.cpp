// Comma text: the one-line form in which a string list is stored as a single registry string.
//
// Writing: items in order, separated by single commas. An item is cut at its first zero
// character; an item holding a blank (codes 1 to 32), a double quote or a comma is written
// between double quotes with each inner double quote doubled; any other item is written as it
// is, an empty one as nothing at all (a, empty, b gives a,,b). Characters of code 128 to 255
// never cause quoting. The one-item list holding an empty item is written "" so that it does
// not read back as an empty list.
//
// Reading is a small state machine: skip blanks, read an item (quoted or plain), skip blanks,
// then either the end, a comma (which may be followed by blanks and, at the very end, yields one
// more empty item), or the start of the next item directly: blanks separate items as commas do.
// A zero character ends the text.
//
// Neither direction has a length limit: a list of any size is written whole, and a text of any
// length is read whole, so a long list is never cut short on its way into the registry.
#include <vcl/Classes.h>

namespace vcl {

namespace {

bool IsBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

bool NeedsQuotes(const std::string& item) {
  for (char c : item)
    if (IsBlank(c) || c == '"' || c == ',') return true;
  return false;
}

std::string CutAtZero(const std::string& S) {
  const size_t zero = S.find('\0');
  return zero == std::string::npos ? S : S.substr(0, zero);
}

void AppendItem(std::string& out, const std::string& item) {
  if (!NeedsQuotes(item)) {
    out += item;
    return;
  }
  out += '"';
  for (char c : item) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Reads comma text over [pos, end) of one text; each state is one member function.
class CommaReader {
 public:
  CommaReader(const std::string& text, TStrings& list)
      : FText(text),
        FEnd(text.find('\0') == std::string::npos ? text.size() : text.find('\0')),
        FList(list) {}

  void Run() {
    SkipBlanks();
    if (AtEnd()) return;
    for (;;) {
      FList.Add(ReadItem());
      SkipBlanks();
      if (AtEnd()) return;
      if (FText[FPos] == ',') {
        ++FPos;
        SkipBlanks();
        // At the end right after a comma, the next item read is empty: a trailing comma gives
        // a last empty item.
      }
    }
  }

 private:
  bool AtEnd() const { return FPos >= FEnd; }

  void SkipBlanks() {
    while (!AtEnd() && IsBlank(FText[FPos])) ++FPos;
  }

  std::string ReadItem() { return (!AtEnd() && FText[FPos] == '"') ? ReadQuoted() : ReadPlain(); }

  // From after the opening quote to the closing one; "" stands for one quote. A text that ends
  // before the closing quote gives what was read so far.
  std::string ReadQuoted() {
    std::string item;
    ++FPos;
    while (!AtEnd()) {
      const char c = FText[FPos++];
      if (c != '"') {
        item += c;
      } else if (!AtEnd() && FText[FPos] == '"') {
        item += '"';
        ++FPos;
      } else {
        break;
      }
    }
    return item;
  }

  // Up to the next blank, comma or the end; a double quote here is an ordinary character.
  std::string ReadPlain() {
    const size_t start = FPos;
    while (!AtEnd() && !IsBlank(FText[FPos]) && FText[FPos] != ',') ++FPos;
    return FText.substr(start, FPos - start);
  }

  const std::string& FText;
  const size_t FEnd;
  size_t FPos = 0;
  TStrings& FList;
};

}  // namespace

std::string TStrings::CommaText() const {
  const int n = Count();
  if (n == 0) return std::string();
  if (n == 1) {
    const std::string only = CutAtZero(Strings(0));
    if (only.empty()) return "\"\"";
  }
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    AppendItem(out, CutAtZero(Strings(i)));
  }
  return out;
}

void TStrings::SetCommaText(const std::string& Value) {
  BeginUpdate();
  struct EndOnExit {
    TStrings& s;
    ~EndOnExit() { s.EndUpdate(); }
  } end{*this};
  Clear();
  CommaReader(Value, *this).Run();
}

}  // namespace vcl
