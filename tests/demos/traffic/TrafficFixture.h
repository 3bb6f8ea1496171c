// Drives the real Traffic form through the class library and its test-support interface, each
// test on a store of its own.
//
// Nothing runs the message loop between the steps of a test, so the timer never ticks on its
// own: a test steps the sequence with Timer1->Tick(), which runs the tick handler exactly as a
// real tick does.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TrafficM.h>
#include <vcl/gui/Forms.h>
#include <vcl/gui/Testing.h>
#include <vcl/Graphics.h>
#include <vellum/Tvellum.h>

#include "support/TempStore.h"

namespace traffic_test {

using Lines = std::vector<std::string>;
using LampColours = std::array<vcl::TColor, 6>;

inline const char* const SubKey = "SOFTWARE\\PELTON\\TVELLUM\\TRAFFIC";

class TrafficTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new application and form, without showing it (the design-time state).
  TfrmTrafficMain& Create();
  // Create() and show the form: FormShow restores the settings.
  TfrmTrafficMain& Start();
  // Asks the form to close (FormCloseQuery saves) and frees it with its application. Returns
  // whether the form closed.
  bool Finish();
  // Finish() and Start() again, as quitting and starting the program does.
  TfrmTrafficMain& Restart();

  // The Traffic settings in the store, through a component of the test's own.
  vellum::TVellum& Settings();
  void StoreList(const Lines& List);

  // The form's state.
  Lines ListLines() const;
  LampColours Lamps() const;
  void SetLamps(vcl::TColor Colour);
  // Chooses line Index as the user does; the list box applies it through its click event.
  void ClickLine(int Index);

  // Messages of the exceptions the application reported (instead of showing a box).
  std::vector<std::string> Errors;
  std::unique_ptr<vcl::TApplication> App;
  TfrmTrafficMain* Form = nullptr;

 private:
  std::unique_ptr<vellum::TVellum> FSettings;
};

// Prints a TColor by its identifier in failure messages.
std::string ColourName(vcl::TColor Colour);
std::string Describe(const LampColours& Lamps);

}  // namespace traffic_test
