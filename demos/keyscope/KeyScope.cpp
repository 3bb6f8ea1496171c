// KeyScope, the registry viewer: starts the application with its one main window.
#include <vcl/gui/Forms.h>

#include "KeyScopeM.h"

int main(int argc, char** argv) {
  vcl::TApplication application(argc, argv);
  vcl::Application->Initialize();
  vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
  vcl::Application->Run();
  return 0;
}
