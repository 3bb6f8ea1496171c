// The standard controls over user32's control classes: STATIC for the label, BUTTON, EDIT (one
// line and the memo), COMBOBOX and LISTBOX. Windows itself tells user actions from changes made
// by code for most of them (a list box notifies a selection only when the user makes it); where
// the class library differs, the difference is made here.
#include "Win32Gui.h"

#include <vcl/gui/MemoLines.h>

#include <algorithm>
#include <vector>

namespace vcl {
namespace {

// Returns an empty string for a null window, so callers can pass HandleOf() unchecked. The buffer
// has one char more than the reported length because GetWindowTextA also writes a terminating
// zero; the string is then cut to the count really copied, since the reported length may be larger
// than the text.
std::string WindowText(HWND Window) {
  if (!Window) return {};
  const int length = GetWindowTextLengthA(Window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(Window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

// Limit is exclusive. Reading, replacing and deleting pass Count(); inserting passes Count() + 1,
// so that an index equal to Count() means append. With three items, Delete(3) throws and Insert(3)
// appends.
void CheckIndex(int Index, int Limit) {
  if (Index < 0 || Index >= Limit)
    throw EStringListError(Format("List index out of bounds (%d)", Index));
}

}  // namespace

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, MakeImpl("STATIC", SS_LEFT | WS_VISIBLE)) {
  Peer(this)->Transparent = true;
}

void TLabel::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (HandleOf(this)) SetWindowTextA(HandleOf(this), Value.c_str());
}

// The dialog manager moves the focus from a label's accelerator to the next control in the
// Tab order, which is where the forms place a label's control; the label keeps its control.
void TLabel::SetFocusControl(TWinControl* Value) { FFocusControl = Value; }

void TLabel::ApplyColor() {
  // A label paints no background of its own: its parent's shows through.
  TControl::ApplyColor();
  Peer(this)->Transparent = true;
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("BUTTON", BS_PUSHBUTTON | WS_VISIBLE)) {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT& Result) {
    if (Code != BN_CLICKED) return false;
    FireClick();
    Result = 0;
    return true;
  };
  SetTabStop(true);
}

void TButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (HandleOf(this)) SetWindowTextA(HandleOf(this), Value.c_str());
}

void TButton::SetDefault(bool Value) {
  // The flag is kept even without a window. With one, BM_SETSTYLE switches between the plain and
  // the default push button look, and its last argument asks for an immediate redraw.
  FDefault = Value;
  if (HandleOf(this))
    SendMessageA(HandleOf(this), BM_SETSTYLE, Value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("EDIT", ES_AUTOHSCROLL | WS_VISIBLE, WS_EX_CLIENTEDGE)) {
  // No length limit of its own (the edit control's default would be 32767 characters).
  SendMessageA(HandleOf(this), EM_LIMITTEXT, 0, 0);
  // Every change of the text, by the user or from code, as the edit control notifies.
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == EN_CHANGE && FOnChange) Dispatch(this, [&] { FOnChange(this); });
    return false;
  };
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

std::string TEdit::Text() const { return WindowText(HandleOf(this)); }

void TEdit::SetText(const std::string& Value) {
  // Setting the text a control already shows is skipped: a single-line edit control sends
  // EN_CHANGE for SetWindowTextA too, and that would fire FOnChange with nothing changed.
  if (HandleOf(this) && WindowText(HandleOf(this)) != Value)
    SetWindowTextA(HandleOf(this), Value.c_str());
}

// The edit control's own style bit is the state, with no copy in a field. EM_SETREADONLY updates
// that bit, so this follows SetReadOnly. Without a window the answer is false.
bool TEdit::ReadOnly() const {
  return HandleOf(this) && (GetWindowLongPtrA(HandleOf(this), GWL_STYLE) & ES_READONLY) != 0;
}

void TEdit::SetReadOnly(bool Value) {
  if (HandleOf(this)) SendMessageA(HandleOf(this), EM_SETREADONLY, Value, 0);
}

// ---- TComboBox ----

