// The windows under the controls: our window class, the subclassing of the standard control
// classes, the parking window of controls without a parent, and work posted to the message loop.
#include "Win32Gui.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace vcl {
namespace {

const char* const ParkingClass = "VclParking";
const char* const MessageClass = "VclMessages";
constexpr UINT_PTR FirstLaterTimer = 0x10000;

// Which control each of our windows stands for. Asked on every message a window gets, so kept
// in the process: a window property is a round trip to the window server on some systems,
// which made every message to a control (each item put into a tree view) several times dearer.
// Windows of any thread may ask.
struct TImplTable {
  std::mutex Lock;
  std::unordered_map<HWND, TWindowPeer*> Impls;
};
TImplTable& Impls() {
  static TImplTable table;
  return table;
}

TWindowPeer* ImplOf(HWND Window) {
  TImplTable& table = Impls();
  const std::lock_guard lock(table.Lock);
  const auto found = table.Impls.find(Window);
  return found == table.Impls.end() ? nullptr : found->second;
}

void BindImpl(HWND Window, TWindowPeer* Impl) {
  TImplTable& table = Impls();
  const std::lock_guard lock(table.Lock);
  table.Impls[Window] = Impl;
}

void UnbindImpl(HWND Window) {
  TImplTable& table = Impls();
  const std::lock_guard lock(table.Lock);
  table.Impls.erase(Window);
}

// The answers of a parent window to its children's colour questions.
bool ChildColors(TWindowPeer* Owner, UINT Message, WPARAM W, LPARAM L, LRESULT& Result) {
  if (Message < WM_CTLCOLORMSGBOX || Message > WM_CTLCOLORSTATIC) return false;
  TWindowPeer* child = ImplOf(reinterpret_cast<HWND>(L));
  // The parts of a control that are windows of their own (a combo box's edit line and list)
  // take the control's colours.
  if (!child && Owner && GetParent(reinterpret_cast<HWND>(L)) == Owner->Handle) child = Owner;
  if (!child || !child->Background) return false;
  HDC dc = reinterpret_cast<HDC>(W);
  SetTextColor(dc, child->TextColor);
  child->PaintedText = child->TextColor;
  if (child->Transparent) {
    // A label: its parent's colour shows through.
    SetBkMode(dc, TRANSPARENT);
    HWND parent = GetParent(child->Handle);
    TWindowPeer* parentImpl = parent ? ImplOf(parent) : nullptr;
    if (parentImpl && parentImpl->Background) {
      child->PaintedBackground = parentImpl->BackgroundColor;
      Result = reinterpret_cast<LRESULT>(parentImpl->Background);
      return true;
    }
    Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    child->PaintedBackground = GetSysColor(COLOR_BTNFACE);
    return true;
  }
  SetBkColor(dc, child->BackgroundColor);
  child->PaintedBackground = child->BackgroundColor;
  Result = reinterpret_cast<LRESULT>(child->Background);
  return true;
}

// What every window of a control does before its class: the control's own handler, the
// notifications of its children, their colours, the screen's cursor.
bool CommonMessage(HWND Window, TWindowPeer* Impl, UINT Message, WPARAM W, LPARAM L,
                   LRESULT& Result) {
  if (Message >= WM_MOUSEFIRST && Message <= WM_MOUSELAST) RelayToHints(Window, Message, W, L);
  if (Impl->OnMessage && Impl->OnMessage(Message, W, L, Result)) return true;
  switch (Message) {
    case WM_COMMAND:
      if (L) {
        TWindowPeer* child = ImplOf(reinterpret_cast<HWND>(L));
        if (child && child->OnParentNotify && child->OnParentNotify(HIWORD(W), L, Result))
          return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(L);
      TWindowPeer* child = header ? ImplOf(header->hwndFrom) : nullptr;
      return child && child->OnParentNotify && child->OnParentNotify(header->code, L, Result);
    }
    case WM_SETCURSOR:
      if (Screen && Screen->Cursor() != crDefault) {
        const char* shape = Screen->Cursor() == crHourGlass ? IDC_WAIT
                            : Screen->Cursor() == crIBeam   ? IDC_IBEAM
                                                            : IDC_ARROW;
        SetCursor(LoadCursorA(nullptr, shape));
        Result = TRUE;
        return true;
      }
      return false;
    case WM_SIZE:
      if (auto* holder = dynamic_cast<TWinControl*>(Impl->Control)) holder->Realign();
      return false;
    case WM_SETFOCUS:
      // The window it sits in keeps the control that had the focus last, to give it back when
      // the window is active again.
      if (HWND root = GetAncestor(Window, GA_ROOT); root && root != Window)
        SetPropA(root, LastFocusProperty, Window);
      return false;
    default: return ChildColors(Impl->Handle ? Impl : nullptr, Message, W, L, Result);
  }
  (void)Window;
}

LRESULT CALLBACK SubclassProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TWindowPeer* impl = ImplOf(Window);
  if (!impl) return DefWindowProcA(Window, Message, W, L);
  WNDPROC classProc = impl->ClassProc;
  LRESULT result = 0;
  if (Message != WM_NCDESTROY && CommonMessage(Window, impl, Message, W, L, result)) return result;
  result = CallWindowProcA(classProc, Window, Message, W, L);
  if (Message == WM_NCDESTROY) {
    UnbindImpl(Window);
    impl->Handle = nullptr;
  }
  return result;
}

