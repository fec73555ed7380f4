/*
 * Refuses names from the model files that would clash in the generated C++. Both checks look the
 * name up in one set, made of the list here and the included member names, and report a clash
 * through refuseReserved at the position given. checkFieldName runs checkName first and then tests
 * the name of the generated member as well.
 */
#include "ReservedNames.h"

#include <fmt/format.h>

#include <set>
#include <string_view>

namespace velmora::BundleGen {

namespace {

// The included file is pasted into this initialiser, so it must consist of string literals
// separated by commas.
const std::set<std::string, std::less<>> reservedNames = {
    // C++ keywords and identifiers with a special meaning.
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char8_t",
    "char16_t",
    "char32_t",
    "class",
    "compl",
    "concept",
    "const",
    "consteval",
    "constexpr",
    "constinit",
    "const_cast",
    "continue",
    "co_await",
    "co_return",
    "co_yield",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "requires",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "union",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
    "final",
    "override",
    // The names every qualified name of the generated code starts with.
    "velmora",
    "std",
    // What the generated code declares besides the fields and natives.
    "Core",
    "Natives",
    "Fields",
    "s_methods",
    "m_onInitRunning",
    "registerBundle",
// The public and protected members of velmora::Core::Object.
#include "ObjectMemberNames.inc"
};

// The text in `what` opens the message, as in: field name "class" is reserved.
void refuseReserved(const std::string& name, const Position& position, const char* what)
{
    refuse(position,
           fmt::format("{} name \"{}\" is reserved in C++ or by the generated code", what, name));
}

} // namespace

void checkName(const std::string& name, const Position& position, const char* what)
{
    // The match is exact and depends on case: "Core" is refused and "core" is not. C++ reserves
    // names with a double underscore anywhere in them, so those are searched for and not listed.
    if (reservedNames.count(name) > 0 || name.find("__") != std::string::npos) {
        refuseReserved(name, position, what);
    }
}

void checkFieldName(const std::string& name, const Position& position)
{
    checkName(name, position, "field");
    // A field "onInitRunning" passes checkName, but its member would be "m_onInitRunning", which
    // the generated code declares itself.
    if (reservedNames.count("m_" + name) > 0) {
        refuseReserved(name, position, "field");
    }
}

} // namespace velmora::BundleGen
