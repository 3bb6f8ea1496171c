// The Win32 window system: the message loop, the standard error box (MessageBox), the
// screen with its cursor.
#include "Win32Gui.h"

#include <cstdio>

namespace vcl {

bool PumpOne(bool Wait) {
  MSG message;
  if (Wait) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (got < 0) return false;
  } else if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  } else if (message.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  // Tab, the arrow keys between buttons, Enter and Escape: the dialog manager of the form the
  // key was pressed in, as the class library's forms have it.
  if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && message.hwnd) {
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    if (root && dynamic_cast<TForm*>(FindControl(root)) && IsDialogMessageA(root, &message))
      return true;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

void ModalLoop(const std::function<bool()>& Done) {
  while (!Done()) {
    if (!PumpOne(true)) break;
  }
}

namespace {

// The message box's window, caught as it is activated: it has no handle before MessageBox
// returns otherwise.
HHOOK BoxHookHandle = nullptr;
bool BoxSeen = false;

LRESULT CALLBACK BoxHook(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE && !BoxSeen) {
    BoxSeen = true;
    StartModal(reinterpret_cast<HWND>(W), testing::TModalKind::MessageBox);
  }
  return CallNextHookEx(BoxHookHandle, Code, W, L);
}

// The loop of Run: the messages of every window until Run's end is asked for.
class TWin32Loop final : public TApplication::TImpl {
 public:
  void Run(const std::function<bool()>& Done) override { ModalLoop(Done); }
  // Wakes the loop that waits for a message.
  void Quit() override { PostMessageA(MessageWindow(), WM_NULL, 0, 0); }
};

class TWin32WindowSystem final : public TControlPeers {
 public:
  void Start(int*, char**) override { RegisterWindowClasses(); }
  std::unique_ptr<TApplication::TImpl> NewLoop() override { return std::make_unique<TWin32Loop>(); }
  void ProcessMessages() override {
    while (PumpOne(false)) {
    }
  }
  void ShowCursor(TCursor, TCursor Cursor) override {
    // The windows ask again for the cursor at the next mouse move; show it now.
    const char* shape = Cursor == crHourGlass ? IDC_WAIT
                        : Cursor == crIBeam   ? IDC_IBEAM
                                              : IDC_ARROW;
    ::SetCursor(LoadCursorA(nullptr, shape));
  }
  void ShowErrorBox(const std::string& Title, const std::string& Text) override {
    HWND owner = GetActiveWindow();
    HHOOK previous = BoxHookHandle;
    const bool seen = BoxSeen;
    BoxSeen = false;
    BoxHookHandle = SetWindowsHookExA(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    MessageBoxA(owner, Text.c_str(), Title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    if (BoxHookHandle) UnhookWindowsHookEx(BoxHookHandle);
    BoxHookHandle = previous;
    BoxSeen = seen;
  }
  TRect ScreenRect() const override {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  std::string ProgramName() const override {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
  }
  std::unique_ptr<TTimer::TImpl> NewTimer(std::function<void()> Piece) override {
    return std::make_unique<TWin32Timer>(std::move(Piece));
  }
};

}  // namespace

TWindowSystem& WindowSystem() {
  static TWin32WindowSystem system;
  return system;
}

}  // namespace vcl
