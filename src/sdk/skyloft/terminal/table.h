#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace sdk::skyloft::terminal {

// A column table: rows are collected with Add and written with Print.
class Table {
 public:
  virtual ~Table() = default;
  // Adds one logical row. A cell holding line breaks spreads the row over
  // as many lines as its tallest cell; no cells add nothing.
  virtual void Add(const std::vector<std::string>& cells) = 0;
  // Writes the header line (the first time only) and the rows added since
  // the last Print, aligned to the widest cell seen so far in each column.
  virtual void Print() = 0;
};

// The standard table: every cell but the last is filled with spaces to its
// column's width; every cell, the last one included, is followed by three
// spaces. Widths are display widths without colour sequences. Headers are in
// the header colour, the first cell of every row in the content header colour.
class PrintableTable : public Table {
 public:
  PrintableTable(std::ostream& writer, std::vector<std::string> headers);

  void Add(const std::vector<std::string>& cells) override;
  void Print() override;

 private:
  std::string cellValue(size_t column, const std::string& cell) const;

  std::ostream& writer_;
  std::vector<std::string> headers_;
  bool headerPrinted_ = false;
  std::vector<int> maxSizes_;
  std::vector<std::vector<std::string>> rows_;
};

std::unique_ptr<Table> NewTable(std::ostream& writer, std::vector<std::string> headers);

}  // namespace sdk::skyloft::terminal
