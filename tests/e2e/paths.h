#pragma once

// Where the end-to-end tests find the built programs and their test data.

#include <string>

inline const std::string kBuild = OFFERKEEP_BINARY_DIR;
inline const std::string kTestData = std::string(OFFERKEEP_SOURCE_DIR) + "/tests/e2e/testdata";