LRESULT CALLBACK PlainProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  // The parking window passes its children's notifications on like any parent.
  LRESULT result = 0;
  if (Message == WM_COMMAND || Message == WM_NOTIFY) {
    TWindowPeer dummy;
    dummy.Handle = nullptr;
    if (CommonMessage(Window, &dummy, Message, W, L, result)) return result;
  }
  return DefWindowProcA(Window, Message, W, L);
}

// Work waiting for its timer, by timer id. There is no lock, so RunLater must be called on the
// thread that runs the message loop.
std::map<UINT_PTR, std::function<void()>>& LaterWork() {
  static std::map<UINT_PTR, std::function<void()>> work;
  return work;
}

constexpr UINT PostedWork = WM_APP + 1;

LRESULT CALLBACK MessageProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  if (Message == PostedWork) {
    std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(L));
    (*work)();
    return 0;
  }
  if (Message == WM_TIMER && W >= FirstLaterTimer) {
    KillTimer(Window, W);
    auto found = LaterWork().find(W);
    if (found == LaterWork().end()) return 0;
    std::function<void()> work = std::move(found->second);
    LaterWork().erase(found);
    work();
    return 0;
  }
  if (Message == WM_TIMER) {
    TimerTick(W);
    return 0;
  }
  if (Message == RegistryWatchMessage) {
    RegistryWatchReady(W);
    return 0;
  }
  return DefWindowProcA(Window, Message, W, L);
}

}  // namespace

const char* const OwnWindowClass = "VclWindow";
const char* const LastFocusProperty = "VclLastFocus";

TWindowPeer::~TWindowPeer() {
  OnMessage = nullptr;
  OnParentNotify = nullptr;
  if (Handle) {
    HWND window = Handle;
    RemoveHint(window);
    if (ClassProc) SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ClassProc));
    UnbindImpl(window);
    Handle = nullptr;
    DestroyWindow(window);
  }
  if (Font) DeleteObject(Font);
  if (Background) DeleteObject(Background);
}

LRESULT CALLBACK OwnWindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TWindowPeer* impl = ImplOf(Window);
  if (!impl) return DefWindowProcA(Window, Message, W, L);
  LRESULT result = 0;
  if (Message == WM_NCDESTROY) {
    UnbindImpl(Window);
    RemovePropA(Window, LastFocusProperty);
    impl->Handle = nullptr;
    return DefWindowProcA(Window, Message, W, L);
  }
  if (CommonMessage(Window, impl, Message, W, L, result)) return result;
  if (Message == WM_ERASEBKGND && impl->Background) {
    RECT r;
    GetClientRect(Window, &r);
    FillRect(reinterpret_cast<HDC>(W), &r, impl->Background);
    impl->PaintedBackground = impl->BackgroundColor;
    return 1;
  }
  return DefWindowProcA(Window, Message, W, L);
}

void RegisterWindowClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_TREEVIEW_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES |
                                    ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA own{};
  own.cbSize = sizeof own;
  // What our windows paint depends on their size (a panel's bevel at its edges, a shape's
  // figure, a speed button's centred glyph): a new size repaints the whole window.
  own.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  own.lpfnWndProc = OwnWindowProc;
  own.hInstance = instance;
  own.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  own.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  own.lpszClassName = OwnWindowClass;
  RegisterClassExA(&own);
  WNDCLASSEXA plain{};
  plain.cbSize = sizeof plain;
  plain.lpfnWndProc = PlainProc;
  plain.hInstance = instance;
  plain.lpszClassName = ParkingClass;
  RegisterClassExA(&plain);
  WNDCLASSEXA messages{};
  messages.cbSize = sizeof messages;
  messages.lpfnWndProc = MessageProc;
  messages.hInstance = instance;
  messages.lpszClassName = MessageClass;
  RegisterClassExA(&messages);
}