namespace {

// A style other than csDropDownList and csSimple gives CBS_DROPDOWN, the box with an editable
// line. There is no CBS_SORT, so items stay in the order they are added, which SetStyle relies on
// when it refills the list.
DWORD ComboStyle(TComboBoxStyle Style) {
  const DWORD kind = Style == csDropDownList ? CBS_DROPDOWNLIST
                     : Style == csSimple     ? CBS_SIMPLE
                                             : CBS_DROPDOWN;
  return kind | CBS_AUTOHSCROLL | WS_VSCROLL | WS_VISIBLE;
}

// Sets the item index and the edit text together, notifying nothing.
void RestoreState(TComboBox& Combo, int32_t Index, const std::string& Text) {
  HWND combo = HandleOf(Combo);
  if (!combo) return;
  Peer(Combo)->Quiet = true;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  if (Index < 0 || WindowText(combo) != Text) SetWindowTextA(combo, Text.c_str());
  Peer(Combo)->Quiet = false;
}

}  // namespace

// The items are the combo box's own list; every change made from code puts back the item index
// and the text it found, since the list box underneath moves them on its own.
class TComboBox::TComboStrings : public TStrings {
 public:
  explicit TComboStrings(TComboBox& AOwner) : FOwner(AOwner) {}
  // Zero without a window. CheckIndex then rejects each index in Strings, SetStrings and Delete
  // before a message is sent.
  int Count() const override {
    return Combo() ? static_cast<int>(SendMessageA(Combo(), CB_GETCOUNT, 0, 0)) : 0;
  }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    const auto length = SendMessageA(Combo(), CB_GETLBTEXTLEN, static_cast<WPARAM>(Index), 0);
    // CB_GETLBTEXT writes the text and a terminating zero, hence the extra char. A negative
    // length, which is how CB_ERR arrives, counts as an empty text.
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(Combo(), CB_GETLBTEXT, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return text;
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
    // Index and text are read before the list is touched, because deleting the selected item loses
    // both. A delete and an insert at the same place leave the other positions unchanged, so the
    // old index is still right. The text becomes S only if the replaced item was the selected one.
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    SendMessageA(Combo(), CB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    RestoreState(FOwner, index, index == Index ? S : text);
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, Count() + 1);
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    // An item at or after the insertion point moves down by one. With item 2 selected, Insert(1)
    // makes it 3 and Insert(3) leaves it 2; no selection, -1, stays -1 because Index is at least
    // 0.
    RestoreState(FOwner, index >= Index ? index + 1 : index, text);
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    // Read before the deletion, then corrected for it: with item 3 selected, Delete(1) gives 2,
    // Delete(3) gives -1 and Delete(5) leaves 3.
    const int index = FOwner.ItemIndex();
    const std::string text = FOwner.Text();
    SendMessageA(Combo(), CB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    // The selected item gone, nothing is selected; the text stays.
    RestoreState(FOwner, index == Index ? -1 : (index > Index ? index - 1 : index), text);
  }
  void Clear() override {
    // Emptying the list empties the edit line too, as on Windows.
    if (Combo()) SendMessageA(Combo(), CB_RESETCONTENT, 0, 0);
  }

 private:
  HWND Combo() const { return HandleOf(&FOwner); }
  TComboBox& FOwner;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("COMBOBOX", ComboStyle(csDropDown))),
      FItems(std::make_unique<TComboStrings>(*this)) {
  ConnectEdit();
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TComboBox::~TComboBox() = default;

void TComboBox::ConnectEdit() {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Peer(this)->Quiet) return false;
    switch (Code) {
      case CBN_SELCHANGE: {
        // The user picked an item: the edit line shows it at once, before the handler runs.
        const int index = ItemIndex();
        if (index >= 0) RestoreState(*this, index, Items().Strings(index));
        if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
        return false;
      }
      case CBN_EDITCHANGE: {
        // The user edited the text: as on Windows, the list then has no selected item.
        if (ItemIndex() >= 0) {
          DWORD start = 0, end = 0;
          SendMessageA(HandleOf(this), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
          RestoreState(*this, -1, Text());
          SendMessageA(HandleOf(this), CB_SETEDITSEL, 0, MAKELPARAM(start, end));
        }
        if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
        return false;
      }
      default: return false;
    }
  };
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  HWND combo = HandleOf(this);
  if (!combo) return;
  std::vector<std::string> items;
  for (int i = 0; i < Items().Count(); ++i) items.push_back(Items().Strings(i));
  const int index = ItemIndex();
  const std::string text = Text();
  const TRect bounds = BoundsRect();
  Recreate(*Peer(this), "COMBOBOX", ComboStyle(Value));
  for (const std::string& item : items)
    SendMessageA(HandleOf(this), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  RestoreState(*this, index, text);
}

TStrings& TComboBox::Items() { return *FItems; }

int32_t TComboBox::ItemIndex() const {
  return HandleOf(this) ? static_cast<int32_t>(SendMessageA(HandleOf(this), CB_GETCURSEL, 0, 0))
                        : -1;
}

void TComboBox::SetItemIndex(int32_t Value) {
  if (Value < 0 || Value >= Items().Count()) {
    // An index outside the list, such as 3 with three items, is no error: it clears both the
    // selection and the text. Neither branch fires FOnChange, as RestoreState is quiet.
    RestoreState(*this, -1, std::string());
  } else {
    RestoreState(*this, Value, Items().Strings(Value));
  }
}

std::string TComboBox::Text() const { return WindowText(HandleOf(this)); }

// Text set from code leaves no item selected, even if it equals one of the items.
void TComboBox::SetText(const std::string& Value) { RestoreState(*this, -1, Value); }

void TComboBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  const TRect bounds = BoundsRect();
  SetBounds(bounds.left, bounds.top, bounds.right - bounds.left,
            Peer(this)->AskedHeight > 0 ? Peer(this)->AskedHeight : bounds.bottom - bounds.top);
}

void TComboBox::ApplyFont() {
  TControl::ApplyFont();
  // A new font sizes the closed box anew; the height asked for stays.
  if (Peer(this)->AskedHeight > 0) {
    const TRect bounds = BoundsRect();
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, Peer(this)->AskedHeight);
  }
}

