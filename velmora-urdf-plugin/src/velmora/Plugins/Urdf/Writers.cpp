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
    requireFinite(x, path);
    return valueAssignment(path, makeNumberToken(x));
}

VarAssignPtr UrdfPluginImpl::makeStringAssignment(const std::string& path,
                                                  const std::string& s) const
{
    return valueAssignment(path, makeStringToken(s));
}

void UrdfPluginImpl::appendVec3(std::vector<VarAssignPtr>& out, const urdf::Vector3& v,
                                const std::string& prefix) const
{
    out.push_back(makeRealAssignment(prefix + ".x", v.x));
    out.push_back(makeRealAssignment(prefix + ".y", v.y));
    out.push_back(makeRealAssignment(prefix + ".z", v.z));
}

void UrdfPluginImpl::appendQuat(std::vector<VarAssignPtr>& out, const urdf::Rotation& q,
                                const std::string& prefix) const
{
    out.push_back(makeRealAssignment(prefix + ".x", q.x));
    out.push_back(makeRealAssignment(prefix + ".y", q.y));
    out.push_back(makeRealAssignment(prefix + ".z", q.z));
    out.push_back(makeRealAssignment(prefix + ".w", q.w));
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
