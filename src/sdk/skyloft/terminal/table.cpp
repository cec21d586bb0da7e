/*
 * Collects table rows and writes them as aligned text columns. Add only splits and stores cells;
 * Print measures the stored rows and the headers before it writes a line, because padding depends
 * on the widest cell. Column widths outlive a Print while the rows do not, so a later batch is
 * never narrower than an earlier one.
 */
#include "sdk/skyloft/terminal/table.h"

#include "sdk/skyloft/terminal/color.h"

#include <algorithm>
#include <ostream>

namespace sdk::skyloft::terminal {
namespace {

// Returns at least one element: "" gives one empty line, and "a\n" gives "a" and "".
std::vector<std::string> SplitLines(const std::string& cell) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl = cell.find('\n'); nl != std::string::npos; nl = cell.find('\n', start)) {
    lines.push_back(cell.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(cell.substr(start));
  return lines;
}

int DisplayWidth(const std::string& cell) { return calculateStringWidth(Decolorize(cell)); }

}  // namespace

// maxSizes_ takes its length from headers_, since the parameter has been moved from by then; this
// needs headers_ declared before maxSizes_.
PrintableTable::PrintableTable(std::ostream& writer, std::vector<std::string> headers)
    : writer_(writer), headers_(std::move(headers)), maxSizes_(headers_.size(), 0) {}

void PrintableTable::Add(const std::vector<std::string>& cells) {
  std::vector<std::vector<std::string>> split;
  size_t height = 0;
  for (const std::string& cell : cells) {
    split.push_back(SplitLines(cell));
    height = std::max(height, split.back().size());
  }
  for (size_t k = 0; k < height; ++k) {
    std::vector<std::string> row;
    row.reserve(split.size());
    // Shorter cells yield empty strings, which keeps later cells in their own column.
    for (const auto& lines : split) row.push_back(k < lines.size() ? lines[k] : std::string());
    rows_.push_back(std::move(row));
  }
}

std::string PrintableTable::cellValue(size_t column, const std::string& cell) const {
  std::string value = cell;
  if (column + 1 < headers_.size()) {
    // With a column width of 8, "abc" gets 5 spaces here and then the 3 separating ones.
    int fill = maxSizes_[column] - DisplayWidth(cell);
    if (fill > 0) value.append(static_cast<size_t>(fill), ' ');
  }
  return value + "   ";
}

void PrintableTable::Print() {
  auto measure = [this](const std::vector<std::string>& row) {
    // Cells past the last header (no caller makes them) take no width.
    for (size_t i = 0; i < row.size() && i < maxSizes_.size(); ++i) {
      maxSizes_[i] = std::max(maxSizes_[i], DisplayWidth(row[i]));
    }
  };
  for (const auto& row : rows_) measure(row);
  measure(headers_);

  if (!headerPrinted_) {
    std::string line;
    for (size_t i = 0; i < headers_.size(); ++i) line += cellValue(i, HeaderColor(headers_[i]));
    writer_ << line << '\n';
    headerPrinted_ = true;
  }
  for (const auto& row : rows_) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += cellValue(i, i == 0 ? TableContentHeaderColor(row[i]) : row[i]);
    }
    writer_ << line << '\n';
  }
  // Dropping the rows keeps the next Print from repeating them; maxSizes_ stays.
  rows_.clear();
  writer_.flush();
}

std::unique_ptr<Table> NewTable(std::ostream& writer, std::vector<std::string> headers) {
  return std::make_unique<PrintableTable>(writer, std::move(headers));
}

}  // namespace sdk::skyloft::terminal
