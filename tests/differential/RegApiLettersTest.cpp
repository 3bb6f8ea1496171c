// Names beyond ASCII, as both implementations of the registry API compare them: the store and,
// in the Windows build, the Win32 registry. A program of its own, because under Windows it runs
// in the UTF-8 code page that the programs use (cmake/Utf8CodePage.cmake), where the parity
// tests keep the single-byte one in which every byte of a string survives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vcl/regapi/RegApi.h>

#include "RegApiTest.h"

namespace vellum_test {
namespace {

using namespace vcl::regapi;

class RegApiLetters : public RegApiTest {};

// Letters beyond ASCII fold as Windows folds them, one upper-case letter for one lower-case
// letter (so sharp s is no "SS"), in lookups of keys and values, and subkeys are listed in the
// order of their upper-case forms.
TEST_F(RegApiLetters, FoldAsOnWindows) {
  UniqueKey key;
  Create("Letters", key);
  const struct {
    const char* script;
    const char* created;
    const char* asked;
    bool same;
  } rows[] = {
      {"Latin-1", "\xC3\x84rger", "\xC3\xA4RGER", true},  // Ärger
      {"Latin-1",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       "GR\xC3\x9C\xC3\x9F"
       "E",
       true},                                                       // Grüße
      {"Latin-1, y with diaeresis", "\xC3\xBF", "\xC5\xB8", true},  // ÿ Ÿ
      {"Latin Extended-A",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       true},
      {"Greek", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91", true},
      {"Greek sigma", "\xCF\x83", "\xCE\xA3", true},                                // σ Σ
      {"Greek final sigma is a letter of its own", "\xCF\x82", "\xCE\xA3", false},  // ς Σ
      {"dotless i is a letter of its own", "\xC4\xB1", "I", false},                 // ı I
      {"Cyrillic", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", true},  // привет
      {"Cyrillic io", "\xD1\x91", "\xD0\x81", true},               // ё Ё
      {"sharp s is no SS",
       "Stra\xC3\x9F"
       "e",
       "STRASSE", false},
      {"a different letter", "\xC3\xA4", "\xC3\xA5", false},  // ä å
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.script) + ": " + row.created + " / " + row.asked);
    // Each row in a key of its own, so that no row's names meet another's.
    UniqueKey own, sub, again;
    ASSERT_EQ(RegCreateKey(key.get(), std::to_string(n++), Access::All, own.out()), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKey(own.get(), row.created, Access::All, sub.out()), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKey(own.get(), row.asked, Access::Read, again.out()),
              row.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    Set(own.get(), row.created, REG_SZ, Bytes("v"));
    std::vector<uint8_t> data;
    EXPECT_EQ(RegQueryValue(own.get(), row.asked, nullptr, &data),
              row.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  }

  UniqueKey order;
  Create("Order", order);
  // Created in no order; listed by upper case: Latin, then Latin-1, Greek and Cyrillic.
  const std::vector<std::string> created = {"\xD0\xB6", "b", "\xC3\xA9", "\xCE\xB2", "A",
                                            "\xC3\x84", "z", "\xCE\x91", "\xD0\x90"};
  for (const std::string& name : created) {
    UniqueKey sub;
    ASSERT_EQ(RegCreateKey(order.get(), name, Access::All, sub.out()), ERROR_SUCCESS) << name;
  }
  std::vector<std::string> listed;
  std::string name;
  for (uint32_t i = 0; RegEnumKey(order.get(), i, &name) == ERROR_SUCCESS; ++i)
    listed.push_back(name);
  EXPECT_EQ(listed, (std::vector<std::string>{"A", "b", "z", "\xC3\x84", "\xC3\xA9", "\xCE\x91",
                                              "\xCE\xB2", "\xD0\x90", "\xD0\xB6"}));
}

}  // namespace
}  // namespace vellum_test
