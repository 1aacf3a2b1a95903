/*
 * Tests calling component methods by name through a table of operations, with the argument
 * converted to the type the method takes. Panel offers the methods and remembers what reached it,
 * so a test can tell a converted call from a refused one. Names missing from the table go on to
 * OnMessage. The last test takes the same path from a button and a toggle, as bound UI events do.
 */
#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Panel : public Behaviour<Panel> {
public:
    // Optionals separate "never called" from a call with 0, false or empty text.
    std::optional<int> count;
    std::optional<float> volume;
    std::optional<std::string> title;
    std::optional<bool> shown;
    Node* selected = nullptr;
    int resets = 0;
    std::string picked;
    std::vector<std::string> messages;  // what reached OnMessage

    void SetCount(int n) { count = n; }
    void SetVolume(float v) { volume = v; }
    void SetTitle(std::string_view t) { title = std::string(t); }
    void SetShown(bool v) { shown = v; }
    void Select(Node* n) { selected = n; }
    void Reset() { ++resets; }
    // The overloads write different words, so the result shows which one was chosen.
    void Pick(Node* n) { picked = "node " + (n ? n->name : std::string("none")); }
    void Pick(int i) { picked = "index " + std::to_string(i); }

    static const OperationTable& Operations() {
        // Built once, on first use. Pick is overloaded, so its bindings name the argument type to
        // select one, and the unary plus turns the lambda into a plain function pointer. Entries
        // of the same name are alternatives: the text "4" is no node but converts to an integer,
        // while "x" fits neither and ends at the version without an argument.
        static const OperationTable table{
            Bind("SetCount", &Panel::SetCount),
            Bind("SetVolume", &Panel::SetVolume),
            Bind("SetTitle", &Panel::SetTitle),
            Bind("SetShown", &Panel::SetShown),
            Bind("Select", &Panel::Select),
            Bind("Reset", &Panel::Reset),
            Bind<Node*>("Pick", &Panel::Pick),
            Bind<int>("Pick", &Panel::Pick),
            Bind(
                "Pick", +[](Panel& p) { p.picked = "first"; }),
        };
        return table;
    }
    // Notes each name before deciding, so names it turns down are recorded too.
    bool OnMessage(std::string_view m, const std::any&) override {
        messages.emplace_back(m);
        return m == "Legacy";
    }
};

// Inherits the table through its Behaviour chain.
class WidePanel : public Behaviour<WidePanel, Panel> {};

class Operations : public testing::EngineFixture {};

