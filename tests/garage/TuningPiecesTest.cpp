#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "garage/CarTuningController.h"

namespace vorn {
namespace {

struct PiecesCase {
    const char* text;
    char separator;
    size_t count;
    std::vector<std::string> pieces;
};

class TuningPieces : public ::testing::TestWithParam<PiecesCase> {};

// The game and the save tool read tuning-state fields and decal parts with this one split, so
// empty and trailing fields must count exactly as the string holds them, and no more pieces than
// asked for are ever made.
TEST_P(TuningPieces, EverySeparatorStartsAPieceUpToTheCount) {
    const PiecesCase& c = GetParam();
    std::vector<std::string> got;
    for (std::string_view p : CarTuningController::SplitFirst(c.text, c.separator, c.count))
        got.emplace_back(p);
    EXPECT_EQ(got, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, TuningPieces,
    ::testing::Values(
        PiecesCase{"", '|', 5, {""}}, PiecesCase{"3", '|', 5, {"3"}},
        PiecesCase{"3|AB 123|1|0.5|[False]", '|', 5, {"3", "AB 123", "1", "0.5", "[False]"}},
        PiecesCase{"3|AB|1|0.5|[False]|extra|more", '|', 5, {"3", "AB", "1", "0.5", "[False]"}},
        PiecesCase{"||", '|', 5, {"", "", ""}}, PiecesCase{"a|", '|', 5, {"a", ""}},
        PiecesCase{"||||||||||||", '|', 3, {"", "", ""}},
        PiecesCase{"True-x_y-z", '-', 2, {"True", "x_y"}},
        PiecesCase{"x_y_", '_', 8, {"x", "y", ""}}));

}  // namespace
}  // namespace vorn