HWND ParkingWindow() {
  static HWND parking = nullptr;
  if (!parking || !IsWindow(parking)) {
    RegisterWindowClasses();
    parking = CreateWindowExA(WS_EX_TOOLWINDOW, ParkingClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                              1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  return parking;
}

HWND MessageWindow() {
  static HWND window = nullptr;
  if (!window || !IsWindow(window)) {
    RegisterWindowClasses();
    window = CreateWindowExA(0, MessageClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  }
  return window;
}

void RunLater(int DelayMs, std::function<void()> Work) {
  if (DelayMs <= 0) {
    // Next in the queue: no timer's minimum wait.
    auto* work = new std::function<void()>(std::move(Work));  // freed by the message window
    if (!PostMessageA(MessageWindow(), PostedWork, 0, reinterpret_cast<LPARAM>(work))) delete work;
    return;
  }
  static UINT_PTR next = FirstLaterTimer;
  const UINT_PTR id = next++;
  LaterWork()[id] = std::move(Work);
  SetTimer(MessageWindow(), id, static_cast<UINT>(DelayMs < 0 ? 0 : DelayMs), nullptr);
}

TControl* FindControl(HWND Handle) {
  TWindowPeer* impl = Handle ? ImplOf(Handle) : nullptr;
  return impl ? impl->Control : nullptr;
}

namespace {

std::unique_ptr<TWindowPeer> Make(const char* ClassName, DWORD Style, DWORD ExStyle, bool Own) {
  RegisterWindowClasses();
  auto impl = std::make_unique<TWindowPeer>();
  const bool child = (Style & WS_CHILD) != 0;
  static int nextId = 100;
  // A control that the program has not placed yet is 100 x 30 pixels, as on the other window
  // systems: big enough to be seen and clicked.
  const int width = child ? 100 : 0, height = child ? 30 : 0;
  HWND window =
      CreateWindowExA(ExStyle, ClassName, "", Style, 0, 0, width, height,
                      child ? ParkingWindow() : nullptr,
                      child ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  if (!window) throw EOutOfResources(Format("Error creating window (%s)", ClassName));
  impl->Handle = window;
  BindImpl(window, impl.get());
  if (!Own) {
    impl->ClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  }
  return impl;
}

}  // namespace

void Recreate(TWindowPeer& Impl, const char* ClassName, DWORD Style, DWORD ExStyle) {
  HWND old = Impl.Handle;
  RECT r{};
  HWND parent = ParkingWindow();
  LONG_PTR id = 0;
  if (old) {
    GetWindowRect(old, &r);
    parent = GetParent(old);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    id = GetWindowLongPtrA(old, GWLP_ID);
    Style |= static_cast<DWORD>(GetWindowLongPtrA(old, GWL_STYLE) &
                                (WS_VISIBLE | WS_TABSTOP | WS_DISABLED));
    SetWindowLongPtrA(old, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Impl.ClassProc));
    UnbindImpl(old);
    Impl.Handle = nullptr;
  }
  HWND window = CreateWindowExA(ExStyle, ClassName, "", Style | WS_CHILD | WS_CLIPSIBLINGS, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(id), GetModuleHandleA(nullptr), nullptr);
  if (!window) throw EOutOfResources(Format("Error creating window (%s)", ClassName));
  if (old) {
    SetWindowPos(window, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DestroyWindow(old);
  }
  Impl.Handle = window;
  BindImpl(window, &Impl);
  Impl.ClassProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  if (Impl.Font) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(Impl.Font), FALSE);
}

std::unique_ptr<TWindowPeer> MakeImpl(const char* ClassName, DWORD Style, DWORD ExStyle) {
  return Make(ClassName, Style | WS_CHILD | WS_CLIPSIBLINGS, ExStyle, false);
}

std::unique_ptr<TWindowPeer> MakeOwnImpl(DWORD Style, DWORD ExStyle) {
  return Make(OwnWindowClass, Style, ExStyle, true);
}

}  // namespace vcl
