#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "ui/UiTestKit.h"

namespace vorn {
namespace {

using Kind = InputScriptEvent::Kind;
using Phase = InputScriptEvent::Phase;

struct BadLine {
    const char* text;
    const char* reason;  // part of the reported reason
};

class MalformedLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(MalformedLine, IsReportedWithItsLineNumberAndReason) {
    // Two good lines first, so the number must count every line, comments and blanks included.
    const std::string text = "# header\n0 key W down\n\n" + std::string(GetParam().text) + "\n";
    InputScript s = InputScript::Parse(text);
    ASSERT_EQ(s.errors.size(), 1u) << GetParam().text;
    EXPECT_EQ(s.errors[0].line, 4);
    EXPECT_NE(s.errors[0].reason.find(GetParam().reason), std::string::npos) << s.errors[0].reason;
    // One bad line makes the whole script not ok, although its second line is good.
    EXPECT_FALSE(s.ok());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedLine,
    ::testing::Values(
        BadLine{"soon key W down", "not a time"}, BadLine{"-1 key W down", "not a time"},
        BadLine{"nan key W down", "not a time"}, BadLine{"1", "missing"},
        BadLine{"1 jump", "unknown event"}, BadLine{"1 key Hyper down", "unknown key"},
        BadLine{"1 key W pressed", "down or up"}, BadLine{"1 key W", "T key NAME down|up"},
        BadLine{"1 key Left Shift", "not \"Shift\""},
        BadLine{"1 key Left Shift Alt Ctrl down", "T key NAME down|up"},
        BadLine{"1 axis steer", "T axis"}, BadLine{"1 axis yaw 0.5", "unknown axis"},
        BadLine{"1 axis steer 1.5", "-1 to 1"}, BadLine{"1 axis throttle full", "-1 to 1"},
        BadLine{"1 click", "T click BUTTON"}, BadLine{"1 click A B", "T click BUTTON"},
        BadLine{"1 send MAIN", "T send TAG OPERATION"},
        BadLine{"1 send MAIN Next 1 2", "T send TAG OPERATION"},
        BadLine{"1 pointer 10 down", "T pointer"}, BadLine{"1 pointer ten 20 down", "two numbers"},
        BadLine{"1 pointer 10 20 drag", "down, move or up"}, BadLine{"1 wheel", "T wheel STEPS"},
        BadLine{"1 wheel 1 2", "T wheel STEPS"}, BadLine{"1 wheel lots", "must be a number"},
        BadLine{"1 text", "T text WORDS"}, BadLine{"1 text # only a comment", "T text WORDS"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::to_string(info.index); });

TEST(InputScriptParse, EveryErrorOfAFileIsReportedNotJustTheFirst) {
    // A good line sits between the two bad ones, so the parser must carry on after the first error
    // and still count every line.
    InputScript s = InputScript::Parse("x key W down\n1 key W down\n2 fly\n");
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].line, 1);
    EXPECT_EQ(s.errors[1].line, 3);
}

TEST(InputScriptParse, ReadsEveryKindOfEventWithItsFields) {
    // The text also covers a trailing comment, an axis name in mixed case, a send without an
    // argument and a Windows line ending.
    InputScript s = InputScript::Parse(
        "0.5 key Left Shift down   # SDL's two-word name\n"
        "1 axis Steer -0.25\n"
        "1.5 click BtnPause\n"
        "2 send MAIN OnBtnChangeGear -1\n"
        "2.5 send MAIN SetStartPoint\n"
        "3 pointer 640.5 360 move\r\n");
    ASSERT_TRUE(s.ok()) << s.errors[0].reason;
    ASSERT_EQ(s.events.size(), 6u);
    EXPECT_EQ(s.events[0].kind, Kind::Key);
    EXPECT_EQ(s.events[0].key, KeyCode::LeftShift);
    EXPECT_EQ(s.events[0].phase, Phase::Down);
    EXPECT_DOUBLE_EQ(s.events[0].time, 0.5);
    EXPECT_EQ(s.events[1].kind, Kind::Axis);
    // Axis names are folded to lower case, whereas button names, tags and operations keep theirs.
    EXPECT_EQ(s.events[1].name, "steer");
    EXPECT_FLOAT_EQ(s.events[1].value, -0.25f);
    EXPECT_EQ(s.events[2].kind, Kind::Click);
    EXPECT_EQ(s.events[2].name, "BtnPause");
    EXPECT_EQ(s.events[3].kind, Kind::Send);
    EXPECT_EQ(s.events[3].name, "MAIN");
    EXPECT_EQ(s.events[3].operation, "OnBtnChangeGear");
    // The pointer form of any_cast gives null on a type mismatch, so a wrong type fails here
    // before the value form below could throw.
    ASSERT_NE(std::any_cast<int>(&s.events[3].argument), nullptr);
    EXPECT_EQ(std::any_cast<int>(s.events[3].argument), -1);
    // A missing argument leaves the any empty, which a receiver can tell apart from 0 or an empty
    // string.
    EXPECT_FALSE(s.events[4].argument.has_value());
    EXPECT_EQ(s.events[5].kind, Kind::Pointer);
    // This line ends in \r\n, so the phase is recognised only if the carriage return is dropped.
    EXPECT_EQ(s.events[5].phase, Phase::Move);
    EXPECT_FLOAT_EQ(s.events[5].position.x, 640.5f);
    // Events keep the number of their script line, which the player's log messages quote.
    EXPECT_EQ(s.events[5].line, 6);
}

TEST(InputScriptParse, EventsAreOrderedByTimeAndKeepFileOrderWithinATime) {
    InputScript s = InputScript::Parse("2 key A down\n1 key B down\n2 key C down\n1 key D down\n");
    ASSERT_TRUE(s.ok());
    std::vector<KeyCode> order;
    for (const auto& e : s.events) order.push_back(e.key);
    // The file order is A, B, C, D at times 2, 1, 2, 1. Sorting by time while keeping ties in
    // place gives B, D, then A, C.
    EXPECT_EQ(order, (std::vector<KeyCode>{KeyCode::B, KeyCode::D, KeyCode::A, KeyCode::C}));
}

TEST(InputScriptParse, ArgumentsTakeTheFirstTypeTheyParseAs) {
    // Types are tried in the order int, float, string, and the whole text must fit: "3rd" stays a
    // string although it starts with a digit. The value form of any_cast throws on another type,
    // so each check also tests the type.
    EXPECT_EQ(std::any_cast<int>(InputScript::ParseArgument("3")), 3);
    EXPECT_EQ(std::any_cast<int>(InputScript::ParseArgument("-12")), -12);
    EXPECT_FLOAT_EQ(std::any_cast<float>(InputScript::ParseArgument("2.5")), 2.5f);
    EXPECT_FLOAT_EQ(std::any_cast<float>(InputScript::ParseArgument("1e2")), 100.f);
    // Too big for an int: a float, not a wrapped number.
    EXPECT_FLOAT_EQ(std::any_cast<float>(InputScript::ParseArgument("3000000000")), 3e9f);
    EXPECT_EQ(std::any_cast<std::string>(InputScript::ParseArgument("Harbour")), "Harbour");
    EXPECT_EQ(std::any_cast<std::string>(InputScript::ParseArgument("3rd")), "3rd");
}

TEST(InputScriptParse, KeysAreFoundBySdlOrEngineNameInAnyCase) {
    const std::pair<const char*, KeyCode> cases[] = {{"W", KeyCode::W},
                                                     {"w", KeyCode::W},
                                                     {"Up", KeyCode::Up},
                                                     {"Space", KeyCode::Space},
                                                     {"Escape", KeyCode::Escape},
                                                     {"Return", KeyCode::Return},
                                                     {"Left Ctrl", KeyCode::LeftControl},
                                                     {"LeftControl", KeyCode::LeftControl},
                                                     {"7", KeyCode::Alpha7},
                                                     {"F12", KeyCode::F12},
                                                     {"PadStart", KeyCode::PadStart},
                                                     {"Hyper", KeyCode::None},
                                                     {"", KeyCode::None}};
    // An unknown or empty name gives None rather than a guess, and a bare digit means the key in
    // the number row.
    for (auto [name, key] : cases) EXPECT_EQ(InputScript::KeyFromName(name), key) << name;
}

TEST(InputScriptParse, AFileThatCannotBeReadIsAnError) {
    InputScript s = InputScript::Load("/nonexistent/script.txt");
    ASSERT_EQ(s.errors.size(), 1u);
    // Real lines count from 1, so 0 marks an error that belongs to the file as a whole.
    EXPECT_EQ(s.errors[0].line, 0);
}

// Records named messages with their argument's type.
class Receiver : public Behaviour<Receiver> {
public:
    std::vector<std::string> got;
    // Returning false for anything but Next is what leads the player to log that the node has no
    // such operation.
    bool OnMessage(std::string_view m, const std::any& arg) override {
        if (m != "Next") return false;
        std::string entry(m);
        // At most one of the two casts can match. With no argument neither does, and the entry is
        // just the name.
        if (auto* i = std::any_cast<int>(&arg)) entry += " int " + std::to_string(*i);
        if (auto* s = std::any_cast<std::string>(&arg)) entry += " text " + *s;
        got.push_back(entry);
        return true;
    }
};

class InputScriptPlay : public uitest::UiFixture {};

TEST_F(InputScriptPlay, KeysArriveOnTheFrameAfterTheirTime) {
    InputScriptPlayer::Install(InputScript::Parse("0.5 key W down\n1 key W up\n"));
    int downFrame = -1, upFrame = -1;
    for (int f = 1; f <= 90; ++f) {
        Frames(1);
        // GetKeyDown should hold for a single frame. A repeat would overwrite downFrame with a
        // later number, so the exact check below catches that too.
        if (Input::GetKeyDown(KeyCode::W)) downFrame = f;
        if (Input::GetKeyUp(KeyCode::W)) upFrame = f;
    }
    // The unscaled clock reads 0.5 s after 30 frames; the key is readable from the next frame.
    EXPECT_EQ(downFrame, 31);
    // The same step at 60 frames a second: the clock reads 1 s after 60 frames, and the release is
    // seen on the next.
    EXPECT_EQ(upFrame, 61);
}

TEST_F(InputScriptPlay, TimeIsUnscaledSoAPausedGameStillGetsItsKeys) {
    // Nearly stops scaled time, so a player that used the scaled clock would never reach 0.25 s in
    // this test.
    Time::timeScale = 1e-9f;
    InputScriptPlayer::Install(InputScript::Parse("0.25 key Escape down\n"));
    // 0.25 s is 15 frames and the key is readable one later, which leaves a few frames to spare.
    Frames(20);
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    // The scale is static and would carry over into later tests. The check above is an EXPECT, so
    // this line runs even when it fails.
    Time::timeScale = 1.f;
}

TEST_F(InputScriptPlay, ClicksAndSendsReachTheirTargetsAndMissesAreLoggedWithoutStopping) {
    Node* canvas = uitest::Canvas1280();
    Button* b = uitest::MakeButton(canvas, "BtnPause", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Node* main = Node::Create("Controller");
    // A send finds its node by tag, not by name, hence the different name.
    main->tag = "MAIN";
    auto* r = main->AddComponent<Receiver>();
    // The three misses are timed before the good events, so those arriving at all shows that a
    // miss does not stop the script.
    InputScriptPlayer::Install(
        InputScript::Parse("0.1 click BtnNowhere\n"
                           "0.1 send NOBODY Next\n"
                           "0.1 send MAIN Jump\n"
                           "0.2 click BtnPause\n"
                           "0.2 send MAIN Next 3\n"
                           "0.3 send MAIN Next Harbour\n"
                           "0.4 axis throttle 1\n"));
    // Half a second, past the last event at 0.4 s.
    Frames(30);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(r->got, (std::vector<std::string>{"Next int 3", "Next text Harbour"}));
    EXPECT_EQ(Input::AxisOverride("throttle"), 1.f);
    EXPECT_TRUE(log->Contains("line 1: no active button \"BtnNowhere\""));
    EXPECT_TRUE(log->Contains("line 2: no node tagged \"NOBODY\""));
    EXPECT_TRUE(log->Contains("line 3: \"MAIN\" has no operation \"Jump\""));
}

TEST_F(InputScriptPlay, TheWheelTurnsAndTypedWordsArriveOnTheirFrame) {
    InputScript script = InputScript::Parse(
        "0.1 wheel -2.5\n"
        "0.2 text  VORN   13  # a plate\n");
    ASSERT_TRUE(script.ok());
    InputScriptPlayer::Install(std::move(script));
    float scrolled = 0.f;
    std::string typed;
    for (int f = 0; f < 30; ++f) {
        Frames(1);
        scrolled += Input::mouseScrollDelta();
        typed += Input::inputString();
    }
    EXPECT_FLOAT_EQ(scrolled, -2.5f);
    EXPECT_EQ(typed, "VORN 13");
}

TEST_F(InputScriptPlay, PointerEventsPressAndReleaseThePrimaryPointer) {
    Node* canvas = uitest::Canvas1280();
    Button* b = uitest::MakeButton(canvas, "Btn", {100, 100});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    // Press and release are at different points, 10 across and 5 down apart, and must still count
    // as one click on the button.
    InputScriptPlayer::Install(
        InputScript::Parse("0.1 pointer 150 120 down\n"
                           "0.2 pointer 160 125 move\n"
                           "0.3 pointer 160 125 up\n"));
    Frames(30);
    EXPECT_EQ(clicks, 1);
    // The pointer stays where the last event put it.
    EXPECT_EQ(Input::mousePosition(), Vec2(160.f, 125.f));
}

}  // namespace
}  // namespace vorn
