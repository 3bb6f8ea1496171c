// Modal windows on Win32 as a test answers them: the turn each modal window of the library
// takes from the queue of answers once it is up, and the window (a form, the message box, the
// font or colour dialog) as the answer sees it. The dialogs are played through their own controls.
#include "Win32Gui.h"

#include <vcl/gui/ModalAnswers.h>

namespace vcl {
namespace {

// The controls of the common dialogs, as their templates number them.
constexpr int FaceCombo = 0x470;     // cmb1
constexpr int StyleCombo = 0x471;    // cmb2
constexpr int SizeCombo = 0x472;     // cmb3
constexpr int ColorCombo = 0x473;    // cmb4, shown with the effects
constexpr int StrikeOutBox = 0x410;  // chx1
constexpr int UnderlineBox = 0x411;  // chx2
constexpr int RedEdit = 706, GreenEdit = 707, BlueEdit = 708;

std::string TextOf(HWND Window) {
  char text[4096] = {};
  GetWindowTextA(Window, text, sizeof text);
  return text;
}

void Command(HWND Dialog, int Id, int Code = BN_CLICKED) {
  SendMessageA(Dialog, WM_COMMAND, MAKEWPARAM(Id, Code),
               reinterpret_cast<LPARAM>(GetDlgItem(Dialog, Id)));
}

void Choose(HWND Dialog, int Combo, const std::string& Item) {
  HWND combo = GetDlgItem(Dialog, Combo);
  const auto index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(Item.c_str()));
  if (index == CB_ERR) return;
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Command(Dialog, Combo, CBN_SELCHANGE);
}

std::string ResolvedFaceOf(const TFont& Font);

// The colour box of a font dialog with effects (its items hold the colours); null without.
HWND ColorBox(HWND Dialog) {
  // Its own visibility: the dialog itself may not be shown yet.
  HWND box = GetDlgItem(Dialog, ColorCombo);
  return box && (GetWindowLongPtrA(box, GWL_STYLE) & WS_VISIBLE) ? box : nullptr;
}

class TWinModalWindow final : public testing::TModalWindow {
 public:
  TWinModalWindow(HWND AWindow, testing::TModalKind AKind, TForm* AForm)
      : FWindow(AWindow), FKind(AKind), FForm(AForm) {}

