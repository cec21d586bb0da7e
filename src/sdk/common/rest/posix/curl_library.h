#pragma once

#include "sdk/common/error.h"

#include <string>

namespace sdk::common::rest {

// Loads the shared library `soname` and looks up the libcurl functions the
// transport uses, without keeping it for the transport: the check behind
// the error a missing libcurl gives. The error names the package to install.
Error ProbeCurlLibrary(const std::string& soname);

// Whether the process has loaded libcurl (through a transport's first request).
bool CurlLibraryLoaded();

}  // namespace sdk::common::rest
