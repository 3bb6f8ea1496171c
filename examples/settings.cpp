// A program's settings kept with vellum::TVellum: a text, a window placement, a font and colour
// pair and a string list, read as the program starts and written as it ends.
//
// The "window" and the "editor" here are plain objects of the program's own: TVellum asks only
// for the small interfaces vcl::IWindowPlacement and vcl::IFontAndColor, which every form and
// control of a GUI implements, and which any other object can implement as these do.
//
// Run it twice: the first run finds nothing stored and shows the defaults, the second shows
// what the first one stored. On Linux the values go to the store that VELLUM_REGISTRY names
// (~/.config/vellum/registry.db without it), on Windows to the registry, under
// HKEY_CURRENT_USER\Software\Example\Settings.
#include <cstdio>
#include <exception>
#include <string>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/Placement.h>
#include <vcl/Registry.h>
#include <vellum/Tvellum.h>

namespace {

// A window that keeps its placement as a record of its own.
class Window : public vcl::IWindowPlacement {
 public:
  Window() {
    FPlacement.showCmd = vcl::SW_SHOWNORMAL;
    FPlacement.rcNormalPosition = {100, 80, 740, 560};  // 640 x 480 at 100, 80
  }
  bool GetWindowPlacement(vcl::TWindowPlacement& Placement) override {
    Placement = FPlacement;
    return true;
  }
  // As the interface asks, a normal frame without room in it is refused: a window placed by it
  // could be neither seen nor closed.
  bool SetWindowPlacement(const vcl::TWindowPlacement& Placement) override {
    const vcl::TRect& r = Placement.rcNormalPosition;
    if (r.right <= r.left || r.bottom <= r.top) return false;
    FPlacement = Placement;
    return true;
  }
  // The user moves the window and makes it larger.
  void MoveTo(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    FPlacement.rcNormalPosition = {Left, Top, Left + Width, Top + Height};
  }
  std::string Describe() const {
    const vcl::TRect& r = FPlacement.rcNormalPosition;
    return std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top) + " at " +
           std::to_string(r.left) + ", " + std::to_string(r.top);
  }

 private:
  vcl::TWindowPlacement FPlacement;
};

// An editor pane: its font and its background colour.
class Editor : public vcl::IFontAndColor {
 public:
  vcl::TFont& Font() override { return FFont; }
  vcl::TColor Color() const override { return FColor; }
  void SetColor(vcl::TColor Value) override { FColor = Value; }
  std::string Describe() const {
    std::string colour;
    if (!vcl::ColorToIdent(FColor, colour)) colour = std::to_string(FColor);
    return FFont.Name() + ", " + std::to_string(FFont.Size()) + " pt" +
           (FFont.Style().Contains(vcl::fsBold) ? ", bold" : "") + ", on " + colour;
  }

 private:
  vcl::TFont FFont;  // the class library's default font
  vcl::TColor FColor = vcl::clWindow;
};

std::string Join(const vcl::TStrings& List) {
  std::string text;
  for (int i = 0; i < List.Count(); ++i) text += (i ? " | " : "") + List.Strings(i);
  return List.Count() ? text : "(none)";
}

void Show(const char* Title, vellum::TVellum& Settings, Window& Main, Editor& Pane) {
  vcl::TStringList recent;
  Settings.GetStrings("Recent", recent);
  std::printf("%s\n", Title);
  std::printf("  last file:   %s\n", Settings.GetString("LastFile", "(none)").c_str());
  std::printf("  window:      %s\n", Main.Describe().c_str());
  std::printf("  editor:      %s\n", Pane.Describe().c_str());
  std::printf("  recent:      %s\n", Join(recent).c_str());
}

}  // namespace

int main() {
  // A store that cannot be used (a damaged file, a folder that cannot be written) is told once
  // here; otherwise every read would quietly give its default.
  const std::string problem = vcl::RegistryProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "settings: %s\n", problem.c_str());
    return 1;
  }
  try {
    vellum::TVellum settings(nullptr);  // no owner: freed at the end of main
    settings.SetRootKey(vellum::RKEY_CURRENT_USER);
    settings.SetSubKey("Software\\Example\\Settings");

    // As the program starts: every setting read back, each with its default.
    Window main;
    Editor pane;
    settings.GetFormPlace("Window\\Placement", main);
    settings.GetFontAndColor("Editor\\Font", pane);
    Show("Read as the program starts:", settings, main, pane);

    // The user works: opens a file, moves the window, picks a font and a colour.
    main.MoveTo(200, 150, 800, 600);
    pane.Font().SetName("Courier New");
    pane.Font().SetSize(11);
    pane.Font().SetStyle({vcl::fsBold});
    pane.SetColor(vcl::clYellow);
    vcl::TStringList recent;
    settings.GetStrings("Recent", recent);
    const std::string opened = "/home/me/notes, April.txt";  // a comma and a blank: kept whole
    if (recent.IndexOf(opened) < 0) recent.Insert(0, opened);
    if (recent.IndexOf("/home/me/todo.txt") < 0) recent.Add("/home/me/todo.txt");

    // As the program ends: every setting stored.
    settings.SetString("LastFile", opened);
    settings.SetFormPlace("Window\\Placement", main);
    settings.SetFontAndColor("Editor\\Font", pane);
    settings.SetStrings("Recent", recent);
    std::printf("Stored under HKEY_CURRENT_USER\\%s.\n", settings.SubKey().c_str());
  } catch (const std::exception& e) {
    // A value of the wrong type, or a store that failed under the program.
    std::fprintf(stderr, "settings: %s\n", e.what());
    return 1;
  }
  return 0;
}
