// The font and colour dialogs over Qt's own, shown modally (answerable by tests through
// vcl::testing::QueueModalAnswer). Qt's font dialog has no colour choice: the font dialog gets
// a colour box of the sixteen colours among its effects, as the Win32 font dialog shows them.
#include "QtImpl.h"

#include <array>
#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>

namespace vcl {
namespace {

struct TNamedColor {
  TColor Color;
  const char* Name;
};

// The colours of the font dialog's colour box, in the order and with the names the Win32
// dialog gives them.
constexpr std::array<TNamedColor, 16> FontColors = {{{clBlack, "Black"},
                                                     {clMaroon, "Maroon"},
                                                     {clGreen, "Green"},
                                                     {clOlive, "Olive"},
                                                     {clNavy, "Navy"},
                                                     {clPurple, "Purple"},
                                                     {clTeal, "Teal"},
                                                     {clGray, "Gray"},
                                                     {clSilver, "Silver"},
                                                     {clRed, "Red"},
                                                     {clLime, "Lime"},
                                                     {clYellow, "Yellow"},
                                                     {clBlue, "Blue"},
                                                     {clFuchsia, "Fuchsia"},
                                                     {clAqua, "Aqua"},
                                                     {clWhite, "White"}}};

const QString ColorBoxName = QStringLiteral("vclFontColor");

// A small framed patch of the colour, shown before its name.
QIcon Swatch(const QColor& Color) {
  QPixmap patch(24, 12);
  patch.fill(Color);
  QPainter painter(&patch);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, patch.width() - 1, patch.height() - 1);
  return QIcon(patch);
}

// The dialog's "Effects" box: the group that holds the strikeout and underline boxes.
QGroupBox* EffectsGroup(QFontDialog& Dialog) {
  for (QGroupBox* group : Dialog.findChildren<QGroupBox*>()) {
    if (group->findChild<QCheckBox*>()) return group;
  }
  return nullptr;
}

// Adds the colour box below the other effects, set to Initial (a plain colour). A colour that
// is none of the sixteen is shown as "Custom", so that the font keeps it unless the user picks
// another.
void AddColorBox(QFontDialog& Dialog, TColor Initial) {
  QWidget* holder = EffectsGroup(Dialog);
  if (!holder) holder = &Dialog;
  auto* label = new QLabel(QStringLiteral("&Color:"), holder);  // owned by the dialog
  auto* box = new QComboBox(holder);
  box->setObjectName(ColorBoxName);
  label->setBuddy(box);
  for (const TNamedColor& entry : FontColors) {
    box->addItem(Swatch(ColorToQColor(entry.Color)), QString::fromLatin1(entry.Name),
                 QVariant(static_cast<int>(entry.Color)));
  }
  int index = box->findData(QVariant(static_cast<int>(Initial)));
  if (index < 0) {
    box->addItem(Swatch(ColorToQColor(Initial)), QStringLiteral("Custom"),
                 QVariant(static_cast<int>(Initial)));
    index = box->count() - 1;
  }
  box->setCurrentIndex(index);
  if (QLayout* layout = holder->layout()) {
    layout->addWidget(label);
    layout->addWidget(box);
  }
  // The sample shows the text in the chosen colour, on the dialog's face as the Win32 dialog
  // draws it, so that white text shows too.
  auto* sample = Dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
  auto paintSample = [sample, box] {
    if (!sample) return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text,
                     ColorToQColor(static_cast<TColor>(box->currentData().toInt())));
    sample->setPalette(palette);
  };
  paintSample();
  QObject::connect(box, &QComboBox::currentIndexChanged, box, paintSample);
}

}  // namespace

QComboBox* FontColorBox(const QWidget* FontDialog) {
  return FontDialog ? FontDialog->findChild<QComboBox*>(ColorBoxName) : nullptr;
}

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

bool TControlPeers::RunFontDialog(const TFont& Font, TFontDialogOptions Options, int32_t, int32_t,
                                  TFontPick& Shown, TFontPick& Chosen) {
  QFontDialog dialog(FontToQFont(Font));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setObjectName(QStringLiteral("vclFontDialog"));
  const bool effects = Options.Contains(fdEffects);
  Shown.Face = FromQString(FontFamilyFor(Font.Name()));
  Shown.Color = ColorToRGB(Font.Color());
  if (effects) AddColorBox(dialog, Shown.Color);
  StartModal(&dialog, testing::TModalKind::FontDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  Chosen.Face = FromQString(chosen.family());
  const int pixels =
      chosen.pixelSize() > 0
          ? chosen.pixelSize()
          : static_cast<int>(std::lround(chosen.pointSizeF() * ScreenPixelsPerInch / 72.0));
  Chosen.Height = pixels > 0 ? -pixels : 0;
  if (chosen.bold()) Chosen.Style.Include(fsBold);
  if (chosen.italic()) Chosen.Style.Include(fsItalic);
  if (chosen.underline()) Chosen.Style.Include(fsUnderline);
  if (chosen.strikeOut()) Chosen.Style.Include(fsStrikeOut);
  if (effects) Chosen.Color = static_cast<TColor>(FontColorBox(&dialog)->currentData().toInt());
  return true;
}

bool TControlPeers::RunColorDialog(TColor Initial, TColorDialogOptions, TColor& Chosen) {
  QColorDialog dialog(ColorToQColor(Initial));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setObjectName(QStringLiteral("vclColorDialog"));
  StartModal(&dialog, testing::TModalKind::ColorDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  Chosen = QColorToColor(dialog.selectedColor());
  return true;
}

}  // namespace vcl
