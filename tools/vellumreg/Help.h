// The texts of --help: the tool's overview and one text per verb, each with an example.
#pragma once

#include <string>

namespace vellumreg {

const std::string& OverviewHelp();
// The verb's text, or an empty string for an unknown verb.
const std::string& VerbHelp(const std::string& verb);

}  // namespace vellumreg
