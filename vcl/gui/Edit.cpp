// TEdit: a one-line edit. Its OnChange fires for every change of the text, from the user or
// from code, as the Windows edit control's change notification does.
#include <vcl/StdCtrls.h>

#include <QLineEdit>

namespace vcl {

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, new QLineEdit) {  // owned by the control
  QLineEdit* edit = EditWidget();
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
  });
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

QLineEdit* TEdit::EditWidget() const { return static_cast<QLineEdit*>(Widget()); }

std::string TEdit::Text() const {
  QLineEdit* edit = EditWidget();
  return edit ? FromQString(edit->text(), edit->property(RawTextProperty)) : std::string();
}

void TEdit::SetText(const std::string& Value) {
  QLineEdit* edit = EditWidget();
  if (!edit) return;
  edit->setProperty(RawTextProperty, RawTextOf(Value));
  edit->setText(ToQString(Value));
}

bool TEdit::ReadOnly() const { return EditWidget() && EditWidget()->isReadOnly(); }
void TEdit::SetReadOnly(bool Value) {
  if (EditWidget()) EditWidget()->setReadOnly(Value);
}

int32_t TEdit::MaxLength() const {
  // 0 is no limit, as in the class library.
  const int max = EditWidget() ? EditWidget()->maxLength() : 0;
  return max >= 32767 ? 0 : max;
}
void TEdit::SetMaxLength(int32_t Value) {
  if (EditWidget()) EditWidget()->setMaxLength(Value <= 0 ? 32767 : Value);
}

}  // namespace vcl
