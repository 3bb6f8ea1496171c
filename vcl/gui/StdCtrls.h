// The standard controls: label, push button, edit, combo box, memo and list box.
//
// Tests play the user through vcl/gui/Testing.h (a click, typed text, a row chosen): what the
// window system reports as a user action raises the control's event; what the program sets
// through this API raises none unless the class library says so (an edit's text set from code
// does fire OnChange, as it does on Windows).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vcl/gui/Controls.h>

namespace vcl {

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList };

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* AOwner);
  // An ampersand marks the next letter as the accelerator; "&&" is one ampersand.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The control the label names: its accelerator moves the focus there, and a screen reader
  // gives that control the label's caption as its name. Null for none.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

 protected:
  const char* ClassName() const override { return "TLabel"; }
  void ApplyColor() override;

 private:
  std::string FCaption;
  TWinControl* FFocusControl = nullptr;
};

class TButtonPeer;

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);
  ~TButton() override;
  // "&Start": the S is underlined and Alt+S presses the button.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);

 protected:
  const char* ClassName() const override { return "TButton"; }

 private:
  std::unique_ptr<TButtonPeer> FButtonPeer;
  std::string FCaption;
  bool FDefault = false;
};

class TEditPeer;

class TEdit : public TWinControl {
 public:
  explicit TEdit(TComponent* AOwner);
  ~TEdit() override;
  std::string Text() const;
  // Fires OnChange when the text differs.
  void SetText(const std::string& Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  // Fires for every change of the text, by the user or from code.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const char* ClassName() const override { return "TEdit"; }

 private:
  std::unique_ptr<TEditPeer> FEditPeer;
  TNotifyEvent FOnChange;
};

// The editable drop-down (csDropDown): an edit line with a list of items under it.
class TComboBox : public TWinControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  // The items, bound to the list on the screen; changing them keeps the text and the item
  // index.
  TStrings& Items();
  // The selected item, -1 for none. Setting it from code fires no OnChange; -1 or an index
  // outside the items selects none and empties the text; a valid index puts the item's text in
  // the edit line.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t Value);
  std::string Text() const;
  // Sets the edit line (no OnChange). As on Windows, a text set this way selects no item: the
  // item index becomes -1.
  void SetText(const std::string& Value);
  int32_t ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int32_t Value);
  // Fires when the user picks an item or edits the text. As on Windows, editing the text
  // leaves no item selected (the item index is -1), whatever the text.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const char* ClassName() const override { return "TComboBox"; }
  void ApplyFont() override;

 private:
  class TComboStrings;
  // The user picked an item, or edited the text.
  void Picked();
  void Edited();
  std::unique_ptr<TComboStrings> FItems;
  TComboBoxStyle FStyle = csDropDown;
  int32_t FItemHeight = 13;
  TNotifyEvent FOnChange;
};

class TMemoLineView;
class TMemoPeer;

// A multi-line edit. Lines() is a TStrings over the text on the screen: each line a paragraph.
// Lines refilled between BeginUpdate and EndUpdate (Clear first, then the lines: Assign,
// SetCommaText, TVellum::GetStrings) reach the window system once, at the end of the update;
// when they are very many or very long, a view that draws only the lines on the screen shows
// them, read-only, in place of the edit control, until the lines are cleared.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  // Between BeginUpdate and the matching EndUpdate the memo is not redrawn.
  TStrings& Lines();
  std::string Text() const;
  void SetText(const std::string& Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  // bsNone or bsSingle.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Tab moves the focus on; the memo takes no tab characters.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  const char* ClassName() const override { return "TMemo"; }
  void ApplyFont() override;
  void ApplyColor() override;

 private:
  class TMemoStrings;  // the lines as callers see them (MemoLines.h)
  friend TMemoLineView* LineViewOf(const TMemo& Memo);
  // Text with each of its line breaks (CR LF, a lone LF, a lone CR) made Break, the one the
  // window system's control takes.
  static std::string WithLineBreaks(const std::string& Text, const char* Break);
  // OnChange, for the changes that the edit control does not tell: its text set in one call,
  // the lines of the view.
  void Change();
  std::unique_ptr<TMemoPeer> FMemoPeer;  // the window system's part of the lines
  std::unique_ptr<TMemoStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  TBorderStyle FBorderStyle = bsSingle;
  TNotifyEvent FOnChange;
};

// A single-selection list of lines.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;

  // The lines, bound to the list on the screen. IndexOf ignores case (AnsiCompareText).
  // Replacing a line (SetStrings) keeps its place; the selection may be dropped, so set
  // ItemIndex again.
  TStrings& Items();
  // The selected line, -1 for none. Setting it from code fires no OnClick; an index outside
  // the lines selects none.
  int32_t ItemIndex() const;
  void SetItemIndex(int32_t Value);
  // The height of every line in pixels.
  int32_t ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int32_t Value);
  // OnClick (TControl) fires as the Windows list box notifies: once for every click of the
  // mouse on a line (also on the line already selected), once for every arrow, Home, End and
  // page key while the list has lines (also where the selection stays), and when typing a
  // letter selects a line.

 protected:
  const char* ClassName() const override { return "TListBox"; }
  // The selected line keeps its highlight when the list loses the focus, as on Windows.
  void ApplyColor() override;

 private:
  class TListStrings;
  std::unique_ptr<TListStrings> FItems;
  int32_t FItemHeight = 13;
};

}  // namespace vcl
