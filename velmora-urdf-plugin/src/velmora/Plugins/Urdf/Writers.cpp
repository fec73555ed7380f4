/*
 * Turns the numbers, strings and names of a robot description into tokens and assignments for a
 * model declaration. Single values become tokens first, paths and values are then paired into
 * assignments, and the vector and quaternion writers build on those pairs. Tokens made here take
 * the position held in m_position, and rejections take their prefix from m_element, so both must
 * describe the element at hand before a writer is called. The methods are const and report bad
 * input by throwing RejectedUrdf.
 */
#include "UrdfPluginImpl.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <cmath>

namespace velmora::Plugins::Urdf {

namespace {

void appendTo(const ModelDeclPtr& declaration, const std::vector<VarAssignPtr>& assignments)
{
    for (const auto& assignment : assignments) {
        declaration->addMember(assignment);
    }
}

// The target as a dotted path, as a rejection names it.
std::string dottedPath(const std::vector<Token>& target)
{
    // Tokens a and b give "a.b", and an empty target gives an empty string. A token that itself
    // holds a dot looks like two here, so the result suits messages and not lookups.
    std::string path;
    for (std::size_t i = 0; i < target.size(); ++i) {
        path += i == 0 ? target[i].text : "." + target[i].text;
    }
    return path;
}

} // namespace

// Returns the exception instead of throwing it, so callers write the throw themselves. With an
// m_element of "link arm" and a reason "bad", the text is "link arm: bad"; with no element it is
// the bare reason.
RejectedUrdf UrdfPluginImpl::rejection(const std::string& reason) const
{
    return RejectedUrdf(m_element.empty() ? reason : m_element + ": " + reason);
}

// NaN and both infinities are refused, and the message ends with the value in parentheses.
void UrdfPluginImpl::requireFinite(double x, const std::string& what) const
{
    if (!std::isfinite(x)) {
        throw rejection(fmt::format("{} is not a finite number ({})", what, x));
    }
}

Token UrdfPluginImpl::placed(Token token) const
{
    token.line = m_position.line;
    token.column = m_position.column;
    return token;
}

// Each token gets the same position, so a whole path points at one place in the source.
std::vector<Token> UrdfPluginImpl::placed(std::vector<Token> tokens) const
{
    for (auto& token : tokens) {
        token = placed(std::move(token));
    }
    return tokens;
}

Token UrdfPluginImpl::identifier(std::string text) const
{
    return placed(Token::identifier(std::move(text)));
}

// One token per text, in the given order; a text with dots stays a single token.
std::vector<Token> UrdfPluginImpl::identifiers(const std::vector<std::string>& texts) const
{
    std::vector<Token> tokens;
    tokens.reserve(texts.size());
    for (const auto& text : texts) {
        tokens.push_back(identifier(text));
    }
    return tokens;
}

std::vector<Token> UrdfPluginImpl::pathTokens(std::string_view path) const
{
    return placed(velmora::pathTokens(path));
}

// The name goes in front as one token, dots included, and only the path goes through pathTokens. A
// joint a.mate therefore stays apart from a member mate of a.
std::vector<Token> UrdfPluginImpl::memberPath(const std::string& name, std::string_view path) const
{
    auto tokens = pathTokens(path);
    tokens.insert(tokens.begin(), identifier(name));
    return tokens;
}

ElementPositions::Link UrdfPluginImpl::linkPositions(const std::string& name) const
{
    const auto found = m_elementPositions.links.find(name);
    // An unknown name gives default positions instead of an error.
    return found == m_elementPositions.links.end() ? ElementPositions::Link{} : found->second;
}

Token UrdfPluginImpl::makeNumberToken(double x) const
{
    requireFinite(x, "a number to write");
    return placed(numberToken(x, static_cast<std::uint32_t>(m_precision)));
}

// Judges the written text and not the value, so a small number that the precision rounds away
// counts as zero. Text made only of "-", "0" and "." passes, such as "-0.0"; one other character
// makes it false. Throws on a non-finite number, as makeNumberToken does.
bool UrdfPluginImpl::writesAsZero(double x) const
{
    const auto text = makeNumberToken(x).text;
    return text.find_first_not_of("-0.") == std::string::npos;
}

Token UrdfPluginImpl::makeStringToken(const std::string& s) const
{
    // One pair of enclosing quotes is dropped, so "arm" with its quotes and arm without them give
    // the same token. The size check keeps a lone quote from counting as both ends.
    const bool enclosed = s.size() >= 2 && s.front() == '"' && s.back() == '"';
    const auto value = enclosed ? std::string_view(s).substr(1, s.size() - 2) : std::string_view(s);
    if (!fitsStringLiteral(value)) {
        throw rejection(fmt::format(
            "the name {} holds a double quote or a line break, which a model string cannot", s));
    }
    return placed(stringLiteralToken(value));
}

VarAssignPtr UrdfPluginImpl::makeRealAssignment(const std::string& path, double x) const
{
    return makeRealAssignment(pathTokens(path), x);
}

VarAssignPtr UrdfPluginImpl::makeRealAssignment(std::vector<Token> target, double x) const
{
    // Checked ahead of makeNumberToken so that the rejection names the target instead of "a number
    // to write". The path text is built only when the check fails.
    if (!std::isfinite(x)) {
        requireFinite(x, dottedPath(target));
    }
    return valueAssignment(std::move(target), makeNumberToken(x));
}

VarAssignPtr UrdfPluginImpl::makeStringAssignment(const std::string& path,
                                                  const std::string& s) const
{
    return valueAssignment(pathTokens(path), makeStringToken(s));
}

void UrdfPluginImpl::appendComponents(
    std::vector<VarAssignPtr>& out, std::vector<Token> prefix,
    std::initializer_list<std::pair<const char*, double>> components) const
{
    auto target = std::move(prefix);
    // A placeholder for the last path part: the loop overwrites its text and keeps its position.
    // For the prefix a.b the targets become a.b.x, a.b.y and so on, each passed on as a copy.
    target.push_back(identifier({}));
    for (const auto& [name, x] : components) {
        target.back().text = name;
        out.push_back(makeRealAssignment(target, x));
    }
}

void UrdfPluginImpl::appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                                std::vector<Token> prefix) const
{
    appendComponents(out, std::move(prefix), {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}

void UrdfPluginImpl::appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                                const std::string& prefix) const
{
    appendVec3(out, v, pathTokens(prefix));
}

void UrdfPluginImpl::appendQuat(std::vector<VarAssignPtr>& out, const urdf::Rotation& q,
                                const std::string& prefix) const
{
    appendComponents(out, pathTokens(prefix), {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}});
}

void UrdfPluginImpl::addVec3Assignments(const urdf::Vector3& v, const std::string& prefix,
                                        const ModelDeclPtr& declaration) const
{
    addVec3Assignments(v, pathTokens(prefix), declaration);
}

void UrdfPluginImpl::addVec3Assignments(const urdf::Vector3& v, std::vector<Token> prefix,
                                        const ModelDeclPtr& declaration) const
{
    // Collected first and attached afterwards: a non-finite component throws before appendTo runs,
    // so the declaration never receives part of a vector.
    std::vector<VarAssignPtr> assignments;
    appendVec3(assignments, v, std::move(prefix));
    appendTo(declaration, assignments);
}

void UrdfPluginImpl::addQuatAssignments(const urdf::Rotation& q, const std::string& prefix,
                                        const ModelDeclPtr& declaration) const
{
    // Gathered before attaching for the same reason as in addVec3Assignments: all four components
    // or none.
    std::vector<VarAssignPtr> assignments;
    appendQuat(assignments, q, prefix);
    appendTo(declaration, assignments);
}

} // namespace velmora::Plugins::Urdf