TEST_F(Operations, ArgumentsConvertToTheKindTheOperationTakes) {
    Node* other = Node::Create("other");
    struct Case {
        const char* name;
        const char* operation;
        std::any argument;
        std::function<bool(const Panel&)> took;  // null: nothing may change, a warning is logged
        // Must be set in each row whose check is null, because the log is searched for this text.
        const char* warning = nullptr;
    };
    // Conversion is strict. A float becomes an integer if it is whole (2.0 but not 2.5), and text
    // must be a number to its end, so "12a" is refused. It is also one-way: text converts to an
    // integer, but an integer does not convert to text, nor to a bool.
    std::vector<Case> cases = {
        {"int to integer", "SetCount", 3, [](const Panel& p) { return p.count == 3; }},
        {"text to integer", "SetCount", std::string("-12"),
         [](const Panel& p) { return p.count == -12; }},
        {"chars to integer", "SetCount", "7", [](const Panel& p) { return p.count == 7; }},
        {"whole float to integer", "SetCount", 2.f, [](const Panel& p) { return p.count == 2; }},
        {"fraction to integer", "SetCount", 2.5f, nullptr,
         "operation \"SetCount\" takes an integer, not a number"},
        {"bad text to integer", "SetCount", std::string("12a"), nullptr,
         "operation \"SetCount\" takes an integer, not the text \"12a\""},
        {"nothing to integer", "SetCount", std::any(), nullptr,
         "operation \"SetCount\" takes an integer, not no argument"},
        {"bool to integer", "SetCount", true, nullptr, "takes an integer, not true or false"},
        {"float to number", "SetVolume", 0.5f, [](const Panel& p) { return p.volume == 0.5f; }},
        {"int to number", "SetVolume", 1, [](const Panel& p) { return p.volume == 1.f; }},
        {"text to number", "SetVolume", std::string("0.25"),
         [](const Panel& p) { return p.volume == 0.25f; }},
        {"text", "SetTitle", std::string("Garage"),
         [](const Panel& p) { return p.title == "Garage"; }},
        {"empty text", "SetTitle", std::string(), [](const Panel& p) { return p.title == ""; }},
        {"int to text", "SetTitle", 5, nullptr, "takes a text, not an integer"},
        {"bool", "SetShown", false, [](const Panel& p) { return p.shown == false; }},
        {"int to bool", "SetShown", 1, nullptr, "takes true or false, not an integer"},
        {"node", "Select", other, [&](const Panel& p) { return p.selected == other; }},
        {"handle to node", "Select", Handle<Node>(other),
         [&](const Panel& p) { return p.selected == other; }},
        {"text to node", "Select", std::string("other"), nullptr, "takes a node, not the text"},
        {"nothing ignores its argument", "Reset", 5, [](const Panel& p) { return p.resets == 1; }},
        {"overload by node", "Pick", other,
         [](const Panel& p) { return p.picked == "node other"; }},
        {"overload by index", "Pick", 4, [](const Panel& p) { return p.picked == "index 4"; }},
        {"overload by text index", "Pick", std::string("4"),
         [](const Panel& p) { return p.picked == "index 4"; }},
        {"overload falls through to nothing", "Pick", std::string("x"),
         [](const Panel& p) { return p.picked == "first"; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a warning from an earlier row could satisfy or spoil the checks on this
        // one.
        log->Clear();
        Node* n = Node::Create(c.name);
        auto* panel = n->AddComponent<Panel>();
        // Returns true even when the argument is refused: a known name counts as handled, and the
        // refusal shows up in the log alone.
        EXPECT_TRUE(n->SendMessage(c.operation, c.argument));
        EXPECT_TRUE(panel->messages.empty());  // a name in the table never reaches OnMessage
        if (c.took) {
            EXPECT_TRUE(c.took(*panel));
            EXPECT_FALSE(log->Contains("operation"));
        } else {
            // A refused call must leave every field as it was, so no method ran with a default or
            // half-converted value.
            EXPECT_FALSE(panel->count || panel->volume || panel->title || panel->shown ||
                         panel->selected || panel->resets || !panel->picked.empty());
            EXPECT_TRUE(log->Contains(c.warning)) << c.warning;
        }
    }
}

TEST_F(Operations, NamesOutsideTheTableFallBackToOnMessage) {
    Node* n = Node::Create("n");
    auto* panel = n->AddComponent<WidePanel>();
    EXPECT_TRUE(n->SendMessage("SetCount", 9));  // the base's table, through the chain
    EXPECT_EQ(panel->count, 9);
    EXPECT_TRUE(n->SendMessage("Legacy"));
    EXPECT_FALSE(n->SendMessage("Unknown"));
    // SetCount is absent because the table took it. Unknown did reach OnMessage, which turned it
    // down, so its SendMessage returned false.
    EXPECT_EQ(panel->messages, (std::vector<std::string>{"Legacy", "Unknown"}));
}

TEST_F(Operations, ButtonsAndTogglesBoundByNameReachTheTable) {
    Node* target = Node::Create("target");
    auto* panel = target->AddComponent<Panel>();
    auto* button = Node::Create("button")->AddComponent<Button>();
    // The argument is stored as text and converted to the integer 6 when the button is pressed.
    button->onClick.AddPersistentListener(target, "SetCount", std::string("6"));
    button->onClick.AddPersistentListener(target, "Reset");
    auto* toggle = Node::Create("toggle")->AddComponent<Toggle>();
    toggle->onValueChanged.AddPersistentListener(target, "SetShown");  // passes its value
    Frames(1);
    button->Press();
    // Flips whatever state the toggle starts in, so the value really changes and the listener is
    // called.
    toggle->SetIsOn(!toggle->isOn);
    EXPECT_EQ(panel->count, 6);
    EXPECT_EQ(panel->resets, 1);
    // An empty optional equals neither true nor false, so this also fails if SetShown was never
    // called.
    EXPECT_EQ(panel->shown, toggle->isOn);
}

}  // namespace
}  // namespace vorn
