// Traffic, the traffic-light demo: starts the application with its one form.
#include <vcl/gui/Forms.h>

#include "TrafficM.h"

int main(int argc, char** argv) {
  vcl::TApplication application(argc, argv);
  vcl::Application->Initialize();
  vcl::Application->CreateForm(frmTrafficMain);
  vcl::Application->Run();
  return 0;
}
