// The launcher's licence text; the help texts themselves are built by TApp::BuildHelpTexts.
#pragma once

#include <span>
#include <string_view>

// As --license prints it, below the licence's name.
extern const std::u16string_view kLicenseText;
