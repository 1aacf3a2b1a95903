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
    std::vector<std::string> pieces;
};

class TuningPieces : public ::testing::TestWithParam<PiecesCase> {};

// The game and the save tool read tuning-state fields and decal parts with this one split, so
// empty and trailing fields must count exactly as the string holds them.
TEST_P(TuningPieces, EverySeparatorStartsAPiece) {
    const PiecesCase& c = GetParam();
    std::vector<std::string> got;
    for (std::string_view p : CarTuningController::Split(c.text, c.separator)) got.emplace_back(p);
    EXPECT_EQ(got, c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Strings, TuningPieces,
                         ::testing::Values(PiecesCase{"", '|', {""}}, PiecesCase{"3", '|', {"3"}},
                                           PiecesCase{"3|AB 123|1|0.5|[False]",
                                                      '|',
                                                      {"3", "AB 123", "1", "0.5", "[False]"}},
                                           PiecesCase{"||", '|', {"", "", ""}},
                                           PiecesCase{"a|", '|', {"a", ""}},
                                           PiecesCase{"True-x_y_", '-', {"True", "x_y_"}},
                                           PiecesCase{"x_y_", '_', {"x", "y", ""}}));

}  // namespace
}  // namespace vorn