// ---- TMemo ----

namespace {

DWORD MemoStyle(TScrollStyle Bars, bool WordWrap) {
  // ES_WANTRETURN makes Enter start a new line instead of pressing a dialog's default button, and
  // ES_NOHIDESEL keeps the selection visible without the focus. Word wrap has no style of its own:
  // a multiline edit control wraps when ES_AUTOHSCROLL is absent.
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VISIBLE;
  if (!WordWrap) style |= ES_AUTOHSCROLL;
  if (Bars == ssVertical || Bars == ssBoth) style |= WS_VSCROLL;
  if (Bars == ssHorizontal || Bars == ssBoth) style |= WS_HSCROLL;
  return style;
}

}  // namespace

// The lines of the edit control's text, each ended by CR LF; a last line that the user typed
// without one still counts. The lines are kept split while only this object changes the text.
class TMemo::TEditLines : public TStrings {
 public:
  explicit TEditLines(TMemo& AOwner) : FOwner(AOwner) {}

  int Count() const override { return static_cast<int>(Lines().size()); }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    return Lines()[static_cast<size_t>(Index)];
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
    // CheckIndex has just called Count(), and so Lines(), which splits the text again if it was
    // out of date. The offsets and the direct write to FLines below depend on that.
    const size_t start = Offset(Index);
    Replace(start, start + Lines()[static_cast<size_t>(Index)].size(), S);
    FLines[static_cast<size_t>(Index)] = S;
  }
  void Insert(int Index, const std::string& S) override {
    const int count = Count();
    CheckIndex(Index, count + 1);
    if (Index == count) {
      // A last line without its line break gets one first.
      const bool open = count > 0 && !FEndsWithBreak;
      // Appending writes at the very end of the text. With "ab" and no line break, Insert(1, "c")
      // replaces the empty range 2 to 2 by CR LF, "c", CR LF, and the length goes from 2 to 7.
      const size_t end = FLength;
      Replace(end, end, (open ? "\r\n" : "") + S + "\r\n");
    } else {
      // Before an existing line, S and its own break are put at that line's start, which pushes
      // the line and those after it down.
      const size_t start = Offset(Index);
      Replace(start, start, S + "\r\n");
    }
    FLines.insert(FLines.begin() + Index, S);
    FEndsWithBreak = true;
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    const size_t start = Offset(Index);
    const size_t length = FLines[static_cast<size_t>(Index)].size();
    const bool last = Index == Count() - 1;
    if (last && !FEndsWithBreak) {
      // The last line, typed without a line break: take the break before it with it.
      Replace(start >= 2 ? start - 2 : start, start + length, "");
      FEndsWithBreak = true;
    } else {
      // The two extra characters are the line's own CR LF. With lines "ab" and "c", Delete(0)
      // removes the range 0 to 4 and "c" moves to the start.
      Replace(start, start + length + 2, "");
    }
    FLines.erase(FLines.begin() + Index);
  }
  void Clear() override {
    if (!HandleOf(&FOwner)) return;
    FOwn = true;
    SetWindowTextA(HandleOf(&FOwner), "");
    FOwn = false;
    // The kept state is set directly to that of an empty text: no lines, length 0, and no open
    // last line. Nothing has to be split at the next access.
    FLines.clear();
    FLength = 0;
    FEndsWithBreak = true;
    FValid = true;
  }
  // The user changed the text: split it again when asked.
  void TextChanged() {
    // Changes made by Replace and Clear run with FOwn set and keep the split lines, which those
    // methods' callers or they themselves bring up to date. Any other change drops them.
    if (!FOwn) FValid = false;
  }

 protected:
  void SetUpdateState(bool Updating) override {
    HWND memo = HandleOf(&FOwner);
    if (!memo) return;
    // Painting is off while a batch of changes runs. What changed meanwhile has not been drawn, so
    // the whole control is invalidated when painting comes back on.
    SendMessageA(memo, WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(memo, nullptr, TRUE);
  }

 private:
  // The single way to a current split, made only when FValid is false. "ab", CR LF, "c" gives two
  // lines with the last one open; "ab", CR LF gives one line, not a second empty one; an empty
  // text gives none.
  const std::vector<std::string>& Lines() const {
    if (!FValid) {
      const std::string text = WindowText(HandleOf(&FOwner));
      FLines.clear();
      size_t start = 0;
      while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
          FLines.push_back(text.substr(start));
          start = text.size();
          break;
        }
        size_t stop = end;
        // The break is found by its LF, and a CR before it is dropped. The test against start
        // keeps an empty line from looking at a character before its own beginning.
        if (stop > start && text[stop - 1] == '\r') --stop;
        FLines.push_back(text.substr(start, stop - start));
        start = end + 1;
      }
      FLength = text.size();
      FEndsWithBreak = text.empty() || text.back() == '\n';
      FValid = true;
    }
    return FLines;
  }
  size_t Offset(int Index) const {
    size_t offset = 0;
    for (int i = 0; i < Index; ++i) offset += Lines()[static_cast<size_t>(i)].size() + 2;
    return offset;
  }
  // Replaces the characters from Start up to, not including, End; equal positions insert. It
  // corrects FLength but not FLines, which the caller must change to match. End must not be below
  // Start, and the lines must have been split already so that FLength is current.
  void Replace(size_t Start, size_t End, const std::string& S) {
    HWND memo = HandleOf(&FOwner);
    if (!memo) throw Exception(Format("Control '%s' has no parent window", FOwner.Name().c_str()));
    FOwn = true;
    SendMessageA(memo, EM_SETSEL, Start, End);
    // FALSE means the change cannot be undone by the user. FOwn is set around it because the
    // control sends EN_CHANGE during this message, and TextChanged would otherwise discard the
    // lines being edited.
    SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(S.c_str()));
    FOwn = false;
    FLength = FLength - (End - Start) + S.size();
  }

  TMemo& FOwner;
  // These four are a cache of the control's text, mutable because the const Lines() fills them.
  // FValid starts true since no lines and length 0 already describe a new, empty control.
  mutable std::vector<std::string> FLines;
  mutable size_t FLength = 0;
  mutable bool FEndsWithBreak = true;
  mutable bool FValid = true;
  bool FOwn = false;
};

