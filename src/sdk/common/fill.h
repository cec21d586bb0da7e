#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sdk::common {

// Named arguments of a message: name to its text form (integers in decimal).
using TemplateArgs = std::map<std::string, std::string, std::less<>>;

// Fills a message template: every {{.Name}} (spaces inside the braces
// allowed) is replaced by the argument Name, or by "<no value>" when the
// argument is missing. A text without "{{" is returned unchanged; a "{{"
// that does not open a {{.Name}} placeholder is copied as it is.
std::string Fill(std::string_view tmpl, const TemplateArgs& args);

}  // namespace sdk::common
