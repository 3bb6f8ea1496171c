// The Win32 implementation of the GUI half: what its sources share. Every control is a window
// (HWND): the standard control classes of user32 and comctl32 where Windows has one, a window
// class of our own (painted with GDI) where it has none. Nothing outside vcl/gui/win32/
// includes this header.
//
// The class library's headers come first: vcl/Placement.h declares SW_SHOWNORMAL and its
// siblings, which <windows.h> then turns into macros of the same values.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vcl/gui/Buttons.h>
#include <vcl/gui/Canvas.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Controls.h>
#include <vcl/gui/Dialogs.h>
#include <vcl/gui/ExtCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/Testing.h>
#include <vcl/gui/WindowSystem.h>
#include <vcl/SysUtils.h>

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

// The ANSI-or-wide aliases of names the class library uses itself (TModalKind::MessageBox,
// TCanvas::TextOut); the ...A entry points are always called by their full names.
#undef MessageBox
#undef TextOut

namespace vcl {

// A control's peer: its window. The window is the control's: it is destroyed with the control,
// unless a parent window went first and took it along (WM_NCDESTROY then clears Handle).
class TWindowPeer final : public TControl::TImpl {
 public:
  HWND Handle = nullptr;
  TControl* Control = nullptr;
  // The window procedure of the window's class, for the subclassed standard controls.
  WNDPROC ClassProc = nullptr;
  // The font the window draws with, made from the control's TFont; owned.
  HFONT Font = nullptr;
  // The brush of the control's background colour, handed out on WM_CTLCOLOR...; owned.
  HBRUSH Background = nullptr;
  COLORREF BackgroundColor = 0;
  COLORREF TextColor = 0;
  // Whether the background is the control's own colour (edit-like controls and panels) or the
  // parent's (labels).
  bool Transparent = false;
  // Set while the library changes the window itself, so that its notifications are not taken
  // for the user's.
  bool Quiet = false;
  // The height the program asked for, where the window system sizes the control by its font
  // (a combo box), to be given again after a change of font.
  int32_t AskedHeight = 0;
  // What the window has painted with last: its background and text colours, as the window
  // system asked for them (WM_CTLCOLOR... or WM_PAINT).
  COLORREF PaintedBackground = CLR_INVALID;
  COLORREF PaintedText = CLR_INVALID;
  // A handler of the control's own messages, before the class's window procedure. Returns
  // true when it handled the message (Result then holds the answer).
  std::function<bool(UINT Message, WPARAM W, LPARAM L, LRESULT& Result)> OnMessage;
  // WM_COMMAND and WM_NOTIFY that the control's window sent to its parent, passed back here.
  std::function<bool(UINT Code, LPARAM L, LRESULT& Result)> OnParentNotify;

  ~TWindowPeer() override;

  void Attach(TControl& AControl) override;
  void HoldChildren(TWinControl*) override {}  // WM_SIZE tells the holders that align
  bool HasWindow() const override { return Handle != nullptr; }
  // Tools of the window system find a form by its class name and its caption; a control's
  // window keeps no name of its own.
  void SetName(const std::string&) override {}
  void Reparent(TControl::TImpl* Parent) override;
  void ParentGone() override;
  TRect Bounds() const override;
  void Place(const TRect& Bounds, bool ByLayout) override;
  TPoint ClientSize() const override;
  void Show(bool Visible) override;
  void Enable(bool Enabled) override;
  void SetHint(const std::string& Hint, bool Shown) override;
  void SetTabStop(bool TabStop) override;
  void SetFont(const TFont& AFont) override;
  void SetColors() override;
  // A label's background is answered at each paint (WM_CTLCOLOR...), from the parent's colour.
  bool StandsOnParentColor() const override { return false; }
  void Invalidate() override;
  bool HasFocus() const override;
  void Focus() override;
  void StackChildren(const std::vector<TControl*>& InTabOrder) override;
  void ChainTabStops(const std::vector<TControl*>&) override {}  // the Z order is the chain
  void SetArrowKeys(std::function<void(int32_t)> Step) override;
};

inline TWindowPeer* Peer(const TControl* Control) {
  return Control ? static_cast<TWindowPeer*>(Control->Impl()) : nullptr;
}
inline TWindowPeer* Peer(const TControl& Control) { return Peer(&Control); }

// Makes a control's window of a standard or own class, parked until the control gets a parent.
std::unique_ptr<TWindowPeer> MakeImpl(const char* ClassName, DWORD Style, DWORD ExStyle = 0);

// The items of a LISTBOX's or a COMBOBOX's list (ListBox.cpp), told by the messages of each.
struct TItemMessages;
extern const TItemMessages& ListBoxMessages;
extern const TItemMessages& ComboBoxMessages;
template <class Base>
class TWin32ItemsOf : public Base {
 public:
  TWin32ItemsOf(TWindowPeer& APeer, const TItemMessages& AMessages);
  bool HasWindow() const override { return FPeer.Handle != nullptr; }
  int Count() const override;
  std::string Item(int Index) const override;
  void SetItem(int Index, const std::string& S) override;
  void InsertItem(int Index, const std::string& S) override;
  void DeleteItem(int Index) override;
  void ClearItems() override;
  int Selected() const override;
  void Select(int Index) override;