// ---- the view of a very large text ----

void TMemoLineView::ShownRange(int& First, int& Last) const {
  First = FFirstShown;
  Last = FLastShown;
}

namespace {

// The window's text area and the font's line height, with the font selected into a device
// context of the window for as long as this lives.
class TTextArea {
 public:
  TTextArea(TMemo& Memo, HDC Dc = nullptr)
      : FWindow(HandleOf(Memo)), FDc(Dc ? Dc : GetDC(FWindow)), FOwnDc(!Dc) {
    HFONT font = Peer(Memo)->Font;
    if (!font) font = reinterpret_cast<HFONT>(SendMessageA(FWindow, WM_GETFONT, 0, 0));
    FOldFont = font ? SelectObject(FDc, font) : nullptr;
    TEXTMETRICA metrics{};
    GetTextMetricsA(FDc, &metrics);
    LineHeight = std::max<int>(metrics.tmHeight, 1);
    SendMessageA(FWindow, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Rect));
  }
  ~TTextArea() {
    if (FOldFont) SelectObject(FDc, FOldFont);
    if (FOwnDc) ReleaseDC(FWindow, FDc);
  }
  TTextArea(const TTextArea&) = delete;
  TTextArea& operator=(const TTextArea&) = delete;
  HDC Dc() const { return FDc; }

