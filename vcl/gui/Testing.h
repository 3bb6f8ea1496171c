// The test-support interface of the GUI half: what a test needs, beyond the class library's own
// API, to play the user and to read what the screen shows. Each window system implements it in
// its own folder, so that tests written against it run unchanged on every window system.
//
// Input goes through the window system as the user's would (a mouse click on the control, key
// presses into it), so it raises exactly the events a user's action raises. Coordinates are in
// pixels of the control's client area.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <vcl/Graphics.h>
#include <vcl/Placement.h>
#include <vcl/gui/Canvas.h>
#include <vcl/gui/ComCtrls.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/StdCtrls.h>

namespace vcl::testing {

// ---- the user's input ----

// A left click in the middle of the control (a button, a speed button, one arrow of an up-down
// control: Click(UpDown, +1) for the upper, -1 for the lower).
void Click(TControl& Control);
void Click(TUpDown& UpDown, int Direction);
// A left click at X, Y of the control's client area.
void ClickAt(TControl& Control, int32_t X, int32_t Y);
// Gives the control the keyboard focus and types Text into it, character by character.
void TypeText(TWinControl& Control, const std::string& Text);
enum class TKey : uint8_t { Enter, Escape, Tab, Up, Down, Home, End, PageUp, PageDown, Backspace };
// A key pressed and released on the control, which gets the keyboard focus first.
void PressKey(TWinControl& Control, TKey Key);
// The user chooses line Index of the list box (a click on its row).
void SelectItem(TListBox& List, int32_t Index);
// The user picks item Index from the combo box's drop-down list.
void SelectItem(TComboBox& Combo, int32_t Index);
// A click near the start of the node's row, after its parents were expanded and the row was
// scrolled into view, as the user would have to.
void ClickNode(TTreeView& Tree, TTreeNode& Node);
// The node whose row is at X, Y of the tree's client area; null where there is none.
TTreeNode* NodeAt(TTreeView& Tree, int32_t X, int32_t Y);
// The user closes the form with its close box (the window system asks the form first).
void ClickCloseBox(TForm& Form);

// ---- time ----

// Handles the events that are waiting, then runs the message loop (timers tick) for about Ms
// milliseconds more.
void Wait(int Ms);
// Runs the message loop until Done() holds or TimeoutMs have passed; returns Done().
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);

// ---- what the screen shows ----

// Whether the control is on the screen now: it and every parent shown, its form's window open.
bool Showing(const TControl& Control);
// Whether the control has the keyboard focus itself.
bool HasFocus(const TControl& Control);
// The control's outer rectangle on the screen (a form's with its frame, as Left, Top, Width and
// Height give it).
TRect ScreenRect(const TControl& Control);
// The text the window system holds for the control: a form's window title, a button's caption
// (a label's as it is drawn, which may drop the accelerator's ampersand), an edit's, a combo
// box's or a memo's text; empty for the other controls.
std::string ShownText(const TControl& Control);
// The colours the window system paints the control's background and text with, as plain RGB.
TColor ShownColor(const TControl& Control);
TColor ShownFontColor(const TControl& Control);
// The installed font family the window system draws the control's text with, and its height
// in pixels.
std::string ShownFontFamily(const TControl& Control);
int32_t ShownFontPixels(const TControl& Control);
// The control's pixels as they are painted now (a form: its client area).
TBitmap Capture(TControl& Control);
// The user drags the memo's vertical scroll bar to its end.
void ScrollToEnd(TMemo& Memo);
// The lines of the memo's text that are on the screen now, whole or in part, top to bottom.
std::vector<std::string> ShownLines(TMemo& Memo);

// ---- modal windows ----

enum class TModalKind : uint8_t { Form, MessageBox, FontDialog, ColorDialog };

// A modal window of this library, as an answer sees it: TForm::ShowModal's form, the font or
// colour dialog of an Execute, or the error box. Valid while the answer runs.
class TModalWindow {
 public:
  virtual ~TModalWindow() = default;
  virtual TModalKind Kind() const = 0;
  virtual std::string Caption() const = 0;
  // A message box's text; empty for the other kinds.
  virtual std::string Text() const = 0;
  // The form shown modally; null for the other kinds.
  virtual TForm* Form() const = 0;
  // Whether the window has the input now and blocks every other window of the program.
  virtual bool BlocksOtherWindows() const = 0;
  // The font dialog: the font it shows now (with the colour of its colour box, where it has
  // one), and the user choosing one. A name the forms use is chosen as the family the window
  // system draws it with; the font's colour is left as the dialog shows it.
  virtual void GetSelectedFont(TFont& Font) const = 0;
  virtual void SelectFont(const TFont& Font) = 0;
  // The colour dialog's colour, or the colour in the font dialog's colour box (shown with the
  // effects): the colour it shows now (plain RGB; clNone for a window without one), and the
  // user choosing one. The font dialog's box offers sixteen colours; another one cannot be
  // chosen there and leaves the box as it was.
  virtual TColor SelectedColor() const = 0;
  virtual void SelectColor(TColor Color) = 0;
  // Ends the window: Accept as its OK button does (the error box's only button), Reject as its
  // Cancel button or close box does (a form: its close box, through the form's close sequence).
  virtual void Accept() = 0;
  virtual void Reject() = 0;
  // Rejects it once DelayMs have passed in its own modal loop (timers tick meanwhile).
  virtual void RejectLater(int DelayMs) = 0;
};

// Every modal window takes the oldest queued answer and runs it from inside its own modal loop
// once it is up. Without a queued answer a modal window waits for the user, as in the real
// program, unless a fallback is set.
using TModalAnswer = std::function<void(TModalWindow& Window)>;
void QueueModalAnswer(TModalAnswer Answer);
int QueuedModalAnswers();
void ClearModalAnswers();
// How many modal windows have opened so far in the process (any kind).
int ModalCount();
// What happens to a modal window that opens with no answer queued and is still up DelayMs
// later (typically: record a failure and reject it, so that a test cannot hang). An empty
// function (the default) leaves such windows to the user.
void SetModalFallback(TModalAnswer Fallback, int DelayMs = 5000);

}  // namespace vcl::testing
