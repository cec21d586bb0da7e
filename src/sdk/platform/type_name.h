#pragma once

#include <string>
#include <typeinfo>

namespace sdk::platform {

// The type's name as written in C++ ("std::vector<int>", "int*"), from the
// compiler's encoded name; the encoded name itself when it cannot be read.
// The inline namespace of LLVM's library is left out ("std::vector", not
// "std::__1::vector"), so that the name is the same with either library.
std::string TypeName(const std::type_info& type);

}  // namespace sdk::platform
