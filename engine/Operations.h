#pragma once
// Named operations: the calls a component answers by name, for buttons bound in a scene
// (UIEvent persistent calls), Node::SendMessage and the scripted input's `send`.
//
//   // in the class:  static const OperationTable& Operations();
//   const OperationTable& SelectLevelController::Operations() {
//       static const OperationTable table{
//           Bind("SetGameType", &SelectLevelController::SetGameType),      // a text
//           Bind("SetStartPoint", &SelectLevelController::SetStartPoint),  // an integer
//           Bind<Node*>("OnBtnLevelPressed", &SelectLevelController::OnBtnLevelPressed),
//           Bind<int>("OnBtnLevelPressed", &SelectLevelController::OnBtnLevelPressed),
//       };
//       return table;
//   }
//
// Behaviour<Self> finds Self::Operations(); a class in a Behaviour chain inherits its base's
// table unless it declares its own (which may name the base's as inherited).
//
// An operation takes nothing, an integer (int), a number (float), a text (std::string,
// std::string_view), true or false (bool) or a node (Node*). The argument is converted:
//   integer  any integer type, a whole float, or a text that is a whole integer ("3")
//   number   float, double, any integer type, or a text that is a number ("0.5")
//   text     std::string, std::string_view or const char*
//   bool     bool
//   node     Node* or Handle<Node>
//   nothing  whatever is passed is ignored
// Entries may share a name: the first whose kind accepts the value is called. When the name is
// known but no entry accepts the value, nothing is called and a warning is logged. Members or
// functions taking the component (`+[](SelectLevelController& self) { ... }`) can be bound.
#include <any>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorn {

class Component;
class Node;

enum class ArgumentKind { None, Integer, Number, Text, Bool, Node };

namespace operation_args {
std::optional<int> ToInteger(const std::any& a);
std::optional<float> ToNumber(const std::any& a);
std::optional<std::string> ToText(const std::any& a);
std::optional<bool> ToBool(const std::any& a);
std::optional<Node*> ToNode(const std::any& a);

template <typename T>
struct Arg;
template <>
struct Arg<int> {
    static constexpr ArgumentKind kind = ArgumentKind::Integer;
    static std::optional<int> From(const std::any& a) { return ToInteger(a); }
};
template <>
struct Arg<float> {
    static constexpr ArgumentKind kind = ArgumentKind::Number;
    static std::optional<float> From(const std::any& a) { return ToNumber(a); }
};
template <>
struct Arg<std::string> {
    static constexpr ArgumentKind kind = ArgumentKind::Text;
    static std::optional<std::string> From(const std::any& a) { return ToText(a); }
};
template <>
struct Arg<std::string_view> : Arg<std::string> {};
template <>
struct Arg<bool> {
    static constexpr ArgumentKind kind = ArgumentKind::Bool;
    static std::optional<bool> From(const std::any& a) { return ToBool(a); }
};
template <>
struct Arg<Node*> {
    static constexpr ArgumentKind kind = ArgumentKind::Node;
    static std::optional<Node*> From(const std::any& a) { return ToNode(a); }
};
}  // namespace operation_args

struct Operation {
    std::string name;
    ArgumentKind kind = ArgumentKind::None;
    // Converts the argument and calls; false when the argument does not convert.
    std::function<bool(Component&, const std::any&)> call;
};

// A member taking one argument; name the argument type when the member is overloaded.
template <typename A, typename Self, typename R>
Operation Bind(std::string_view name, R (Self::*member)(A)) {
    using Conv = operation_args::Arg<std::remove_cvref_t<A>>;
    return {std::string(name), Conv::kind, [member](Component& c, const std::any& a) {
                auto v = Conv::From(a);
                if (!v) return false;
                (static_cast<Self&>(c).*member)(*v);
                return true;
            }};
}

template <typename Self, typename R>
Operation Bind(std::string_view name, R (Self::*member)()) {
    return {std::string(name), ArgumentKind::None, [member](Component& c, const std::any&) {
                (static_cast<Self&>(c).*member)();
                return true;
            }};
}

template <typename Self>
Operation Bind(std::string_view name, void (*fn)(Self&)) {
    return {std::string(name), ArgumentKind::None, [fn](Component& c, const std::any&) {
                fn(static_cast<Self&>(c));
                return true;
            }};
}

template <typename A, typename Self>
Operation Bind(std::string_view name, void (*fn)(Self&, A)) {
    using Conv = operation_args::Arg<std::remove_cvref_t<A>>;
    return {std::string(name), Conv::kind, [fn](Component& c, const std::any& a) {
                auto v = Conv::From(a);
                if (!v) return false;
                fn(static_cast<Self&>(c), *v);
                return true;
            }};
}

class OperationTable {
public:
    OperationTable(std::initializer_list<Operation> entries,
                   const OperationTable* inherited = nullptr);

    // Calls the first entry named `name` that takes the argument. Returns whether the name is
    // known here (a known name with an unfit argument logs a warning and calls nothing).
    bool Call(Component& target, std::string_view name, const std::any& arg) const;
    bool Has(std::string_view name) const;
    const std::vector<Operation>& Entries() const { return entries; }

private:
    std::vector<Operation> entries;
    const OperationTable* inherited;
};

}  // namespace vorn
