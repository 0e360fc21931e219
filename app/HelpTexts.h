// The launcher's licence text and the verbs its help lists; the help texts themselves are built
// by TApp::BuildHelpTexts.
#pragma once

#include <span>
#include <string_view>

// As --license prints it, below the licence's name.
extern const std::u16string_view kLicenseText;

// One verb of the help's OPERATIONS section and its text there.
struct TOperationHelp {
  std::u16string_view Verb;
  std::u16string_view Description;
};

// The verbs in the help's order.
std::span<const TOperationHelp> HelpOperations();
