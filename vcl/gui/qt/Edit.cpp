// TEdit: a one-line edit. Its OnChange fires for every change of the text, from the user or
// from code, as the Windows edit control's change notification does.
#include "QtImpl.h"

#include <QLineEdit>

namespace vcl {

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, MakeImpl(new QLineEdit, QPalette::Base)) {  // owned by the control
  QLineEdit* edit = EditWidget(this);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    if (FOnChange) Dispatch(this, [&] { FOnChange(this); });
  });
  SetDefaultColor(clWindow);
  ApplyColor();
  SetTabStop(true);
}

QLineEdit* EditWidget(const TEdit* Control) { return static_cast<QLineEdit*>(WidgetOf(Control)); }

std::string TEdit::Text() const {
  QLineEdit* edit = EditWidget(this);
  return edit ? FromQString(edit->text(), edit->property(RawTextProperty)) : std::string();
}

void TEdit::SetText(const std::string& Value) {
  QLineEdit* edit = EditWidget(this);
  if (!edit) return;
  edit->setProperty(RawTextProperty, RawTextOf(Value));
  edit->setText(ToQString(Value));
}

bool TEdit::ReadOnly() const { return EditWidget(this) && EditWidget(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool Value) {
  if (EditWidget(this)) EditWidget(this)->setReadOnly(Value);
}

}  // namespace vcl
