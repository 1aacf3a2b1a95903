/*
 * Exercises toggles, input fields, sliders, scroll views and keyboard navigation through injected
 * input. Each test builds its widgets, injects mouse, touch, key, text or wheel input, runs frames
 * so that the EventSystem handles it, and then checks both the widget's state and the values its
 * listeners received. Selection is shared through the fixture's EventSystem: a click or an arrow
 * key selects a widget, and later keys go to the selected one. The order of injecting and running
 * frames therefore matters, since two changes within one frame may not be seen as separate steps.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "UiTestKit.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace vorn {
namespace {

using namespace uitest;

class Widgets : public UiFixture {
protected:
    // isOn is set before the toggle joins the group, so the group meets it with its starting
    // value. A null group makes a toggle that stands alone. The 60 x 60 box puts its centre 30 px
    // in from pos.
    Toggle* MakeToggle(Node* parent, const char* name, Vec2 pos, ToggleGroup* group, bool on) {
        Image* img = Box(parent, name, pos, {60, 60});
        auto* t = img->node()->AddComponent<Toggle>();
        t->isOn = on;
        t->group = Handle<ToggleGroup>(group);
        if (group) group->RegisterToggle(t);
        return t;
    }
    // The field covers (100, 400) to (500, 450), so a click at (150, 420) focuses it. The shown
    // text lives in a child node that the field writes to. Callers pass a limit of 0 for a field
    // without a length limit.
    InputField* MakeField(Node* parent, int limit, InputContentType type) {
        Image* img = Box(parent, "Field", {100, 400}, {400, 50});
        auto* text = Box(img->node(), "Text", {0, 0}, {400, 50})->node()->AddComponent<Text>();
        auto* f = img->node()->AddComponent<InputField>();
        f->textComponent = Handle<Text>(text);
        f->characterLimit = limit;
        f->contentType = type;
        return f;
    }
};

TEST_F(Widgets, ToggleFlipsOnClickAndReportsTheNewValue) {
    Toggle* t = MakeToggle(Canvas1280(), "Sound", {100, 100}, nullptr, true);
    std::vector<bool> seen;
    t->onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    ClickAt({130, 130});
    ClickAt({130, 130});
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    // Changes the state without calling listeners, so the record stays at two entries.
    t->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(t->isOn);
}

// Records the value a persistent call without an argument of its own passes on.
class BoolSink : public Behaviour<BoolSink> {
public:
    std::vector<bool> values;
    // Returns false for other names, meaning not handled. For its own name it returns true even if
    // the argument is not a bool, in which case nothing is recorded.
    bool OnMessage(std::string_view message, const std::any& arg) override {
        if (message != "OnToggleSound") return false;
        if (auto* b = std::any_cast<bool>(&arg)) values.push_back(*b);
        return true;
    }
};

TEST_F(Widgets, PersistentCallWithoutArgumentPassesTheToggleValue) {
    Toggle* t = MakeToggle(Canvas1280(), "Sound", {100, 100}, nullptr, true);
    auto* sink = Node::Create("Options")->AddComponent<BoolSink>();
    // No argument is given here, so the event's own value, the toggle's new state, is what arrives
    // at the sink.
    t->onValueChanged.AddPersistentListener(sink->node(), "OnToggleSound");
    UI::Press(t->node());
    UI::Press(t->node());
    EXPECT_EQ(sink->values, (std::vector<bool>{false, true}));
}

TEST_F(Widgets, TouchesPressButtonsLikeTheMouseOnePerFinger) {
    Node* canvas = Canvas1280();
    Button* a = MakeButton(canvas, "A", {100, 100});
    Button* b = MakeButton(canvas, "B", {600, 100});
    int ca = 0, cb = 0;
    a->onClick.AddListener([&] { ++ca; });
    b->onClick.AddListener([&] { ++cb; });
    // Builds one finger's state for a frame. The same id over several frames is what makes them
    // one gesture.
    auto touch = [](int id, Vec2 p, TouchPhase phase) {
        Touch t;
        t.fingerId = id;
        t.position = p;
        t.phase = phase;
        return t;
    };
    Input::InjectTouches(
        {touch(1, {150, 120}, TouchPhase::Began), touch(2, {650, 120}, TouchPhase::Began)});
    Frames(1);
    Input::InjectTouches({touch(1, {150, 120}, TouchPhase::Stationary),
                          touch(2, {650, 120}, TouchPhase::Stationary)});
    Frames(1);
    // Finger 1 lifts over its button; finger 2 is cancelled (a system gesture took it).
    Input::InjectTouches(
        {touch(1, {150, 120}, TouchPhase::Ended), touch(2, {650, 120}, TouchPhase::Canceled)});
    Frames(1);
    // An empty list takes the lifted fingers away before the next gesture begins.
    Input::InjectTouches({});
    Frames(1);
    EXPECT_EQ(ca, 1);
    // A cancelled touch ends without a click although it was still over the button.
    EXPECT_EQ(cb, 0);
    // A finger that slides off before lifting does not click.
    Input::InjectTouches({touch(3, {150, 120}, TouchPhase::Began)});
    Frames(1);
    Input::InjectTouches({touch(3, {900, 500}, TouchPhase::Moved)});
    Frames(1);
    Input::InjectTouches({touch(3, {900, 500}, TouchPhase::Ended)});
    Frames(1);
    // The count is still the one from the first gesture.
    EXPECT_EQ(ca, 1);
}

TEST_F(Widgets, ToggleGroupKeepsExactlyOneOn) {
    Node* canvas = Canvas1280();
    auto* group = Node::Create("Group", canvas)->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle(canvas, "A", {100, 100}, group, true);
    Toggle* b = MakeToggle(canvas, "B", {200, 100}, group, false);
    Toggle* c = MakeToggle(canvas, "C", {300, 100}, group, false);
    // A frame passes before the listeners are added, so anything the group does at the start is
    // not recorded.
    Frames(1);
    // This local hides the fixture's events member; here it is the ordered log of value changes.
    std::vector<std::string> events;
    a->onValueChanged.AddListener(
        [&](bool v) { events.push_back(std::string("a") + (v ? "+" : "-")); });
    b->onValueChanged.AddListener(
        [&](bool v) { events.push_back(std::string("b") + (v ? "+" : "-")); });

    EXPECT_TRUE(UI::Press(b->node()));
    EXPECT_FALSE(a->isOn);
    EXPECT_TRUE(b->isOn);
    EXPECT_FALSE(c->isOn);
    // The old toggle is switched off before the new one reports on, so a listener for b sees a
    // already off. Each change is reported once.
    EXPECT_EQ(events, (std::vector<std::string>{"a-", "b+"}));

    // The one that is on cannot be switched off by itself.
    EXPECT_FALSE(UI::Press(b->node()));
    EXPECT_TRUE(b->isOn);

    // With this set, pressing the one that is on is accepted and leaves the group with none on.
    group->allowSwitchOff = true;
    EXPECT_TRUE(UI::Press(b->node()));
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Widgets, ToggleGroupStartsWithOneOnWhenNoneIs) {
    Node* canvas = Canvas1280();
    auto* group = Node::Create("Group", canvas)->AddComponent<ToggleGroup>();
    Toggle* a = MakeToggle(canvas, "A", {100, 100}, group, false);
    Toggle* b = MakeToggle(canvas, "B", {200, 100}, group, false);
    // The group makes its choice during this frame, and it takes the toggle that was registered
    // first.
    Frames(1);
    EXPECT_TRUE(a->isOn);
    EXPECT_FALSE(b->isOn);
}

TEST_F(Widgets, InputFieldCountsItsLimitInCharactersNotBytes) {
    InputField* f = MakeField(Canvas1280(), 5, InputContentType::Standard);
    ClickAt({150, 420});
    ASSERT_TRUE(f->isFocused());
    Input::InjectText("Zoë Ünal");  // ë and Ü are two bytes each
    Frames(1);
    // Z, o, ë, space and Ü are five characters in seven bytes. A limit counted in bytes would have
    // stopped after the space.
    EXPECT_EQ(f->text(), "Zoë Ü");
    EXPECT_EQ(f->textComponent->text, "Zoë Ü");
    Input::InjectKey(KeyCode::Backspace, true);
    Frames(1);
    Input::InjectKey(KeyCode::Backspace, false);
    Frames(1);
    EXPECT_EQ(f->text(), "Zoë ");  // a whole character went, not half of it
}

TEST_F(Widgets, InputFieldEndsEditingOnReturnOrAClickElsewhere) {
    InputField* f = MakeField(Canvas1280(), 0, InputContentType::Standard);
    std::vector<std::string> ended;
    f->onEndEdit.AddListener([&](std::string s) { ended.push_back(s); });
    // Text goes to the focused field; without focus it is dropped and not kept for later.
    Input::InjectText("ignored");  // not focused yet
    Frames(1);
    EXPECT_EQ(f->text(), "");

    ClickAt({150, 420});
    Input::InjectText("Ann");
    Frames(1);
    Key(KeyCode::Return);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, std::vector<std::string>{"Ann"});

    ClickAt({150, 420});
    Input::InjectText("a");
    Frames(1);
    ClickAt({1000, 100});  // empty space
    EXPECT_FALSE(f->isFocused());
    // Focusing again keeps the old text and typing adds to its end, so "a" turns "Ann" into
    // "Anna". Clicking away reports the text just as Return does.
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann", "Anna"}));
}

TEST_F(Widgets, InputFieldContentTypesFilterWhatGetsIn) {
    // Filters drop single characters and keep the rest of the text. A minus is kept at the front
    // alone, so "-12-3.4x" gives "-1234"; the second point and the comma go from "-1.5.2,7",
    // giving "-1.527". Name also drops leading spaces, merges double ones and fixes capitals, and
    // an address keeps its first @.
    struct Case {
        InputContentType type;
        const char* typed;
        const char* kept;
    } cases[] = {
        {InputContentType::Standard, "a b\tc\x01", "a bc"},
        {InputContentType::IntegerNumber, "-12-3.4x", "-1234"},
        {InputContentType::DecimalNumber, "-1.5.2,7", "-1.527"},
        {InputContentType::Alphanumeric, "R2-D2 ok!", "R2D2ok"},
        {InputContentType::Name, "  jOHN  smith", "John Smith"},
        {InputContentType::EmailAddress, "a b@c@d.e", "ab@cd.e"},
        {InputContentType::Pin, "12ab34", "1234"},
    };
    Node* canvas = Canvas1280();
    for (const auto& c : cases) {
        InputField* f = MakeField(canvas, 0, c.type);
        f->SetText(c.typed);
        EXPECT_EQ(f->text(), c.kept) << c.typed;
        // The fields share one position and name, so each is destroyed before the next is made.
        Node::Destroy(f->node());
    }
}

TEST_F(Widgets, PasswordFieldShowsStarsAndPlaceholderShowsOnlyWhenEmpty) {
    Node* canvas = Canvas1280();
    InputField* f = MakeField(canvas, 0, InputContentType::Password);
    auto* ph = Box(f->node(), "Placeholder", {0, 0}, {10, 10});
    f->placeholder = Handle<Graphic>(ph);
    f->SetText("");
    EXPECT_TRUE(ph->enabled());
    f->SetText("sécret");
    // One star for each character: é is two bytes, so counting bytes would give seven.
    EXPECT_EQ(f->textComponent->text, "******");
    EXPECT_FALSE(ph->enabled());
}

TEST_F(Widgets, SliderFollowsTheDragAndKeysAndRoundsWholeNumbers) {
    Node* canvas = Canvas1280();
    Image* bg = Box(canvas, "Volume", {100, 100}, {400, 40});
    auto* s = bg->node()->AddComponent<Slider>();
    // The slider spans x 100 to 500, so x 200 is a quarter of the way and stands for 2.5 in the
    // range 0 to 10.
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    Input::InjectMousePosition({200, 120});  // a quarter along
    Frames(1);
    Input::InjectMouseButton(0, true);
    Frames(1);
    EXPECT_FLOAT_EQ(s->value(), 3.f);        // 2.5 rounds
    // The button is still down, so this is a drag. The pointer has left the slider, but the slider
    // goes on following it and stops at the maximum.
    Input::InjectMousePosition({900, 120});  // past the end
    Frames(1);
    Input::InjectMouseButton(0, false);
    Frames(1);
    EXPECT_FLOAT_EQ(s->value(), 10.f);

    // Pressing the slider selected it, so the arrow keys now move its value.
    EXPECT_EQ(events->currentSelectedGameObject(), s->node());
    Key(KeyCode::Left);
    // With whole numbers an arrow key moves the value by 1.
    EXPECT_FLOAT_EQ(s->value(), 9.f);
    // One entry per actual change: releasing the mouse at 10 reports nothing again.
    EXPECT_EQ(seen, (std::vector<float>{3.f, 10.f, 9.f}));
}

TEST_F(Widgets, ScrollViewWheelMovesContentAndStopsAtTheEnds) {
    Node* canvas = Canvas1280();
    Image* viewImg = Box(canvas, "View", {100, 100}, {300, 200});
    auto* scroll = viewImg->node()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ScrollMovementType::Clamped;
    // Anchor and pivot are both top left, so the content's top starts at the view's top, y 300. It
    // is 600 px tall in a 200 px view, which leaves 400 px to scroll.
    Node* content = MakeRect(viewImg->node(), "Content", Vec2(0.f, 1.f), Vec2(0.f), Vec2(300, 600));
    content->GetComponent<RectTransform>()->pivot = Vec2(0.f, 1.f);
    scroll->content = Handle<RectTransform>(content->GetComponent<RectTransform>());
    Frames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4);  // showing the top

    Input::InjectMousePosition({200, 200});
    Input::InjectScroll(-2.f);  // wheel down two steps
    Frames(1);
    // Scrolling down moves the content up: two steps move it 60 px, so one step is 30 px.
    EXPECT_NEAR(RectTransform::ScreenRectOf(content).max.y, 300.f + 60.f, 1e-3);
    // Far more than the 400 px available, to run into the end.
    Input::InjectScroll(-100.f);
    Frames(1);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.f, 1e-4);  // the bottom, no further
    scroll->SetVerticalNormalizedPosition(0.5f);
    // Position 0.5 is half of the 400 px range, so the content's top is 200 px above the view's.
    EXPECT_NEAR(RectTransform::ScreenRectOf(content).max.y, 300.f + 200.f, 1e-3);
}

TEST_F(Widgets, DraggingAListByOneOfItsButtonsScrollsWithoutClicking) {
    Node* canvas = Canvas1280();
    Image* viewImg = Box(canvas, "View", {100, 100}, {300, 200});
    auto* scroll = viewImg->node()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // Without inertia the content stops with the pointer, so the distance can be compared exactly.
    scroll->inertia = false;
    Node* content = MakeRect(viewImg->node(), "Content", Vec2(0.f, 1.f), Vec2(0.f), Vec2(300, 600));
    content->GetComponent<RectTransform>()->pivot = Vec2(0.f, 1.f);
    scroll->content = Handle<RectTransform>(content->GetComponent<RectTransform>());
    Button* item = MakeButton(content, "Item", {0, 500}, {300, 100});  // at the view's top
    int clicks = 0;
    item->onClick.AddListener([&] { ++clicks; });
    Frames(1);
    const float before = RectTransform::ScreenRectOf(content).max.y;
    Input::InjectMousePosition({200, 250});
    Frames(1);
    Input::InjectMouseButton(0, true);
    Frames(1);
    // Eight moves of 10 px, each on its own frame, carry the pointer from 250 to 330.
    for (int y = 260; y <= 330; y += 10) {
        Input::InjectMousePosition({200, float(y)});
        Frames(1);
    }
    Input::InjectMouseButton(0, false);
    Frames(1);
    // The item moved up with the pointer, to y 280 to 380, so the release at 330 is still over it.
    // It is the drag that prevents the click, not leaving the button.
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(RectTransform::ScreenRectOf(content).max.y - before, 80.f, 1e-3);
}

TEST_F(Widgets, ArrowKeysMoveTheSelectionAndReturnPressesIt) {
    Node* canvas = Canvas1280();
    // Top sits above Middle, and Right is level with Middle, so each arrow has one clear neighbour
    // to go to.
    Button* top = MakeButton(canvas, "Top", {500, 500});
    Button* middle = MakeButton(canvas, "Middle", {500, 400});
    Button* right = MakeButton(canvas, "Right", {900, 400});
    std::vector<std::string> pressed;
    top->onClick.AddListener([&] { pressed.push_back("top"); });
    middle->onClick.AddListener([&] { pressed.push_back("middle"); });
    right->onClick.AddListener([&] { pressed.push_back("right"); });
    Frames(1);

    Key(KeyCode::Down);  // nothing selected: starts at the top-most
    EXPECT_EQ(events->currentSelectedGameObject(), top->node());
    Key(KeyCode::Down);
    EXPECT_EQ(events->currentSelectedGameObject(), middle->node());
    Input::InjectKey(KeyCode::PadRight, true);  // the gamepad's pad navigates too
    Frames(1);
    Input::InjectKey(KeyCode::PadRight, false);
    Frames(1);
    EXPECT_EQ(events->currentSelectedGameObject(), right->node());
    Key(KeyCode::Return);
    Input::InjectKey(KeyCode::PadA, true);
    Frames(1);
    Input::InjectKey(KeyCode::PadA, false);
    Frames(1);
    // Return and the gamepad's A each press the selected button once, and neither moves the
    // selection.
    EXPECT_EQ(pressed, (std::vector<std::string>{"right", "right"}));
}

TEST_F(Widgets, NavigationSkipsButtonsCoveredByAPanel) {
    Node* canvas = Canvas1280();
    Button* menu = MakeButton(canvas, "Menu", {500, 500});
    // The panel is created after Menu and fills the screen, so its image lies over Menu; Ok is its
    // child and stays in front.
    Node* panel = MakeRect(canvas, "ExitPanel", Vec2(0.f), Vec2(0.f), Vec2(1280, 720));
    panel->GetComponent<RectTransform>()->Stretch();
    panel->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    Button* ok = MakeButton(panel, "Ok", {500, 200});
    int menuPresses = 0, okPresses = 0;
    menu->onClick.AddListener([&] { ++menuPresses; });
    ok->onClick.AddListener([&] { ++okPresses; });
    Frames(1);
    Key(KeyCode::Up);
    // Menu is the higher of the two, so a start that ignored cover would have chosen it.
    EXPECT_EQ(events->currentSelectedGameObject(), ok->node());
    Key(KeyCode::Up);  // nothing reachable above
    EXPECT_EQ(events->currentSelectedGameObject(), ok->node());
    Key(KeyCode::Return);
    EXPECT_EQ(okPresses, 1);
    EXPECT_EQ(menuPresses, 0);
}

TEST_F(Widgets, HeldDirectionRepeatsAfterTheDelay) {
    Node* canvas = Canvas1280();
    Node* column = MakeRect(canvas, "Column", Vec2(0.f), Vec2(0.f), Vec2(300, 720));
    column->GetComponent<RectTransform>()->pivot = Vec2(0.f);
    auto* layout = column->AddComponent<VerticalLayoutGroup>();
    // Eight buttons of 60 px take 480 of the 720 px, so they keep their height and stack from the
    // top in creation order.
    layout->childForceExpandHeight = false;
    std::vector<Button*> buttons;
    for (int i = 0; i < 8; ++i) buttons.push_back(MakeButton(column, "B", {0, 0}, {200, 60}));
    Frames(1);
    Key(KeyCode::Down);
    ASSERT_EQ(events->currentSelectedGameObject(), buttons[0]->node());
    // The key is injected directly and not through Key(), which would release it after one frame.
    Input::InjectKey(KeyCode::Down, true);
    Frames(1);  // first step at once
    EXPECT_EQ(events->currentSelectedGameObject(), buttons[1]->node());
    Frames(20);  // a third of a second: still inside the repeat delay
    EXPECT_EQ(events->currentSelectedGameObject(), buttons[1]->node());
    Frames(20);  // past 0.5 s the selection runs on
    Input::InjectKey(KeyCode::Down, false);
    Frames(1);
    // Checks that the selection has moved on, not how far, so the repeat rate can change without
    // breaking the test.
    EXPECT_NE(events->currentSelectedGameObject(), buttons[1]->node());
}

}  // namespace
}  // namespace vorn
