// TMemo on Win32: a multi-line EDIT window, and the view of a very large text that draws only
// the lines on the screen.
#include "Win32Gui.h"

#include <vcl/gui/MemoLines.h>

#include <algorithm>
#include <vector>

namespace vcl {

// ---- TMemo ----

namespace {

DWORD MemoStyle(TScrollStyle Bars, bool WordWrap) {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VISIBLE;
  if (!WordWrap) style |= ES_AUTOHSCROLL;
  if (Bars == ssVertical || Bars == ssBoth) style |= WS_VSCROLL;
  if (Bars == ssHorizontal || Bars == ssBoth) style |= WS_HSCROLL;
  return style;
}

// The lines of the edit control's text, each ended by CR LF; a last line that the user typed
// without one still counts. The lines are kept split while only this object changes the text.
class TEditLines final : public TStrings {
 public:
  explicit TEditLines(TWindowPeer& APeer) : FPeer(APeer) {}

  int Count() const override { return static_cast<int>(Lines().size()); }
  std::string Strings(int Index) const override {
    CheckIndex(Index, Count());
    return Lines()[static_cast<size_t>(Index)];
  }
  void SetStrings(int Index, const std::string& S) override {
    CheckIndex(Index, Count());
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
      const size_t end = FLength;
      Replace(end, end, (open ? "\r\n" : "") + S + "\r\n");
    } else {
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
      Replace(start, start + length + 2, "");
    }
    FLines.erase(FLines.begin() + Index);
  }
  void Clear() override {
    if (!FPeer.Handle) return;
    FOwn = true;
    SetWindowTextA(FPeer.Handle, "");
    FOwn = false;
    FLines.clear();
    FLength = 0;
    FEndsWithBreak = true;
    FValid = true;
  }
  // The user changed the text: split it again when asked.
  void TextChanged() {
    if (!FOwn) FValid = false;
  }

 protected:
  void SetUpdateState(bool Updating) override {
    HWND memo = FPeer.Handle;
    if (!memo) return;
    SendMessageA(memo, WM_SETREDRAW, !Updating, 0);
    if (!Updating) InvalidateRect(memo, nullptr, TRUE);
  }

 private:
  const std::vector<std::string>& Lines() const {
    if (!FValid) {
      const std::string text = WindowText(FPeer.Handle);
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
  void Replace(size_t Start, size_t End, const std::string& S) {
    HWND memo = FPeer.Handle;
    if (!memo)
      throw Exception(Format("Control '%s' has no parent window", FPeer.Control->Name().c_str()));
    FOwn = true;
    SendMessageA(memo, EM_SETSEL, Start, End);
    SendMessageA(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(S.c_str()));
    FOwn = false;
    FLength = FLength - (End - Start) + S.size();
  }

  TWindowPeer& FPeer;
  mutable std::vector<std::string> FLines;
  mutable size_t FLength = 0;
  mutable bool FEndsWithBreak = true;
  mutable bool FValid = true;
  bool FOwn = false;
};

}  // namespace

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

// ---- the memo's lines ----

namespace {

class TWin32Memo final : public TMemoPeer {
 public:
  explicit TWin32Memo(TWindowPeer& APeer) : Edit(APeer), FPeer(APeer) {}
  bool HasWindow() const override { return FPeer.Handle != nullptr; }
  TStrings& EditLines() override { return Edit; }
  void SetEditLines(const TLineStore& Lines) override {
    if (!FPeer.Handle) return;
    SetText(Lines.Joined("\r\n"));
  }
  void ShowLineView(const TLineStore* Lines) override {
    HWND memo = FPeer.Handle;
    if (!Lines) {
      FView.reset();
      if (memo && GetFocus() == memo) ShowCaret(memo);
      if (memo) InvalidateRect(memo, nullptr, TRUE);
      return;
    }
    if (!memo) return;
    Edit.Clear();
    FView = std::make_unique<TMemoLineView>(static_cast<TMemo&>(*FPeer.Control), *Lines);
    if (GetFocus() == memo) HideCaret(memo);
  }
  void LineViewChanged() override {
    if (FView) FView->Changed();
  }
  TMemoLineView* LineView() const override { return FView.get(); }
  // The whole text in one call, which the edit control does not tell (WM_SETTEXT).
  void SetText(const std::string& Text) {
    Edit.TextChanged();
    SetWindowTextA(FPeer.Handle, Text.c_str());
    Edit.TextChanged();
  }
  TEditLines Edit;

 private:
  TWindowPeer& FPeer;
  std::unique_ptr<TMemoLineView> FView;
};

TWin32Memo& MemoPeer(const std::unique_ptr<TMemoPeer>& Peer) {
  return static_cast<TWin32Memo&>(*Peer);
}

}  // namespace

std::unique_ptr<TMemoPeer> TControlPeers::MemoOf(TControl::TImpl& Memo) {
  return std::make_unique<TWin32Memo>(static_cast<TWindowPeer&>(Memo));
}

// ---- the memo ----

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl("EDIT", MemoStyle(ssNone, true), WS_EX_CLIENTEDGE)),
      FMemoPeer(WindowSystem().MemoOf(*Impl())),
      FLines(std::make_unique<TMemoStrings>(*this, FMemoPeer->EditLines())) {
  SendMessageA(HandleOf(this), EM_LIMITTEXT, 0, 0);
  Peer(this)->OnParentNotify = [this](UINT Code, LPARAM, LRESULT&) {
    if (Code != EN_CHANGE) return false;
    MemoPeer(FMemoPeer).Edit.TextChanged();
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
    return false;
  };
  // Tab moves the focus on; the edit control would take it.
  Peer(this)->OnMessage = [this](UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
    if (TMemoLineView* view = FMemoPeer->LineView(); view && view->Handle(Message, W, L, Result))
      return true;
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

TMemo::~TMemo() = default;

TStrings& TMemo::Lines() { return *FLines; }

std::string TMemo::Text() const { return FLines->Text(); }

void TMemo::SetText(const std::string& Value) {
  if (!HandleOf(this)) return;
  if (FLines->ViewLines()) FLines->Clear();  // the edit control shows the text again
  MemoPeer(FMemoPeer).SetText(WithLineBreaks(Value, "\r\n"));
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
  FMemoPeer->LineViewChanged();
}

void TMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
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
  SetWindowPos(memo, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}


void TMemo::ApplyFont() { TControl::ApplyFont(); }

void TMemo::ApplyColor() { TControl::ApplyColor(); }

}  // namespace vcl
