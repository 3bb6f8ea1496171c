// TEdit: a one-line edit over the window system's edit control. Its OnChange fires for every
// change of the text, from the user or from code, as the Windows edit control's change
// notification does.
#include <vcl/gui/StdCtrls.h>
#include <vcl/gui/WindowSystem.h>

namespace vcl {

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, WindowSystem().NewEdit([this] {
        if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
      })),
      FEditPeer(WindowSystem().EditOf(*Impl())) {
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

TEdit::~TEdit() = default;

std::string TEdit::Text() const { return FEditPeer->Text(); }

void TEdit::SetText(const std::string& Value) { FEditPeer->SetText(Value); }

bool TEdit::ReadOnly() const { return FEditPeer->ReadOnly(); }

void TEdit::SetReadOnly(bool Value) { FEditPeer->SetReadOnly(Value); }

}  // namespace vcl
