/*
 * Builds the assignment nodes from which the exporter puts models together: numbers, booleans,
 * strings, references and nested members. Real assignments run through
 * createPrefixedRealAssignment, which splits values three ways: NaN is refused, an infinity
 * becomes a path expression, and a finite value goes to createRealConstant. Values that model text
 * cannot hold end in refuse, whose message names m_writingModel, so a caller sets that field
 * before it builds a model's members.
 */
#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "velmora/Constant.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeBuilders.h"
#include "velmora/SegmentsToExpression.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace kvovelmora {

namespace {

// Math.INF or Math.NEG_INF.
velmora::ExprPtr infinity(double value)
{
    return velmora::segmentsToExpression(
        velmora::pathTokens(value > 0 ? "Math.INF" : "Math.NEG_INF"));
}

} // namespace

// Does not return: it throws, so the code after a call in the builders runs with a value that can
// be written.
void KvoToVelmoraMapper::refuse(const std::string& what, const std::string& path) const
{
    throw std::runtime_error(fmt::format("Cannot write {} as model text: member {} of model {}",
                                         what, path, m_writingModel));
}

velmora::ConstantPtr KvoToVelmoraMapper::createRealConstant(double value) const
{
    // Infinities are refused here as well, since a number token cannot stand for them; mesh
    // vertices come straight to this method, without the infinity branch of the assignments.
    if (!std::isfinite(value)) {
        refuse(fmt::format("{}", value), "(a number)");
    }
    auto token = velmora::numberToken(value, m_precision);
    // Equal number texts share one node. The key is the text after m_precision is applied, so two
    // values that round to the same text get the same Constant, and a shared node must not be
    // altered for one of its users. A new key starts as a null pointer, which is filled below.
    auto& constant = m_realConstants[token.text];
    if (!constant) {
        constant = velmora::Constant::create(std::move(token));
    }
    return constant;
}

// The target is prefix plus path: the token along_normal with "stiffness" gives
// along_normal.stiffness. Taking the prefix as tokens lets a caller split it once and use it for
// several members.
velmora::VarAssignPtr
KvoToVelmoraMapper::createPrefixedRealAssignment(const std::vector<velmora::Token>& prefix,
                                                 const std::string& path, double value) const
{
    auto target = velmora::pathTokens(prefix, path);
    if (std::isnan(value)) {
        std::string dotted;
        for (const auto& token : target) {
            dotted += (dotted.empty() ? "" : ".") + token.text;
        }
        refuse("NaN", dotted);
    }
    return velmora::valueAssignment(
        std::move(target), std::isinf(value) ? infinity(value) : createRealConstant(value));
}

velmora::VarAssignPtr KvoToVelmoraMapper::createRealAssignment(const std::string& path,
                                                               double value) const
{
    return createPrefixedRealAssignment({}, path, value);
}

velmora::VarAssignPtr KvoToVelmoraMapper::createBoolAssignment(const std::string& path,
                                                               bool value) const
{
    return velmora::valueAssignment(path, velmora::Token::fromBool(value));
}

velmora::VarAssignPtr KvoToVelmoraMapper::createStringAssignment(const std::string& path,
                                                                 const std::string& text,
                                                                 bool atSign) const
{
    // The check comes first, so text that does not fit a literal stops the export before a token
    // is made from it.
    if (!velmora::fitsStringLiteral(text)) {
        refuse(fmt::format("the string {:?}", text), path);
    }
    return velmora::valueAssignment(path, velmora::stringLiteralToken(text, atSign));
}

// The right side is a path expression, not a string: the name "a.b" is written as a reference to b
// in a.
velmora::VarAssignPtr KvoToVelmoraMapper::createReferenceAssignment(const std::string& path,
                                                                    const std::string& name) const
{
    return velmora::valueAssignment(velmora::pathTokens(path),
                                    velmora::segmentsToExpression(velmora::pathTokens(name)));
}

velmora::VarAssignPtr
KvoToVelmoraMapper::createBecomesAssignment(const std::string& path, const std::string& type,
                                            std::vector<velmora::VarAssignPtr> nested)
{
    return velmora::VarAssignment::create(
        velmora::pathTokens(path), velmora::Token::keyword(velmora::TokenType::Becomes),
        velmora::pathTokens(type), {}, std::move(nested), nullptr);
}

velmora::VarAssignPtr KvoToVelmoraMapper::createMemberAssignment(
    const std::string& name, std::vector<velmora::Token> type,
    std::vector<velmora::VarAssignPtr> nested, std::vector<velmora::AnnotationPtr> annotations)
{
    return velmora::VarAssignment::create(
        {velmora::Token::identifier(name)}, velmora::Token::keyword(velmora::TokenType::Is),
        std::move(type), std::move(annotations), std::move(nested), nullptr);
}

// Gives seven members in a fixed order, translation before rotation, with the quaternion's w last.
// A NaN in one component makes the whole call throw, so no partial list comes back.
std::vector<velmora::VarAssignPtr> KvoToVelmoraMapper::mapLocalTransform(const std::string& prefix,
                                                                         const kvo::Vec3& p,
                                                                         const kvo::Quat& q) const
{
    const auto first = velmora::pathTokens(prefix);
    return {
        createPrefixedRealAssignment(first, "position.x", p.x),
        createPrefixedRealAssignment(first, "position.y", p.y),
        createPrefixedRealAssignment(first, "position.z", p.z),
        createPrefixedRealAssignment(first, "rotation.x", q.x),
        createPrefixedRealAssignment(first, "rotation.y", q.y),
        createPrefixedRealAssignment(first, "rotation.z", q.z),
        createPrefixedRealAssignment(first, "rotation.w", q.w),
    };
}

std::vector<velmora::VarAssignPtr>
KvoToVelmoraMapper::mapLocalTransformFrame(const kvo::Frame& frame, const std::string& prefix) const
{
    return mapLocalTransform(prefix, frame.getLocalTranslate(), frame.getLocalRotate());
}

std::vector<velmora::VarAssignPtr>
KvoToVelmoraMapper::mapLocalTransformMatrix(const kvo::AffineMatrix4x4& matrix) const
{
    return mapLocalTransform("local_transform", matrix.getTranslate(), matrix.getRotate());
}

void KvoToVelmoraMapper::appendMembers(const velmora::ModelDeclPtr& model,
                                       const std::vector<velmora::VarAssignPtr>& members)
{
    for (const auto& member : members) {
        model->addMember(member);
    }
}

} // namespace kvovelmora
