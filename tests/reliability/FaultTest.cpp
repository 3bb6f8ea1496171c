// Faults of the store's file, through the store's seam, as the component, the accessor and
// vellumreg meet them: each gives the accessor's own error or the contract's "missing"
// behaviour, and vellumreg one line on its error stream naming what failed and why; nothing
// crashes, the stored values stay as they were, and the database file is never rewritten.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>
#include <vcl/Registry.h>
#include <vellum/Tvellum.h>

#include "StoreProbe.h"
#include "StoreSeam.h"
#include "support/Platform.h"
#include "support/TempStore.h"
#include "../../tools/vellumreg/Vellumreg.h"

namespace {

using vcl::regapi::seam::Fault;
using vcl::regapi::seam::ScopedFault;
namespace regapi = vcl::regapi;

// What a call does under the fault.
enum class Outcome {
  Works,    // a read gives the stored value
  Missing,  // the key counts as missing: a read gives the default, a write does nothing
  Raises,   // the accessor raises ERegistryException
};

struct FaultCase {
  const char* name;
  Fault fault;
  bool warm;  // the connection is open (the program was running) when the fault comes
  Outcome read;
  Outcome write;
  regapi::LONG code;  // what vellumreg's write reports
};

const FaultCase Cases[] = {
    {"busy past the timeout", Fault::Busy, true, Outcome::Works, Outcome::Raises,
     regapi::ERROR_BUSY},
    // Acts when the file is opened: the store reconnects.
    {"read-only file", Fault::ReadOnly, false, Outcome::Missing, Outcome::Missing,
     regapi::ERROR_ACCESS_DENIED},
    {"disk full", Fault::DiskFull, true, Outcome::Works, Outcome::Raises, regapi::ERROR_DISK_FULL},
    // Reads still come from the open connection's page cache.
    {"I/O error while running", Fault::IoError, true, Outcome::Works, Outcome::Raises,
     regapi::ERROR_REGISTRY_IO_FAILED},
    // The file cannot be opened at all: every key counts as missing.
    {"I/O error at the start", Fault::IoError, false, Outcome::Missing, Outcome::Missing,
     regapi::ERROR_REGISTRY_IO_FAILED},
    // Acts when the file is opened: the store reconnects.
    {"damaged page", Fault::Damaged, false, Outcome::Missing, Outcome::Missing,
     regapi::ERROR_BADDB},
};

// The part of RegErrorText that does not depend on the last failure's detail.
std::string KnownPart(regapi::LONG code) {
  const std::string text = regapi::RegErrorText(code);
  return text.substr(0, text.find(':'));
}

class FaultTest : public vellum_test::StoreTest {
 protected:
  void SetUp() override {
    vellum::TVellum component(nullptr);
    component.SetSubKey("Fault");
    component.SetString("App\\Name", "before");
    component.SetInteger("App\\Count", 7);
    // Close the connection: the WAL goes into the file, which must not change from here on.
    regapi::RegReconnect();
    FBefore = reliability::FileBytes(Store.File().string());
    ASSERT_FALSE(FBefore.empty());
  }

  // After the fault is gone the values are as they were and the file is the same file.
  void ExpectUnharmed() {
    regapi::RegReconnect();
    EXPECT_EQ(reliability::FileBytes(Store.File().string()), FBefore)
        << "the database file was rewritten";
    vellum::TVellum component(nullptr);
    component.SetSubKey("Fault");
    EXPECT_EQ(component.GetString("App\\Name", "default"), "before");
    EXPECT_EQ(component.GetInteger("App\\Count", 0), 7);
    EXPECT_EQ(reliability::IntegrityCheck(Store.File().string()), "ok");
  }

  // The program has been running (its connection is open and has read the store), or starts
  // now.
  void Start(const FaultCase& c) {
    regapi::RegReconnect();
    if (!c.warm) return;
    vellum::TVellum component(nullptr);
    component.SetSubKey("Fault");
    ASSERT_EQ(component.GetString("App\\Name", "default"), "before");
  }

  std::string FBefore;
};

TEST_F(FaultTest, ComponentCallsGiveTheAccessorsErrorOrMissing) {
  VELLUM_SKIP_ON_WIN32("faults of the embedded store's file");
  for (const FaultCase& c : Cases) {
    SCOPED_TRACE(c.name);
    Start(c);
    {
      ScopedFault fault(c.fault, 100);
      vellum::TVellum component(nullptr);
      component.SetSubKey("Fault");
      switch (c.read) {
        case Outcome::Works:
          EXPECT_EQ(component.GetString("App\\Name", "default"), "before");
          break;
        case Outcome::Missing:
          EXPECT_EQ(component.GetString("App\\Name", "default"), "default");
          break;
        case Outcome::Raises:
          try {
            const std::string got = component.GetString("App\\Name", "default");
            ADD_FAILURE() << "read gave '" << got << "' instead of raising";
          } catch (const vcl::ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Failed to get data for 'Name'");
          }
          break;
      }
      switch (c.write) {
        case Outcome::Works: break;
        case Outcome::Missing: EXPECT_NO_THROW(component.SetString("App\\Name", "during")); break;
        case Outcome::Raises:
          try {
            component.SetString("App\\Name", "during");
            ADD_FAILURE() << "the write did not raise";
          } catch (const vcl::ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Failed to set data for 'Name'");
          }
          break;
      }
      // A new key cannot be made either; the component then has nowhere to write.
      EXPECT_NO_THROW(component.SetString("Other\\Name", "during"));
    }
    ExpectUnharmed();
  }
}

TEST_F(FaultTest, VellumregSaysWhatFailedOnOneLine) {
  VELLUM_SKIP_ON_WIN32("faults of the embedded store's file");
  vellum_test::TempDir dir;
  const std::string file = (dir.Path() / "in.reg").string();
  std::ofstream(file, std::ios::binary)
      << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Fault\\App]\r\n\"Name\"=\"imported\"\r\n";
  for (const FaultCase& c : Cases) {
    SCOPED_TRACE(c.name);
    Start(c);
    {
      ScopedFault fault(c.fault, 100);
      for (const vellumreg::Args& args :
           {vellumreg::Args{"add", "HKCU\\Fault\\App", "-v", "Name", "-d", "during", "-f"},
            vellumreg::Args{"import", file}}) {
        SCOPED_TRACE(args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(vellumreg::Run(args, out, err), 1);
        const std::string line = err.str();
        EXPECT_EQ(line.rfind("vellumreg: ", 0), 0u) << line;
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "not one line: " << line;
        EXPECT_NE(line.find(KnownPart(c.code)), std::string::npos) << line;
        std::printf("%s, %s: %s", c.name, args[0].c_str(), line.c_str());  // what the user sees
        if (args[0] == "import") {
          EXPECT_NE(line.find("(nothing imported)"), std::string::npos) << line;
        }
      }
    }
    ExpectUnharmed();
  }
}

}  // namespace
