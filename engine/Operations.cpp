/*
 * Turns loosely typed std::any arguments into the parameter types of bound operations and runs
 * operations by name. Call walks a table and then the tables it inherits from; each entry with the
 * right name tries its own conversion through the To functions, and the first that succeeds ends
 * the search. A conversion reports an unfit value as nullopt, which lets the search move on to
 * another entry of the same name.
 */
#include "engine/Operations.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace vorn {
namespace operation_args {
namespace {

// The view borrows the characters held or pointed to by the any, so it must not outlive them.
std::optional<std::string_view> TextOf(const std::any& a) {
    if (auto* s = std::any_cast<std::string>(&a)) return std::string_view(*s);
    if (auto* v = std::any_cast<std::string_view>(&a)) return *v;
    // Building a string_view from a null pointer is undefined, so null reads as empty text.
    if (auto* c = std::any_cast<const char*>(&a)) return std::string_view(*c ? *c : "");
    return std::nullopt;
}

template <typename T>
bool Is(const std::any& a) {
    return a.type() == typeid(T);
}

// any_cast matches the exact type and never converts, hence one line per type. A bool matches none
// of them, so true does not become 1.
std::optional<long long> WholeOf(const std::any& a) {
    if (auto* v = std::any_cast<int>(&a)) return *v;
    if (auto* v = std::any_cast<long>(&a)) return *v;
    if (auto* v = std::any_cast<long long>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned>(&a)) return *v;
    if (auto* v = std::any_cast<short>(&a)) return *v;
    if (auto* v = std::any_cast<unsigned long>(&a)) {
        // A larger value would turn negative in the cast.
        if (*v > uint64_t(std::numeric_limits<long long>::max())) return std::nullopt;
        return (long long)(*v);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> ToInteger(const std::any& a) {
    long long whole = 0;
    if (auto w = WholeOf(a)) {
        whole = *w;
    } else if (auto t = TextOf(a)) {
        auto [p, ec] = std::from_chars(t->data(), t->data() + t->size(), whole);
        // The whole text must be consumed: "3" gives 3, but "3x" and "2.0" stop early and are
        // refused, though a float 2.0 is accepted below.
        if (ec != std::errc() || p != t->data() + t->size() || t->empty()) return std::nullopt;
    } else if (auto n = ToNumber(a); n && !Is<bool>(a)) {
        if (!std::isfinite(*n) || std::trunc(*n) != *n) return std::nullopt;
        // This is the largest float below 2^31; the next one, 2147483648, no longer fits an int.
        if (std::abs(*n) > 2147483520.f) return std::nullopt;
        whole = (long long)(*n);
    } else {
        return std::nullopt;
    }
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(whole);
}

// Large integers round to the nearest float: 16777217 becomes 16777216.
std::optional<float> ToNumber(const std::any& a) {
    if (auto* v = std::any_cast<float>(&a)) return *v;
    if (auto* v = std::any_cast<double>(&a)) return float(*v);
    if (auto w = WholeOf(a)) return float(*w);
    if (auto t = TextOf(a)) {
        float v = 0;
        auto [p, ec] = std::from_chars(t->data(), t->data() + t->size(), v);
        if (ec != std::errc() || p != t->data() + t->size() || t->empty()) return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<std::string> ToText(const std::any& a) {
    if (auto t = TextOf(a)) return std::string(*t);
    return std::nullopt;
}

std::optional<bool> ToBool(const std::any& a) {
    if (auto* v = std::any_cast<bool>(&a)) return *v;
    return std::nullopt;
}

// An engaged result may still hold a null pointer; nullopt only means the argument is of another
// type.
std::optional<Node*> ToNode(const std::any& a) {
    if (auto* n = std::any_cast<Node*>(&a)) return *n;
    if (auto* h = std::any_cast<Handle<Node>>(&a)) return h->Get();
    return std::nullopt;
}

}  // namespace operation_args

namespace {

const char* KindName(ArgumentKind k) {
    switch (k) {
        case ArgumentKind::None:
            return "nothing";
        case ArgumentKind::Integer:
            return "an integer";
        case ArgumentKind::Number:
            return "a number";
        case ArgumentKind::Text:
            return "a text";
        case ArgumentKind::Bool:
            return "true or false";
        case ArgumentKind::Node:
            return "a node";
    }
    return "?";
}

// Text and floating types are tested before ToInteger, which would otherwise report "3" or 2.0 as
// an integer.
std::string Describe(const std::any& a) {
    using namespace operation_args;
    if (!a.has_value()) return "no argument";
    if (auto t = TextOf(a)) return "the text \"" + std::string(*t) + "\"";
    if (a.type() == typeid(bool)) return "true or false";
    if (a.type() == typeid(float) || a.type() == typeid(double)) return "a number";
    if (ToInteger(a)) return "an integer";
    if (ToNode(a)) return "a node";
    return "a value of another type";
}

}  // namespace

// The inherited table is kept by pointer, not copied, so it must outlive this one.
OperationTable::OperationTable(std::initializer_list<Operation> entries,
                               const OperationTable* inherited)
    : entries(entries), inherited(inherited) {}

bool OperationTable::Has(std::string_view name) const {
    for (const OperationTable* t = this; t; t = t->inherited)
        for (auto& op : t->entries)
            if (op.name == name) return true;
    return false;
}

bool OperationTable::Call(Component& target, std::string_view name, const std::any& arg) const {
    std::string takes;
    for (const OperationTable* t = this; t; t = t->inherited)
        for (auto& op : t->entries) {
            if (op.name != name) continue;
            // False here means only that the argument did not convert. With a node entry before an
            // integer entry, passing 3 fails the first and calls the second.
            if (op.call(target, arg)) return true;
            if (!takes.empty()) takes += " or ";
            takes += KindName(op.kind);
        }
    // KindName never returns an empty string, so an empty list means no entry had this name.
    if (takes.empty()) return false;
    Log::Warning("{}: operation \"{}\" takes {}, not {}",
                 target.node() ? target.node()->name : target.name, name, takes, Describe(arg));
    return true;
}

}  // namespace vorn
