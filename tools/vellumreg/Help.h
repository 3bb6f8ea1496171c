// The texts of --help: the tool's overview and one text per verb, each with an example; and
// the text of --version.
#pragma once

#include <string>

namespace vellumreg {

// The overview ends with where the registry is, as it is now.
std::string OverviewHelp();
// "vellumreg 1.2.3\n"
const std::string& Version();
// The verb's text, or an empty string for an unknown verb.
const std::string& VerbHelp(const std::string& verb);

}  // namespace vellumreg
