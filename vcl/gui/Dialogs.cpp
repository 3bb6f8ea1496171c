// The font and colour dialogs: what the user's choice makes of the font; the window system
// shows the dialogs.
#include <vcl/gui/Dialogs.h>
#include <vcl/gui/WindowSystem.h>

namespace vcl {

TFontDialog::TFontDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  TFontPick shown, chosen;
  if (!WindowSystem().RunFontDialog(*FFont, FOptions, FMinFontSize, FMaxFontSize, shown, chosen))
    return false;
  TFont result;
  result.Assign(*FFont);
  // The face shown for the stored name, kept by the user, keeps the stored name.
  if (!SameText(chosen.Face, shown.Face)) result.SetName(chosen.Face);
  if (chosen.Height != 0) result.SetHeight(chosen.Height < 0 ? chosen.Height : -chosen.Height);
  result.SetStyle(chosen.Style);
  // A colour the dialog shows as the one the font had is the font's colour, system or not.
  if (FOptions.Contains(fdEffects) && chosen.Color != shown.Color) result.SetColor(chosen.Color);
  FFont->Assign(result);
  return true;
}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() { return WindowSystem().RunColorDialog(FColor, FOptions, FColor); }

}  // namespace vcl
