// The common dialogs: font and colour. Each Execute() shows its dialog modally and returns
// whether the user confirmed; tests answer it through vcl::testing::QueueModalAnswer
// (vcl/gui/Testing.h), whose answer may choose a font or colour in the dialog and confirm or
// cancel it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <vcl/gui/Controls.h>

namespace vcl {

enum TFontDialogOption : uint8_t {
  fdAnsiOnly,
  fdTrueTypeOnly,
  fdEffects,
  fdFixedPitchOnly,
  fdForceFontExist,
  fdNoFaceSel,
  fdNoOEMFonts,
  fdNoSimulations,
  fdNoSizeSel,
  fdNoStyleSel,
  fdNoVectorFonts,
  fdShowHelp,
  fdWysiwyg,
  fdLimitSize,
  fdScalableOnly,
  fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TComponent {
 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  // The font shown when the dialog opens and, after a confirmed Execute, the chosen one. A
  // family that the dialog shows for a form's font name (the installed stand-in the window
  // system draws it with) and the user keeps leaves the stored name as it was.
  TFont& Font() { return *FFont; }
  void SetFont(const TFont& Value) { FFont->Assign(Value); }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
  // Size limits in points; 0 is no limit.
  int32_t MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(int32_t Value) { FMinFontSize = Value; }
  int32_t MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(int32_t Value) { FMaxFontSize = Value; }
  bool Execute();

 protected:
  const char* ClassName() const override { return "TFontDialog"; }

 private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions{fdEffects};
  int32_t FMinFontSize = 0;
  int32_t FMaxFontSize = 0;
};

enum TColorDialogOption : uint8_t {
  cdFullOpen,
  cdPreventFullOpen,
  cdShowHelp,
  cdSolidColor,
  cdAnyColor
};
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TComponent {
 public:
  explicit TColorDialog(TComponent* AOwner);
  // The colour shown when the dialog opens and, after a confirmed Execute, the chosen one (a
  // plain colour). A system colour opens as the colour it paints.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }
  bool Execute();

 protected:
  const char* ClassName() const override { return "TColorDialog"; }

 private:
  TColor FColor = clBlack;
  TColorDialogOptions FOptions;
};

}  // namespace vcl