 protected:
  TWindowPeer& Window() const { return FPeer; }

 private:
  LRESULT Send(UINT Message, WPARAM W, LPARAM L) const;
  TWindowPeer& FPeer;
  const TItemMessages& FMessages;
};
extern template class TWin32ItemsOf<TListItemsPeer>;
extern template class TWin32ItemsOf<TComboItemsPeer>;
// Makes the window of a standard control anew with other styles (the ones Windows takes only
// at creation), in the same place, Z order, parent and font; the contents are the caller's.
void Recreate(TWindowPeer& Impl, const char* ClassName, DWORD Style, DWORD ExStyle = 0);
// The same for a window class of our own; its window procedure handles painting via OnMessage.
std::unique_ptr<TWindowPeer> MakeOwnImpl(DWORD Style = 0, DWORD ExStyle = 0);

// Null for a control that is going (its peer gone already).
inline HWND HandleOf(const TControl* Control) {
  return Control && Control->Impl() ? Peer(Control)->Handle : nullptr;
}
inline HWND HandleOf(const TControl& Control) { return HandleOf(&Control); }
// The control whose window Handle is, null for a window of no control.
TControl* FindControl(HWND Handle);
// Hands a mouse message of a control's window to the hint window, which shows the control's
// hint once the mouse rests on it. Every window of a control passes its mouse messages here.
void RelayToHints(HWND Window, UINT Message, WPARAM W, LPARAM L);
// The window's hint taken off the hint window, as it goes.
void RemoveHint(HWND Window);

// The node of a tree view's item, null for none.
TTreeNode* NodeOfItem(HWND Tree, HTREEITEM Item);

// A window's text, as the system's 8-bit text.
inline std::string WindowText(HWND Window) {
  if (!Window) return {};
  const int length = GetWindowTextLengthA(Window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(Window, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

// An index of a control's list of Limit lines, checked as TStrings checks it.
inline void CheckIndex(int Index, int Limit) {
  if (Index < 0 || Index >= Limit)
    throw EStringListError(Format("List index out of bounds (%d)", Index));
}

// How many items a drop-down combo box's open list shows; its window is that much higher.
constexpr int ComboDropDownItems = 8;

// The window class of our own windows (forms, panels, shapes, speed buttons): messages go to
// the control's OnMessage, WM_COMMAND and WM_NOTIFY to the child that sent them, WM_CTLCOLOR...
// answered with the child's colours.
extern const char* const OwnWindowClass;
// The window property of a top-level window that names the child that had the focus last.
extern const char* const LastFocusProperty;
void RegisterWindowClasses();
LRESULT CALLBACK OwnWindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

// The hidden window that holds the windows of controls without a parent, and the message-only
// window of timers and of work posted to the message loop.
HWND ParkingWindow();
HWND MessageWindow();
// Runs Work from the message loop (modal loops included) after DelayMs.
void RunLater(int DelayMs, std::function<void()> Work);
// A timer: its id on the message window, and whether it is set.
class TWin32Timer final : public TTimer::TImpl {
 public:
  explicit TWin32Timer(std::function<void()> Piece);
  ~TWin32Timer() override;
  bool Start(uint64_t Milliseconds) override;
  void Stop() override;
  bool Running() const override { return FActive; }
  int64_t Left(uint64_t Piece, int64_t Elapsed) const override;
  // The end of a piece, from the message window.
  void Fire() { FPiece(); }

 private:
  std::function<void()> FPiece;
  UINT_PTR FId = 0;
  bool FActive = false;
};
// A WM_TIMER of the message window: the end of a piece of the timer that has that id.
void TimerTick(UINT_PTR Id);
// The message that a TRegistryWatch's wait posts to the message window from a thread of the
// pool when the watcher's event is set (WPARAM: the watch's id), and its handler.
constexpr UINT RegistryWatchMessage = WM_APP + 2;
void RegistryWatchReady(UINT_PTR Id);

// ---- colours, fonts and pictures in GDI terms ----

COLORREF ToColorRef(TColor Color);
// A TFont's size, weight, style and character set as GDI describes a font.
LOGFONTA LogFontOf(const TFont& Font);
// A GDI font for a TFont, by the name it keeps (GDI picks the installed face it draws).
HFONT MakeFont(const TFont& Font, bool NoAntialias = false);
// A TBitmap as a 24-bit top-down DIB section, and the DIB's pixels back.
HBITMAP MakeDib(const TBitmap& Bitmap, HDC Dc, void** Bits);
void CopyDibToBitmap(const void* Bits, TBitmap& Bitmap);
// Paints a control's window on WM_PAINT: Painting draws on a canvas over the window, its font
// the control's in the control's text colour, a button's face in its background brush.
using TControlPainting = std::function<void(TCanvas& Canvas)>;
void PaintControl(TControl& Control, const TControlPainting& Painting);
// A capture of the window's pixels as they are on the screen now (client area).
TBitmap CaptureWindow(HWND Window);

// ---- modal windows ----

// Used by every modal window of the library: counts it and schedules the oldest queued answer,
// if any, to run on it once its modal loop runs.
void StartModal(HWND Modal, testing::TModalKind Kind, TForm* Form = nullptr);
// Runs the message loop until Done() holds; used by modal forms.
void ModalLoop(const std::function<bool()>& Done);
// Handles one waiting message, false when there was none. The dialog keys (Tab, Enter, Escape)
// go to the form they were pressed in.
bool PumpOne(bool Wait);

// ---- a memo's view of a very large text (StdCtrls.cpp) ----

class TLineStore;

// The memo's edit window, emptied, draws only the lines on the screen itself and scrolls by
// whole lines with its own scroll bar; the edit control's procedure sees none of the messages
// that paint, scroll or edit meanwhile.
class TMemoLineView {
 public:
  TMemoLineView(TMemo& Memo, const TLineStore& Lines) : FMemo(Memo), FLines(Lines) {}
  const TLineStore& Lines() const { return FLines; }
  // The lines on the screen now, whole or in part: First to Last, both -1 when none.
  void ShownRange(int& First, int& Last) const;
  // A message of the edit window; false when the edit control's procedure is to have it.
  bool Handle(UINT Message, WPARAM W, LPARAM L, LRESULT& Result);
  // The lines or the window's settings changed: scroll range and picture anew.
  void Changed();

 private:
  void Paint();
  void ScrollTo(int Top);
  void FitScrollBar();
  int LastTop() const;
  // The pixels line Index takes in Dc, wrapped as wide as the window's text may be, and its
  // rows: each the offset and length of its part of the line.
  int Rows(HDC Dc, int Index, std::vector<std::pair<size_t, size_t>>* Parts) const;
  int TextWidth() const;
  TMemo& FMemo;
  const TLineStore& FLines;
  int FTop = 0;
  mutable int FFirstShown = -1, FLastShown = -1;
};
// The memo's view while it shows the lines, else null.
TMemoLineView* LineViewOf(const TMemo& Memo);

}  // namespace vcl
