// The font and colour dialogs over Qt's own, shown modally (answerable by tests through
// vcl::testing::QueueModalAnswer).
#include "QtImpl.h"

#include <cmath>

#include <QColorDialog>
#include <QFontDialog>

namespace vcl {

// Converts colours back from Qt and runs the modal font and colour dialogs. Each Execute seeds a
// Qt dialog from the stored value, announces it through StartModal just before exec, and writes
// the choice back only when the dialog is accepted; cancelling returns false and changes nothing.
// QColorToColor packs red into the lowest byte, so pure red becomes 0x0000FF.
TColor QColorToColor(const QColor& Color) {
  const QColor rgb = Color.toRgb();
  return static_cast<TColor>(static_cast<uint32_t>(rgb.red()) |
                             (static_cast<uint32_t>(rgb.green()) << 8) |
                             (static_cast<uint32_t>(rgb.blue()) << 16));
}

TFontDialog::TFontDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  QFontDialog dialog(FontToQFont(*FFont));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setObjectName(QStringLiteral("vclFontDialog"));
  StartModal(&dialog, testing::TModalKind::FontDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  TFont result;
  // Starting from the stored font keeps the attributes that are not read back below.
  result.Assign(*FFont);
  // The family drawn for the stored name, kept by the user, keeps the stored name.
  if (chosen.family() != FontFamilyFor(FFont->Name())) result.SetName(FromQString(chosen.family()));
  // A font sized in points reports a pixel size of -1, so its points are converted: 9 points at 96
  // pixels per inch give 12.
  const int pixels =
      chosen.pixelSize() > 0
          ? chosen.pixelSize()
          : static_cast<int>(std::lround(chosen.pointSizeF() * ScreenPixelsPerInch / 72.0));
  // Negative means character height, which FontToQFont turns back into the same pixel size.
  if (pixels > 0) result.SetHeight(-pixels);
  TFontStyles style;
  if (chosen.bold()) style.Include(fsBold);
  if (chosen.italic()) style.Include(fsItalic);
  if (chosen.underline()) style.Include(fsUnderline);
  if (chosen.strikeOut()) style.Include(fsStrikeOut);
  result.SetStyle(style);
  FFont->Assign(result);
  return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
  QColorDialog dialog(ColorToQColor(FColor));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setObjectName(QStringLiteral("vclColorDialog"));
  StartModal(&dialog, testing::TModalKind::ColorDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Accepting replaces a system colour with its plain RGB value, which no longer follows the
  // palette.
  FColor = QColorToColor(dialog.selectedColor());
  return true;
}

}  // namespace vcl
