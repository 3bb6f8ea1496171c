// "Display Registry" in the KeyScope window over a section of 100,000 values: the time from the
// start of the walk to the end of the tree's update, and the process's peak memory after it.
// Targets: under 2 s a walk, under 200 MB peak.
//
// The two sections of ../KeyScopeBench.h, built for Windows: they go into the registry itself
// under a key of the run's own in HKEY_CURRENT_USER, deleted at the end. Without Google
// Benchmark for the target, the presses run from a plain main() and print the same figures.
//
// Then the memo rows of ../KeyScopeBench.h, each in a process of its own (targets for 64 MiB:
// usable within 5 s, under 1.5 GiB peak). `--memo` runs these rows alone, `--memo=ROW` one row
// in this process.
#include <process.h>

#include <cstdio>
#include <string>

#include <vcl/gui/Forms.h>
#include <vcl/RegApi.h>

#include "../KeyScopeBench.h"
#include "KeyScopeM.h"

namespace {

// Each memo row in a child process of this program, one after the other.
int RunMemoRows(const char* Program) {
  int status = 0;
  std::fflush(stdout);  // what this process printed comes before the rows
  for (const keyscope_bench::TMemoRow& row : keyscope_bench::MemoRows) {
    const std::string option = std::string("--memo=") + row.Name;
    const char* args[] = {Program, option.c_str(), nullptr};
    if (_spawnv(_P_WAIT, Program, args) != 0) {
      std::printf("memo/%s: FAILED\n", row.Name);
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vcl::regapi;
  const std::string memoOption = argc > 1 ? argv[1] : "";
  if (memoOption == "--memo") return RunMemoRows(argv[0]);
  if (memoOption.rfind("--memo=", 0) == 0) {
    const keyscope_bench::TMemoRow* row = keyscope_bench::FindMemoRow(memoOption.substr(7));
    if (!row) std::fprintf(stderr, "no memo row %s\n", memoOption.c_str());
    // A key of this run's own in the registry itself, as for the sections.
    const std::string prefix = "Software\\VellumBench\\" + std::to_string(_getpid()) + "\\";
    const bool done = row && keyscope_bench::RunMemoRow(argc, argv, prefix, *row);
    RegDeleteTree(RootHandle(Root::CurrentUser), prefix.substr(0, prefix.size() - 1));
    return done ? 0 : 1;
  }
  // The registry itself: a key of this run's own, removed at the end.
  const std::string section = "Software\\VellumBench\\" + std::to_string(_getpid()) + "\\";
  std::printf("seeding HKEY_CURRENT_USER\\%s\n", section.c_str());
  keyscope_bench::Seed(section);
  std::printf("seeded 2 x %d values; peak before the window: %.1f MB\n", keyscope_bench::Values,
              keyscope_bench::PeakMegabytes());

  int status = 0;
  {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm<TfrmKeyScopeMain>(frmKeyScopeMain);
    frmKeyScopeMain->Show();
    vcl::Application->ProcessMessages();
    for (const char* name : {"Wide", "Deep"}) {
      const keyscope_bench::TWalks walks =
          keyscope_bench::DisplayRegistry(*frmKeyScopeMain, section + "Bench\\" + name, 3);
      keyscope_bench::PrintWalks(std::string("DisplayRegistry/") + name, walks);
      if (!walks.Complete) status = 1;
    }
    std::printf("peak working set: %.1f MB\n", keyscope_bench::PeakMegabytes());
  }
  RegDeleteTree(RootHandle(Root::CurrentUser), section.substr(0, section.size() - 1));
  if (RunMemoRows(argv[0]) != 0) status = 1;
  return status;
}
