// TColor to the colour Qt paints. System colours follow the application palette where Qt has
// a matching role, so the programs look at home on the desktop; the rest take the classic
// Windows scheme's values.
#include "QtImpl.h"

#include <array>

#include <QGuiApplication>
#include <QPalette>

namespace vcl {
namespace {

struct TSystemColour {
  uint8_t r, g, b;
  bool fromPalette;
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup D = QPalette::Disabled;
constexpr QPalette::ColorRole None = QPalette::NoRole;

// The 25 system colours in index order: the classic scheme's value, and the palette role that
// stands for it where there is one.
constexpr std::array<TSystemColour, 25> SystemColours = {{
    {212, 208, 200, false, A, None},                      // clScrollBar
    {58, 110, 165, false, A, None},                       // clBackground
    {10, 36, 106, false, A, None},                        // clActiveCaption
    {128, 128, 128, false, A, None},                      // clInactiveCaption
    {212, 208, 200, false, A, None},                      // clMenu
    {255, 255, 255, true, A, QPalette::Base},             // clWindow
    {0, 0, 0, false, A, None},                            // clWindowFrame
    {0, 0, 0, false, A, None},                            // clMenuText
    {0, 0, 0, true, A, QPalette::Text},                   // clWindowText
    {255, 255, 255, false, A, None},                      // clCaptionText
    {212, 208, 200, false, A, None},                      // clActiveBorder
    {212, 208, 200, false, A, None},                      // clInactiveBorder
    {128, 128, 128, false, A, None},                      // clAppWorkSpace
    {10, 36, 106, true, A, QPalette::Highlight},          // clHighlight
    {255, 255, 255, true, A, QPalette::HighlightedText},  // clHighlightText
    {212, 208, 200, true, A, QPalette::Button},           // clBtnFace
    {128, 128, 128, true, A, QPalette::Dark},             // clBtnShadow
    {128, 128, 128, true, D, QPalette::Text},             // clGrayText
    {0, 0, 0, true, A, QPalette::ButtonText},             // clBtnText
    {212, 208, 200, false, A, None},                      // clInactiveCaptionText
    {255, 255, 255, true, A, QPalette::Light},            // clBtnHighlight
    {64, 64, 64, true, A, QPalette::Shadow},              // cl3DDkShadow
    {212, 208, 200, true, A, QPalette::Midlight},         // cl3DLight
    {0, 0, 0, true, A, QPalette::ToolTipText},            // clInfoText
    {255, 255, 225, true, A, QPalette::ToolTipBase},      // clInfoBk
}};

}  // namespace

namespace {

QColor ToQColor(TColor Color, bool FromPalette) {
  if (Color == clNone) return QColor(Qt::transparent);
  const auto bits = static_cast<uint32_t>(Color);
  if ((bits & 0xFF000000u) == 0x80000000u) {
    const uint32_t index = bits & 0xFFu;
    if (index >= SystemColours.size()) return QColor(0, 0, 0);
    const TSystemColour& entry = SystemColours[index];
    if (FromPalette && entry.fromPalette &&
        qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      return QGuiApplication::palette().color(entry.group, entry.role);
    }
    return QColor(entry.r, entry.g, entry.b);
  }
  // 0x00BBGGRR; a palette-relative high byte (0x01, 0x02) paints the same RGB.
  return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                static_cast<int>((bits >> 16) & 0xFFu));
}

}  // namespace

QColor ColorToQColor(TColor Color) { return ToQColor(Color, true); }
QColor DesignColorToQColor(TColor Color) { return ToQColor(Color, false); }

TColor ColorToRGB(TColor Color) {
  if (Color == clNone) return clBlack;
  return QColorToColor(ColorToQColor(Color));
}

}  // namespace vcl
