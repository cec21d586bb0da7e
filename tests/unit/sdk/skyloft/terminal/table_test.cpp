/*
 * Prints small tables into a string stream and compares the exact text, including trailing spaces.
 * A column is as wide as its widest header or value in terminal columns, not bytes, and three
 * spaces follow each cell. Rows are collected with Add and written by Print, which may be called
 * repeatedly.
 */
#include "sdk/skyloft/terminal/table.h"

#include "sdk/skyloft/terminal/color.h"
#include "support/scoped_colors.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sdk::skyloft::terminal {
namespace {

class TableTest : public ::testing::Test {
 protected:
  support::ScopedColors colors_{false};
  std::ostringstream out_;
};

TEST_F(TableTest, AlignsColumnsAndEndsEveryCellWithThreeSpaces) {
  PrintableTable t(out_, {"Name", "ID"});
  t.Add({"abc", "1"});
  t.Add({"defgh", "22"});
  // The widest name has 5 columns, so with the gap the second column starts at 8.
  t.Print();
  EXPECT_EQ(out_.str(),
            "Name    ID   \n"
            "abc     1   \n"
            "defgh   22   \n");
}

// The last column gets only its three spaces, so line ends are ragged there.
TEST_F(TableTest, HeaderWiderThanValuesSetsTheWidthAndLastColumnIsNotPadded) {
  PrintableTable t(out_, {"Identifier", "Value", "Note"});
  t.Add({"a", "x", "short"});
  t.Add({"b", "longer value", "n"});
  t.Print();
  EXPECT_EQ(out_.str(),
            "Identifier   Value          Note   \n"
            "a            x              short   \n"
            "b            longer value   n   \n");
}

TEST_F(TableTest, ThreeByteCharactersCountTwoColumns) {
  PrintableTable t(out_, {"Name", "Kind"});
  t.Add({"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "ja"});  // 日本語: 6 columns
  t.Add({"\xc3\xa9t\xc3\xa9", "fr"});                     // été: 3 columns
  t.Print();
  EXPECT_EQ(out_.str(),
            "Name     Kind   \n"
            "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e   ja   \n"
            "\xc3\xa9t\xc3\xa9      fr   \n");
}

TEST_F(TableTest, ColouredCellsAlignLikePlainOnes) {
  std::ostringstream plain_out;
  {
    PrintableTable plain(plain_out, {"Name", "State"});
    plain.Add({"web", "running"});
    plain.Add({"database", "crashed"});
    plain.Print();
  }
  // Switched on only after the plain table is printed, so that one can serve as the reference.
  support::ScopedColors on(true);
  PrintableTable coloured(out_, {"Name", "State"});
  coloured.Add({EntityNameColor("web"), "running"});
  coloured.Add({"database", CrashedColor("crashed")});
  coloured.Print();
  EXPECT_NE(out_.str(), plain_out.str());
  EXPECT_EQ(Decolorize(out_.str()), plain_out.str());
  // Headers in the header colour, first cells in the content header colour.
  EXPECT_EQ(out_.str().substr(0, out_.str().find('\n')),
            "\x1b[1;39mName\x1b[0m       \x1b[1;39mState\x1b[0m   ");
  // A first cell that already has a colour is wrapped again. The padding ignores the escapes:
  // "web" gets 8 spaces to reach the 11 columns of "database" and its gap.
  EXPECT_NE(out_.str().find("\x1b[1;36m\x1b[1;36mweb\x1b[0m\x1b[0m        running   \n"), std::string::npos);
}

TEST_F(TableTest, HeaderOnlyTablePrintsTheHeaderLine) {
  PrintableTable t(out_, {"ID", "URL"});
  t.Print();
  EXPECT_EQ(out_.str(), "ID   URL   \n");
}

// A row takes as many lines as its tallest cell, and shorter cells are filled with blanks. The row
// without cells prints nothing.
TEST_F(TableTest, MultiLineCellsSpreadOverPhysicalRows) {
  PrintableTable t(out_, {"K", "V"});
  t.Add({"a\nb", "x"});
  t.Add({"c", "1\n2\n3"});
  t.Add({});
  t.Print();
  EXPECT_EQ(out_.str(),
            "K   V   \n"
            "a   x   \n"
            "b      \n"
            "c   1   \n"
            "    2   \n"
            "    3   \n");
}

// Widths are fixed by the first Print, so the 16-column name added later pushes its own line out.
// Each call writes only the rows added since the one before.
TEST_F(TableTest, PrintedTwiceWritesTheHeaderOnceAndKeepsWidths) {
  PrintableTable t(out_, {"Name", "Size"});
  t.Add({"abcdefg", "1"});
  t.Print();
  t.Add({"x", "2"});
  t.Print();
  t.Add({"much longer name", "3"});
  t.Print();
  EXPECT_EQ(out_.str(),
            "Name      Size   \n"
            "abcdefg   1   \n"
            "x         2   \n"
            "much longer name   3   \n");
}

TEST_F(TableTest, PercentSignsAreData) {
  PrintableTable t(out_, {"A", "B"});
  t.Add({"100%", "%s %d"});
  t.Print();
  EXPECT_EQ(out_.str(), "A      B   \n100%   %s %d   \n");
}

}  // namespace
}  // namespace sdk::skyloft::terminal
