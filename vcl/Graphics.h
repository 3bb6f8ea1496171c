// Colours, the colour identifier table, fonts, and the font-and-colour face that every control
// shows to the settings component.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include <vcl/Classes.h>

namespace vcl {

// A signed 32-bit colour: 0x00BBGGRR (red in the low byte), or a system colour 0x80000000 plus
// the Win32 system colour index.
using TColor = int32_t;

// The system colour of a Win32 system colour index (COLOR_WINDOW is 5): drawn in the colour the
// platform's theme gives that element.
constexpr TColor SystemColor(int index) {
  return static_cast<TColor>(0x80000000u + static_cast<uint32_t>(index));
}

// The sixteen fixed colours.
constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clOlive = 0x00008080;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clTeal = 0x00808000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;
constexpr TColor clAqua = 0x00FFFF00;
constexpr TColor clWhite = 0x00FFFFFF;

// The system colours, the elements of the platform's theme in the order of their indexes.
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// No colour at all (a control that draws no background of its own, say).
constexpr TColor clNone = 0x1FFFFFFF;

// One entry of the colour identifier table: a colour and its name ("clRed").
struct TIdentMapEntry {
  TColor Value;      // the colour
  const char* Name;  // its identifier, as the stored formats and the forms write it
};

// The 42 colour identifiers in their fixed order: the sixteen fixed colours, the 25 system
// colours, clNone.
const std::array<TIdentMapEntry, 42>& ColorIdents();

// Name to value, ignoring the case of the letters a-z; false when the table has no such name.
bool IdentToColor(const std::string& Ident, TColor& Color);
// Value to name; false when the value has none.
bool ColorToIdent(TColor Color, std::string& Ident);

// The screen's density as the forms were designed for it; they are not rescaled.
constexpr int32_t ScreenPixelsPerInch = 96;

// Whether a font's characters all have one width: the font's own, variable or fixed.
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
// The styles a font can have, any of them at once (TFontStyles).
enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of TFontStyle members.
class TFontStyles {
 public:
  // The empty set.
  constexpr TFontStyles() = default;
  // The set of the members given: TFontStyles{fsBold, fsItalic}.
  constexpr TFontStyles(std::initializer_list<TFontStyle> members) {
    for (TFontStyle m : members) FBits = static_cast<uint8_t>(FBits | (1u << m));
  }
  // Whether m is in the set.
  constexpr bool Contains(TFontStyle m) const { return (FBits >> m) & 1u; }
  // Adds m to the set; returns the set.
  constexpr TFontStyles& Include(TFontStyle m) {
    FBits = static_cast<uint8_t>(FBits | (1u << m));
    return *this;
  }
  // Takes m out of the set; returns the set.
  constexpr TFontStyles& Exclude(TFontStyle m) {
    FBits = static_cast<uint8_t>(FBits & ~(1u << m));
    return *this;
  }
  // Whether the set has no member.
  constexpr bool Empty() const { return FBits == 0; }
  // The set as stored: bit n for the member of ordinal n.
  constexpr uint8_t Bits() const { return FBits; }
  // Whether both sets have the same members.
  constexpr bool operator==(const TFontStyles&) const = default;

 private:
  uint8_t FBits = 0;
};

// A font's attributes. A new font has the class library's defaults: Name "MS Sans Serif",
// Height -11 (8 points at 96 pixels per inch), Pitch fpDefault, no Style, Color clWindowText.
// The name is kept as given (at most 31 characters); drawing picks the closest installed font.
class TFont : public TPersistent {
 public:
  TFont();

  // The colour the text is drawn in.
  TColor Color() const { return FColor; }
  // Sets the text colour.
  void SetColor(TColor Value);
  // The height in pixels, negative as the forms store it (-11 is 8 points; see Size).
  int32_t Height() const { return FHeight; }
  // Sets the height in pixels (see Height).
  void SetHeight(int32_t Value);
  // The font's name as given ("Arial").
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);  // cut to 31 characters
  // Whether the font's characters all have one width.
  TFontPitch Pitch() const { return FPitch; }
  // Sets the pitch.
  void SetPitch(TFontPitch Value);
  // Points: -Height * 72 / 96, rounded; setting it sets Height = -(Size * 96 / 72), rounded.
  int32_t Size() const;
  // Sets the size in points (see Size).
  void SetSize(int32_t Value);
  // Bold, italic, underlined, struck out: the styles the font has.
  TFontStyles Style() const { return FStyle; }
  // Sets the styles.
  void SetStyle(TFontStyles Value);

  // Copies every attribute of another TFont.
  void Assign(const TPersistent& Source) override;
  // Whether Other has every attribute of this font: name, height, pitch, style and colour.
  bool SameAttributes(const TFont& Other) const;

  // Called after any attribute changed (a control redraws with the new font).
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

 protected:
  const char* ClassName() const override { return "TFont"; }

 private:
  void Changed();
  TColor FColor;
  int32_t FHeight;
  std::string FName;
  TFontPitch FPitch = fpDefault;
  TFontStyles FStyle;
  std::function<void()> FOnChange;
};

// What the settings component needs of a control for GetFontAndColor/SetFontAndColor: its own
// font object (assigning to it copies) and its colour. Every GUI control implements it.
class IFontAndColor {
 public:
  // The control's own font object; assigning to it changes the control's font.
  virtual TFont& Font() = 0;
  // The control's colour (its background).
  virtual TColor Color() const = 0;
  // Sets the control's colour.
  virtual void SetColor(TColor Value) = 0;

 protected:
  ~IFontAndColor() = default;
};

}  // namespace vcl