  RECT Rect{};  // the edit control's formatting rectangle
  int LineHeight = 1;

 private:
  HWND FWindow;
  HDC FDc;
  bool FOwnDc;
  HGDIOBJ FOldFont = nullptr;
};

}  // namespace

int TMemoLineView::Rows(HDC Dc, int Index, std::vector<std::pair<size_t, size_t>>* Parts) const {
  TEXTMETRICA metrics{};
  GetTextMetricsA(Dc, &metrics);
  const int lineHeight = std::max<int>(metrics.tmHeight, 1);
  const std::string_view line = FLines.Line(Index);
  if (Parts) Parts->clear();
  if (!FMemo.WordWrap() || line.empty()) {
    if (Parts) Parts->emplace_back(0, line.size());
    return lineHeight;
  }
  const int width = std::max(TextWidth(), 1);
  int rows = 0;
  for (size_t start = 0; start < line.size(); ++rows) {
    // No row holds more characters than its pixels; measuring more would make a long line
    // cost its length once for every row.
    const size_t measured = std::min<size_t>(line.size() - start, static_cast<size_t>(width) + 1);
    INT fit = 0;
    SIZE size{};
    GetTextExtentExPointA(Dc, line.data() + start, static_cast<int>(measured), width, &fit, nullptr,
                          &size);
    size_t count = std::max<size_t>(static_cast<size_t>(fit), 1);
    if (start + count < line.size()) {
      // Wrapped after the last space that fits, as the edit control wraps.
      const size_t space = line.substr(start, count).rfind(' ');
      if (space != std::string_view::npos) count = space + 1;
    }
    if (Parts) Parts->emplace_back(start, count);
    start += count;
  }
  return rows * lineHeight;
}

