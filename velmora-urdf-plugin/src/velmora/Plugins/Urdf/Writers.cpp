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
    std::string path;
    for (std::size_t i = 0; i < target.size(); ++i) {
        path += i == 0 ? target[i].text : "." + target[i].text;
    }
    return path;
}

} // namespace

RejectedUrdf UrdfPluginImpl::rejection(const std::string& reason) const
{
    return RejectedUrdf(m_element.empty() ? reason : m_element + ": " + reason);
}

void UrdfPluginImpl::requireFinite(double x, const std::string& what) const
{
    if (!std::isfinite(x)) {
        throw rejection(fmt::format("{} is not a finite number ({})", what, x));
    }
}

Token UrdfPluginImpl::makeNumberToken(double x) const
{
    requireFinite(x, "a number to write");
    return numberToken(x, static_cast<std::uint32_t>(m_precision));
}

bool UrdfPluginImpl::writesAsZero(double x) const
{
    const auto text = makeNumberToken(x).text;
    return text.find_first_not_of("-0.") == std::string::npos;
}

Token UrdfPluginImpl::makeStringToken(const std::string& s) const
{
    const bool enclosed = s.size() >= 2 && s.front() == '"' && s.back() == '"';
    const auto value = enclosed ? std::string_view(s).substr(1, s.size() - 2) : std::string_view(s);
    if (!fitsStringLiteral(value)) {
        throw rejection(fmt::format(
            "the name {} holds a double quote or a line break, which a model string cannot", s));
    }
    return stringLiteralToken(value);
}

VarAssignPtr UrdfPluginImpl::makeRealAssignment(const std::string& path, double x) const
{
    return makeRealAssignment(pathTokens(path), x);
}

VarAssignPtr UrdfPluginImpl::makeRealAssignment(std::vector<Token> target, double x) const
{
    if (!std::isfinite(x)) {
        requireFinite(x, dottedPath(target));
    }
    return valueAssignment(std::move(target), makeNumberToken(x));
}

VarAssignPtr UrdfPluginImpl::makeStringAssignment(const std::string& path,
                                                  const std::string& s) const
{
    return valueAssignment(path, makeStringToken(s));
}

void UrdfPluginImpl::appendComponents(
    std::vector<VarAssignPtr>& out, const std::string& prefix,
    std::initializer_list<std::pair<const char*, double>> components) const
{
    const auto base = pathTokens(prefix);
    for (const auto& [name, x] : components) {
        out.push_back(makeRealAssignment(pathTokens(base, name), x));
    }
}

void UrdfPluginImpl::appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                                const std::string& prefix) const
{
    appendComponents(out, prefix, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}

void UrdfPluginImpl::appendQuat(std::vector<VarAssignPtr>& out, const urdf::Rotation& q,
                                const std::string& prefix) const
{
    appendComponents(out, prefix, {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}});
}

void UrdfPluginImpl::addVec3Assignments(const urdf::Vector3& v, const std::string& prefix,
                                        const ModelDeclPtr& declaration) const
{
    std::vector<VarAssignPtr> assignments;
    appendVec3(assignments, v, prefix);
    appendTo(declaration, assignments);
}

void UrdfPluginImpl::addQuatAssignments(const urdf::Rotation& q, const std::string& prefix,
                                        const ModelDeclPtr& declaration) const
{
    std::vector<VarAssignPtr> assignments;
    appendQuat(assignments, q, prefix);
    appendTo(declaration, assignments);
}

} // namespace velmora::Plugins::Urdf
