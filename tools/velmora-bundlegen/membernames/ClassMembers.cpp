/*
 * Reads a C++ header as plain tokens, without a compiler, and lists the names a class lets its
 * subclasses see. visibleMemberNames tokenizes the text, finds the class definition and walks its
 * body once, gathering tokens into a declaration until a semicolon or a body ends it. declaredName
 * then strips a template head, and memberName picks the declared name out of what remains.
 * Literals and comments are dropped before the walk and nested bodies are skipped during it, so
 * their braces and semicolons cannot be mistaken for the class's own. No state outlives a call.
 */
#include "ClassMembers.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace velmora::BundleGen {

namespace {

bool isIdentifierStart(char c)
{
    // The cast keeps a char with a negative value out of std::isalpha, whose argument must be an
    // unsigned char value or EOF.
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Identifiers and single punctuation characters; comments, string and character literals and
// preprocessor lines dropped.
std::vector<std::string> tokenize(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // Blanks leave this set, so an indented directive is dropped too; a token or literal clears
    // it, so a # later in a line becomes an ordinary token.
    bool lineStart = true;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (lineStart && c == '#') {
            i = std::min(text.find('\n', i), text.size());
        } else if (text.substr(i, 2) == "//") {
            i = std::min(text.find('\n', i), text.size());
        } else if (text.substr(i, 2) == "/*") {
            const auto end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (c == '"' || c == '\'') {
            ++i;
            while (i < text.size() && text[i] != c) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal; on an unterminated one i may pass the end, which the loop
                // conditions tolerate.
                i += text[i] == '\\' ? 2 : 1;
            }
            ++i;
            lineStart = false;
        } else if (isIdentifierStart(c)) {
            const auto start = i;
            while (i < text.size() && isIdentifierChar(text[i])) {
                ++i;
            }
            tokens.emplace_back(text.substr(start, i - start));
            lineStart = false;
        } else {
            tokens.emplace_back(1, c);
            ++i;
            lineStart = false;
        }
    }
    return tokens;
}

bool isIdentifier(const std::string& token)
{
    return !token.empty() && isIdentifierStart(token.front());
}

bool isAccess(const std::string& token)
{
    return token == "public" || token == "protected" || token == "private";
}

std::string memberName(const std::vector<std::string>& declaration, const std::string& className);

// The name one member declaration (its tokens up to ";" or its body) declares; empty for a
// friend declaration, an operator, a constructor or a destructor.
std::string declaredName(const std::vector<std::string>& declaration, const std::string& className)
{
    auto first = declaration.begin();
    if (first != declaration.end() && *first == "template") {
        // The template head's own names are no members.
        int angles = 0;
        do {
            // For template <typename T, class U> the count goes to 1 at < and back to 0 at >, and
            // first then steps past it. Left in place, class U would be taken for a nested type by
            // memberName.
            ++first;
            angles += first == declaration.end() ? 0 : *first == "<" ? 1 : *first == ">" ? -1 : 0;
        } while (first != declaration.end() && angles > 0);
        if (first != declaration.end()) {
            ++first;
        }
    }
    const std::vector<std::string> rest(first, declaration.end());
    return memberName(rest, className);
}

std::string memberName(const std::vector<std::string>& declaration, const std::string& className)
{
    if (declaration.empty() || declaration.front() == "friend" ||
        declaration.front() == "static_assert") {
        return {};
    }
    if (declaration.front() == "using") {
        return declaration.size() > 1 ? declaration[1] : std::string();
    }
    for (const auto* keyword : {"class", "struct", "enum", "union"}) {
        const auto found = std::find(declaration.begin(), declaration.end(), keyword);
        // The keyword must stand ahead of any parenthesis; in void f(struct X x) it belongs to a
        // parameter. For enum class Mode the search tries class first and takes Mode.
        if (found != declaration.end() && std::find(declaration.begin(), found, "(") == found) {
            auto name = found + 1;
            if (name != declaration.end() && (*name == "class" || *name == "struct")) {
                ++name;
            }
            return name != declaration.end() && isIdentifier(*name) ? *name : std::string();
        }
    }
    const auto open = std::find(declaration.begin(), declaration.end(), "(");
    // A function: the identifier before its parameter list; else the last identifier before
    // an initialiser or array bound.
    auto end = open;
    if (open == declaration.end()) {
        end = std::find_if(declaration.begin(), declaration.end(),
                           [](const std::string& token) { return token == "=" || token == "["; });
    }
    if (end == declaration.begin() || !isIdentifier(*(end - 1))) {
        return {};
    }
    const auto& name = *(end - 1);
    const bool destructor = end - declaration.begin() >= 2 && *(end - 2) == "~";
    // operator() arrives here as the word operator before its first parenthesis; operator= has
    // already gone, since = is no identifier.
    if (name == "operator" || destructor || name == className) {
        return {};
    }
    return name;
}

} // namespace

std::vector<std::string> visibleMemberNames(std::string_view header, std::string_view className)
{
    const auto tokens = tokenize(header);
    std::size_t i = 0;
    bool isStruct = false;
    for (; i + 2 < tokens.size(); ++i) {
        // The third token tells a definition from a forward declaration such as class Widget;
        // which must not match.
        if ((tokens[i] == "class" || tokens[i] == "struct") && tokens[i + 1] == className &&
            (tokens[i + 2] == "{" || tokens[i + 2] == ":" || tokens[i + 2] == "final")) {
            isStruct = tokens[i] == "struct";
            break;
        }
    }
    while (i < tokens.size() && tokens[i] != "{") {
        ++i;
    }
    if (i >= tokens.size()) {
        throw std::runtime_error("no definition of class " + std::string(className));
    }
    const std::string ownName(className);
    std::vector<std::string> names;
    std::vector<std::string> declaration;
    bool visible = isStruct;
    int parentheses = 0;
    const auto finish = [&]() {
        const auto name = declaredName(declaration, ownName);
        if (visible && !name.empty() &&
            std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
        declaration.clear();
    };
    for (++i; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        // Nested braces are skipped as a whole below, so this brace closes the class itself.
        if (parentheses == 0 && token == "}") {
            break;
        }
        if (parentheses == 0 && token == "{") {
            // A body or a braced initialiser: skipped whole; it ends the declaration unless a
            // ";" follows.
            for (int depth = 1; depth > 0 && ++i < tokens.size();) {
                depth += tokens[i] == "{" ? 1 : tokens[i] == "}" ? -1 : 0;
            }
            // In m_names{"x"}; the name is still waiting in declaration and the semicolon finishes
            // it, while a function body has no semicolon to wait for.
            const bool initialiser = i + 1 < tokens.size() && tokens[i + 1] == ";";
            if (!initialiser) {
                finish();
            }
            continue;
        }
        if (parentheses == 0 && token == ";") {
            finish();
            continue;
        }
        if (parentheses == 0 && token == ":" && declaration.size() == 1 &&
            isAccess(declaration.front())) {
            visible = declaration.front() != "private";
            declaration.clear();
            continue;
        }
        // Inside parentheses braces and semicolons are plain tokens, so a default argument such as
        // = {} does not end the declaration.
        parentheses += token == "(" ? 1 : token == ")" ? -1 : 0;
        declaration.push_back(token);
    }
    return names;
}

} // namespace velmora::BundleGen