int TMemoLineView::TextWidth() const {
  RECT rect{};
  SendMessageA(HandleOf(FMemo), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  return rect.right - rect.left;
}

int TMemoLineView::LastTop() const {
  const TTextArea area(FMemo);
  return LastPageTop(FLines.Count(), area.Rect.bottom - area.Rect.top,
                     [&](int Index) { return Rows(area.Dc(), Index, nullptr); });
}

void TMemoLineView::FitScrollBar() {
  HWND window = HandleOf(FMemo);
  if (!window) return;
  const int last = LastTop();
  FTop = std::clamp(FTop, 0, last);
  if (FMemo.ScrollBars() != ssVertical && FMemo.ScrollBars() != ssBoth) return;
  const TTextArea area(FMemo);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  const int pageLines = static_cast<int>(area.Rect.bottom - area.Rect.top) / area.LineHeight;
  info.nPage = static_cast<UINT>(std::max(pageLines, 1));
  info.nMin = 0;
  info.nMax = last + static_cast<int>(info.nPage) - 1;
  info.nPos = FTop;
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void TMemoLineView::Changed() {
  FitScrollBar();
  if (HandleOf(FMemo)) InvalidateRect(HandleOf(FMemo), nullptr, TRUE);
}

void TMemoLineView::ScrollTo(int Top) {
  const int top = std::clamp(Top, 0, LastTop());
  if (top == FTop) return;
  FTop = top;
  FitScrollBar();
  InvalidateRect(HandleOf(FMemo), nullptr, TRUE);
}

void TMemoLineView::Paint() {
  HWND window = HandleOf(FMemo);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  TWindowPeer& impl = *Peer(FMemo);
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH background = impl.Background ? impl.Background : GetSysColorBrush(COLOR_WINDOW);
  FillRect(dc, &client, background);
  {
    const TTextArea area(FMemo, dc);
    SetTextColor(dc, impl.TextColor);
    SetBkMode(dc, TRANSPARENT);
    impl.PaintedBackground = impl.BackgroundColor;
    impl.PaintedText = impl.TextColor;
    FFirstShown = FLastShown = -1;
    std::vector<std::pair<size_t, size_t>> parts;
    int y = area.Rect.top;
    for (int i = std::min(FTop, FLines.Count()); i < FLines.Count() && y < client.bottom; ++i) {
      Rows(dc, i, &parts);
      const std::string_view line = FLines.Line(i);
      for (const auto& [offset, length] : parts) {
        TextOutA(dc, area.Rect.left, y, line.data() + offset, static_cast<int>(length));
        y += area.LineHeight;
      }
      if (FFirstShown < 0) FFirstShown = i;
      FLastShown = i;
    }
  }
  EndPaint(window, &paint);
}

bool TMemoLineView::Handle(UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
  HWND window = HandleOf(FMemo);
  Result = 0;
  switch (Message) {
    case WM_PAINT: Paint(); return true;
    case WM_ERASEBKGND: Result = 1; return true;  // WM_PAINT fills the window
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      GetScrollInfo(window, SB_VERT, &info);
      const int page = std::max(static_cast<int>(info.nPage), 1);
      switch (LOWORD(W)) {
        case SB_LINEUP: ScrollTo(FTop - 1); break;
        case SB_LINEDOWN: ScrollTo(FTop + 1); break;
        case SB_PAGEUP: ScrollTo(FTop - page); break;
        case SB_PAGEDOWN: ScrollTo(FTop + page); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(FLines.Count()); break;
        // The 32-bit position: the message's own is 16 bits.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(info.nTrackPos); break;
        default: break;
      }
      return true;
    }
    case WM_MOUSEWHEEL: ScrollTo(FTop - GET_WHEEL_DELTA_WPARAM(W) * 3 / WHEEL_DELTA); return true;
    case WM_KEYDOWN:
      switch (W) {
        case VK_UP: ScrollTo(FTop - 1); return true;
        case VK_DOWN: ScrollTo(FTop + 1); return true;
        case VK_PRIOR: SendMessageA(window, WM_VSCROLL, SB_PAGEUP, 0); return true;
        case VK_NEXT: SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, 0); return true;
        case VK_HOME: ScrollTo(0); return true;
        case VK_END: ScrollTo(FLines.Count()); return true;
        default: return false;
      }
    // Read-only: nothing edits the empty text under the view.
    case WM_CHAR:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return true;
    case WM_LBUTTONDOWN: SetFocus(window); return true;
    case WM_SETFOCUS:
      Result = CallWindowProcA(Peer(FMemo)->ClassProc, window, Message, W, L);
      HideCaret(window);
      return true;
    // The edit control sets its scroll bar for its own (empty) text on these.
    case WM_SIZE:
    case WM_SETFONT:
    case WM_STYLECHANGED:
      Result = CallWindowProcA(Peer(FMemo)->ClassProc, window, Message, W, L);
      Changed();
      return true;
    default: return false;
  }
}

TMemoLineView* LineViewOf(const TMemo& Memo) { return Memo.FView.get(); }