  testing::TModalKind Kind() const override { return FKind; }
  std::string Caption() const override { return TextOf(FWindow); }
  std::string Text() const override {
    if (FKind != testing::TModalKind::MessageBox) return {};
    // The box's text is its one static control with text (the icon is another).
    std::string found;
    EnumChildWindows(
        FWindow,
        [](HWND Child, LPARAM Found) -> BOOL {
          char cls[16] = {};
          GetClassNameA(Child, cls, sizeof cls);
          if (lstrcmpiA(cls, "Static") == 0) {
            const std::string text = TextOf(Child);
            if (text.size() > reinterpret_cast<std::string*>(Found)->size())
              *reinterpret_cast<std::string*>(Found) = text;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  TForm* Form() const override { return FForm; }
  bool BlocksOtherWindows() const override {
    if (!IsWindow(FWindow) || !IsWindowVisible(FWindow) || !IsWindowEnabled(FWindow)) return false;
    struct TCheck {
      HWND Modal;
      bool Blocks = true;
    } check{FWindow};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Other, LPARAM Check) -> BOOL {
          auto* c = reinterpret_cast<TCheck*>(Check);
          if (Other != c->Modal && IsWindowVisible(Other) && IsWindowEnabled(Other) &&
              !GetParent(Other) && FindControl(Other)) {
            c->Blocks = false;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&check));
    return check.Blocks;
  }
  void GetSelectedFont(TFont& Font) const override {
    if (FKind != testing::TModalKind::FontDialog) return;
    Font.SetName(TextOf(GetDlgItem(FWindow, FaceCombo)));
    const int points = static_cast<int>(GetDlgItemInt(FWindow, SizeCombo, nullptr, FALSE));
    if (points > 0) Font.SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72));
    const std::string style = TextOf(GetDlgItem(FWindow, StyleCombo));
    TFontStyles styles;
    if (style.find("Bold") != std::string::npos) styles.Include(fsBold);
    if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
      styles.Include(fsItalic);
    if (IsDlgButtonChecked(FWindow, UnderlineBox) == BST_CHECKED) styles.Include(fsUnderline);
    if (IsDlgButtonChecked(FWindow, StrikeOutBox) == BST_CHECKED) styles.Include(fsStrikeOut);
    Font.SetStyle(styles);
    if (ColorBox(FWindow)) Font.SetColor(SelectedColor());
  }
  void SelectFont(const TFont& Font) override {
    if (FKind != testing::TModalKind::FontDialog) return;
    // The user picks the face Windows draws the name with, a style and a size.
    Choose(FWindow, FaceCombo, ResolvedFaceOf(Font));
    const TFontStyles style = Font.Style();
    HWND styles = GetDlgItem(FWindow, StyleCombo);
    const int wanted = (style.Contains(fsBold) ? 2 : 0) + (style.Contains(fsItalic) ? 1 : 0);
    if (SendMessageA(styles, CB_GETCOUNT, 0, 0) > wanted) {
      SendMessageA(styles, CB_SETCURSEL, static_cast<WPARAM>(wanted), 0);
      Command(FWindow, StyleCombo, CBN_SELCHANGE);
    }
    const int points = MulDiv(std::abs(Font.Height()), 72, ScreenPixelsPerInch);
    HWND size = GetDlgItem(FWindow, SizeCombo);
    const std::string text = IntToStr(points);
    const auto index = SendMessageA(size, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    if (index != CB_ERR) {
      SendMessageA(size, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      Command(FWindow, SizeCombo, CBN_SELCHANGE);
    } else {
      SetWindowTextA(size, text.c_str());
      Command(FWindow, SizeCombo, CBN_EDITCHANGE);
    }
    CheckDlgButton(FWindow, UnderlineBox,
                   style.Contains(fsUnderline) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(FWindow, StrikeOutBox,
                   style.Contains(fsStrikeOut) ? BST_CHECKED : BST_UNCHECKED);
  }
  TColor SelectedColor() const override {
    if (FKind == testing::TModalKind::FontDialog) {
      HWND box = ColorBox(FWindow);
      const auto index = box ? SendMessageA(box, CB_GETCURSEL, 0, 0) : CB_ERR;
      if (index == CB_ERR) return clNone;
      return static_cast<TColor>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    if (FKind != testing::TModalKind::ColorDialog) return clNone;
    const UINT r = GetDlgItemInt(FWindow, RedEdit, nullptr, FALSE);
    const UINT g = GetDlgItemInt(FWindow, GreenEdit, nullptr, FALSE);
    const UINT b = GetDlgItemInt(FWindow, BlueEdit, nullptr, FALSE);
    return static_cast<TColor>(RGB(r, g, b));
  }
  void SelectColor(TColor Color) override {
    if (FKind == testing::TModalKind::FontDialog) {
      // The user picks the colour's row; a colour the box does not list cannot be picked.
      HWND box = ColorBox(FWindow);
      const int count = box ? static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0)) : 0;
      for (int i = 0; i < count; ++i) {
        if (static_cast<COLORREF>(SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
            ToColorRef(Color)) {
          SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
          Command(FWindow, ColorCombo, CBN_SELCHANGE);
          break;
        }
      }
      return;
    }
    if (FKind != testing::TModalKind::ColorDialog) return;
    const COLORREF rgb = ToColorRef(Color);
    // What the user types into the dialog's red, green and blue fields.
    SetDlgItemInt(FWindow, RedEdit, GetRValue(rgb), FALSE);
    SetDlgItemInt(FWindow, GreenEdit, GetGValue(rgb), FALSE);
    SetDlgItemInt(FWindow, BlueEdit, GetBValue(rgb), FALSE);
  }
  void Accept() override {
    if (!IsWindow(FWindow)) return;
    if (FForm) {
      FForm->SetModalResult(mrOk);
    } else {
      PostMessageA(FWindow, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(FWindow, IDOK)));
    }
  }
  void Reject() override { RejectWindow(FWindow, FForm != nullptr); }
  void RejectLater(int DelayMs) override {
    HWND window = FWindow;
    const bool form = FForm != nullptr;
    RunLater(DelayMs, [window, form] { RejectWindow(window, form); });
  }

  static void RejectWindow(HWND Window, bool Form) {
    if (!IsWindow(Window)) return;
    if (Form) {
      // The close box, through the form's close sequence.
      SendMessageA(Window, WM_CLOSE, 0, 0);
    } else {
      PostMessageA(Window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(Window, IDCANCEL)));
    }
  }

 private:
  HWND FWindow;
  testing::TModalKind FKind;
  TForm* FForm;
};

}  // namespace

std::string ResolvedFace(const TFont& Font);

namespace {
std::string ResolvedFaceOf(const TFont& Font) { return ResolvedFace(Font); }
}  // namespace

void StartModal(HWND Modal, testing::TModalKind Kind, TForm* Form) {
  TModalTurn turn = TakeModalTurn(Modal != nullptr);
  if (!turn.Answer) return;
  // A queued answer runs inside the window's own modal loop, once it is up; the fallback only
  // on a window still shown by then.
  RunLater(turn.DelayMs, [Modal, Kind, Form, turn = std::move(turn)] {
    if (!IsWindow(Modal) || (turn.Fallback && !IsWindowVisible(Modal))) return;
    TWinModalWindow window(Modal, Kind, Form);
    turn.Answer(window);
  });
}

}  // namespace vcl
