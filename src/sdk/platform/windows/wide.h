#pragma once

// UTF-8 and the UTF-16 of the Windows wide-character API. Everything in the
// program is UTF-8; text is widened only at a system call and narrowed as
// soon as it comes back.
#include <string>
#include <string_view>

namespace sdk::platform::windows {

// Invalid UTF-8 becomes U+FFFD, as the system converts it.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace sdk::platform::windows