// ---- the memo ----

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("EDIT", MemoStyle(ssNone, true), WS_EX_CLIENTEDGE)),
      FEditLines(std::make_unique<TEditLines>(*this)),
      FLines(std::make_unique<TMemoStrings>(*this, *FEditLines)) {
  SendMessageA(HandleOf(this), EM_LIMITTEXT, 0, 0);
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code != EN_CHANGE) return false;
    FEditLines->TextChanged();
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
    return false;
  };
  // Tab moves the focus on; the edit control would take it.
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    if (FView && FView->Handle(Message, W, L, Result)) return true;
    if (Message != WM_GETDLGCODE) return false;
    Result = CallWindowProcA(Peer(this)->ClassProc, HandleOf(this), Message, W, L);
    const auto* message = reinterpret_cast<const MSG*>(L);
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_TAB)
      Result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    if (!message) Result &= ~DLGC_WANTTAB;
    return true;
  };
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

// Defined here because FLines owns a TMemoStrings, and deleting it needs the complete class.
TMemo::~TMemo() = default;

TStrings& TMemo::Lines() { return *FLines; }

std::string TMemo::Text() const { return FLines->Text(); }

void TMemo::SetText(const std::string& Value) {
  if (!HandleOf(this)) return;
  if (FView) FLines->Clear();  // the edit control shows the text again
  const std::string text = WithLineBreaks(Value, "\r\n");
  FEditLines->TextChanged();
  SetWindowTextA(HandleOf(this), text.c_str());
  FEditLines->TextChanged();
}

bool TMemo::HasEditWindow() const { return HandleOf(this) != nullptr; }

void TMemo::SetEditLines(const TLineStore& Lines) {
  if (!HandleOf(this)) return;
  const std::string text = Lines.Joined("\r\n");
  FEditLines->TextChanged();
  SetWindowTextA(HandleOf(this), text.c_str());
  FEditLines->TextChanged();
}

// A multi-line edit control tells no change of its whole text (WM_SETTEXT).
void TMemo::Change() {
  if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
}

void TMemo::ShowLineView(const TLineStore* Lines) {
  HWND memo = HandleOf(this);
  if (!Lines) {
    FView.reset();
    if (memo && GetFocus() == memo) ShowCaret(memo);
    if (memo) InvalidateRect(memo, nullptr, TRUE);
    return;
  }
  if (!memo) return;
  FEditLines->Clear();
  FView = std::make_unique<TMemoLineView>(*this, *Lines);
  if (GetFocus() == memo) HideCaret(memo);
}

void TMemo::LineViewChanged() {
  if (FView) FView->Changed();
}

void TMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  HWND memo = HandleOf(this);
  if (!memo) return;
  const std::string text = WindowText(memo);
  const bool readOnly = ReadOnly();
  Recreate(*Peer(this), "EDIT", MemoStyle(FScrollBars, FWordWrap), WS_EX_CLIENTEDGE);
  SendMessageA(HandleOf(this), EM_LIMITTEXT, 0, 0);
  SendMessageA(HandleOf(this), EM_SETREADONLY, readOnly, 0);
  SetWindowTextA(HandleOf(this), text.c_str());
  LineViewChanged();
}

void TMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  // Must be stored before SetScrollBars, which builds the new window's style from FWordWrap.
  FWordWrap = Value;
  SetScrollBars(FScrollBars);
}

bool TMemo::ReadOnly() const {
  return HandleOf(this) && (GetWindowLongPtrA(HandleOf(this), GWL_STYLE) & ES_READONLY) != 0;
}

void TMemo::SetReadOnly(bool Value) {
  if (HandleOf(this)) SendMessageA(HandleOf(this), EM_SETREADONLY, Value, 0);
}

void TMemo::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  HWND memo = HandleOf(this);
  if (!memo) return;
  LONG_PTR exStyle = GetWindowLongPtrA(memo, GWL_EXSTYLE);
  exStyle = Value == bsNone ? (exStyle & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE))
                            : (exStyle | WS_EX_CLIENTEDGE);
  SetWindowLongPtrA(memo, GWL_EXSTYLE, exStyle);
  // Windows keeps using the old frame until SWP_FRAMECHANGED makes it work out the frame again.
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE.
  SetWindowPos(memo, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}


void TMemo::ApplyFont() { TControl::ApplyFont(); }

