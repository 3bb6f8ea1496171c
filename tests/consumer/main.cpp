// Stores and reads back one setting through the component, as a program linking it would.
#include <cstdio>

#include <vellum/Tvellum.h>

int main() {
  vellum::TVellum settings(nullptr);
  settings.SetSubKey("SOFTWARE\\Consumer");
  settings.SetString("Greeting", "hello");
  settings.SetInteger("Window\\Width", 640);
  const bool ok = settings.GetString("Greeting", "") == "hello" &&
                  settings.GetInteger("Window\\Width", 0) == 640;
  std::puts(ok ? "consumer: settings round trip ok" : "consumer: settings round trip FAILED");
  return ok ? 0 : 1;
}
