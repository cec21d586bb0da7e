#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::common::rest {

// The canonical form of a header name: the first letter and every letter
// after a hyphen in capitals, all other letters in small letters
// ("content-type" gives "Content-Type"). A name holding a character that
// cannot appear in a header name (a space, a colon, a control character...)
// is returned unchanged.
std::string CanonicalHeaderKey(std::string_view name);

// A header collection: name to the list of its values, names kept in
// canonical form and iterated in ascending name order. Every operation that
// takes a name canonicalises it first.
class Header {
 public:
  using Map = std::map<std::string, std::vector<std::string>>;

  // Appends a value to the name's list.
  void Add(std::string_view name, std::string value);
  // Replaces all values of the name by one value.
  void Set(std::string_view name, std::string value);
  // The first value, or "" when the name has none.
  std::string Get(std::string_view name) const;
  // All values of the name (empty when it has none).
  const std::vector<std::string>& Values(std::string_view name) const;
  // Whether the name has at least one value.
  bool Has(std::string_view name) const;
  void Del(std::string_view name);

  bool empty() const { return values_.empty(); }
  Map::const_iterator begin() const { return values_.begin(); }
  Map::const_iterator end() const { return values_.end(); }
  const Map& All() const { return values_; }

  bool operator==(const Header&) const = default;

 private:
  Map values_;
};

}  // namespace sdk::common::rest