void TMemo::ApplyColor() { TControl::ApplyColor(); }

// ---- TListBox ----

class TListBox::TListStrings : public TStrings {
 public:
  explicit TListStrings(TListBox& AOwner) : FOwner(AOwner) {}
  int Count() const override {
    return List() ? static_cast<int>(SendMessageA(List(), LB_GETCOUNT, 0, 0)) : 0;
  }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    const auto length = SendMessageA(List(), LB_GETTEXTLEN, static_cast<WPARAM>(Index), 0);
    // Room for the terminating zero that LB_GETTEXT writes; an error result, which is negative,
    // becomes an empty text.
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(List(), LB_GETTEXT, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return text;
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
    // Deleting the selected line loses the selection, so it is remembered and set again on the
    // replacement. A selection on another line needs no help, as the list box moves it with the
    // delete and back with the insert.
    const int selected = FOwner.ItemIndex();
    SendMessageA(List(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    SendMessageA(List(), LB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
    if (selected == Index) SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(Index), 0);
  }
  void Insert(int Index, const std::string& S) override {
    CheckIndex(Index, Count() + 1);
    // The list box moves the selection along by itself.
    SendMessageA(List(), LB_INSERTSTRING, static_cast<WPARAM>(Index),
                 reinterpret_cast<LPARAM>(S.c_str()));
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    // Has to be asked before the deletion, when the index still refers to the line being removed.
    const int selected = FOwner.ItemIndex();
    SendMessageA(List(), LB_DELETESTRING, static_cast<WPARAM>(Index), 0);
    // The selected line gone, none is selected.
    if (selected == Index) SendMessageA(List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  void Clear() override {
    if (List()) SendMessageA(List(), LB_RESETCONTENT, 0, 0);
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (!List()) return;
    SendMessageA(List(), WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(List(), nullptr, TRUE);
  }

 private:
  HWND List() const { return HandleOf(&FOwner); }
  TListBox& FOwner;
};

// Nothing to add to what the list box notifies: every click on a line and every navigation
// key sends LBN_SELCHANGE, and a selection set from code sends nothing.
class TListBox::TImpl {};

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner,
                  MakeImpl("LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_VISIBLE,
                           WS_EX_CLIENTEDGE)),
      FItems(std::make_unique<TListStrings>(*this)),
      FListImpl(std::make_unique<TImpl>()) {
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code == LBN_SELCHANGE) FireClick();
    return false;
  };
  // A press below the last line takes the last line, as the Windows list box does.
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    if (Message != WM_LBUTTONDOWN && Message != WM_LBUTTONUP && Message != WM_MOUSEMOVE)
      return false;
    HWND list = HandleOf(this);
    const auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (count <= 0) return false;
    RECT last;
    if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(count - 1),
                     reinterpret_cast<LPARAM>(&last)) == LB_ERR)
      return false;
    const int y = static_cast<short>(HIWORD(L));
    if (y < last.bottom) return false;
    Result = CallWindowProcA(Peer(this)->ClassProc, list, Message, W,
                             MAKELPARAM(LOWORD(L), (last.top + last.bottom) / 2));
    return true;
  };
  SendMessageA(HandleOf(this), LB_SETITEMHEIGHT, 0, FItemHeight);
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() { return *FItems; }

int32_t TListBox::ItemIndex() const {
  return HandleOf(this) ? static_cast<int32_t>(SendMessageA(HandleOf(this), LB_GETCURSEL, 0, 0))
                        : -1;
}

void TListBox::SetItemIndex(int32_t Value) {
  if (!HandleOf(this)) return;
  // An index outside the list becomes -1, which clears the selection. LB_SETCURSEL sends no
  // LBN_SELCHANGE, so setting the index from code does not run FireClick.
  if (Value < 0 || Value >= Items().Count()) Value = -1;
  SendMessageA(HandleOf(this), LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TListBox::SetItemHeight(int32_t Value) {
  FItemHeight = Value;
  if (HandleOf(this)) SendMessageA(HandleOf(this), LB_SETITEMHEIGHT, 0, Value);
}

void TListBox::ApplyColor() { TControl::ApplyColor(); }

}  // namespace vcl
