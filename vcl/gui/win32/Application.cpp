// The application object on Win32: the message loop, the one dispatch of event handlers, the
// standard error box (MessageBox) and the screen with its cursor.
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

TApplication::TApplication(int& /*argc*/, char** /*argv*/) : TComponent(nullptr) {
  RegisterWindowClasses();
  Application = this;
  SetApplicationOwner(this);
}

TApplication::TApplication() : TComponent(nullptr) {
  RegisterWindowClasses();
  Application = this;
  SetApplicationOwner(this);
}

TApplication::~TApplication() {
  // The forms go while the application object is still there to report their last events.
  DestroyComponents();
  Screen->SetCursor(crDefault);
  if (Application == this) Application = nullptr;
  if (ApplicationOwner() == this) SetApplicationOwner(nullptr);
}

// Whether Run's loop is running.
class TApplication::TImpl {
 public:
  bool Running = false;
};

void TApplication::Run() {
  if (!FMainForm) return;
  FTerminated = false;
  FImpl = std::make_unique<TImpl>();
  FImpl->Running = true;
  FMainForm->Show();
  ModalLoop([this] { return FTerminated; });
  FImpl.reset();
}

void TApplication::Terminate() {
  FTerminated = true;
  // Wakes the loop that waits for a message.
  PostMessageA(MessageWindow(), WM_NULL, 0, 0);
}

void TApplication::ProcessMessages() {
  while (PumpOne(false)) {
  }
}

std::string TApplication::Title() const {
  if (!FTitle.empty()) return FTitle;
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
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

}  // namespace

void TApplication::ShowException(const std::exception& E) {
  std::string message = E.what();
  // The class library ends a sentence that has no full stop of its own.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  ++FExceptionCount;
  FLastException = {Title(), message};
  HWND owner = GetActiveWindow();
  HHOOK previous = BoxHookHandle;
  const bool seen = BoxSeen;
  BoxSeen = false;
  BoxHookHandle = SetWindowsHookExA(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
  MessageBoxA(owner, message.c_str(), FLastException.Title.c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL);
  if (BoxHookHandle) UnhookWindowsHookEx(BoxHookHandle);
  BoxHookHandle = previous;
  BoxSeen = seen;
}

// ---- TScreen ----

namespace {
TScreen TheScreen;
}  // namespace

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  // The windows ask again for the cursor at the next mouse move; show it now.
  const char* shape = Value == crHourGlass ? IDC_WAIT : Value == crIBeam ? IDC_IBEAM : IDC_ARROW;
  ::SetCursor(LoadCursorA(nullptr, shape));
}

int32_t TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int32_t TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

// ---- colours and fonts ----

COLORREF ToColorRef(TColor Color) {
  if (Color == clNone) return RGB(0, 0, 0);
  const auto bits = static_cast<uint32_t>(Color);
  if ((bits & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(bits & 0xFFu));
  return bits & 0x00FFFFFFu;
}

TColor ColorToRGB(TColor Color) { return static_cast<TColor>(ToColorRef(Color)); }

HFONT MakeFont(const TFont& Font, bool NoAntialias) {
  LOGFONTA font{};
  // A negative height is the character height, a positive one the cell height: Windows takes
  // both as they are. 0 is the default size.
  font.lfHeight = Font.Height();
  const TFontStyles style = Font.Style();
  font.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style.Contains(fsItalic);
  font.lfUnderline = style.Contains(fsUnderline);
  font.lfStrikeOut = style.Contains(fsStrikeOut);
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = NoAntialias ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
  font.lfPitchAndFamily = Font.Pitch() == fpFixed      ? FIXED_PITCH
                          : Font.Pitch() == fpVariable ? VARIABLE_PITCH
                                                       : DEFAULT_PITCH;
  lstrcpynA(font.lfFaceName, Font.Name().c_str(), LF_FACESIZE);
  return CreateFontIndirectA(&font);
}

}  // namespace vcl
