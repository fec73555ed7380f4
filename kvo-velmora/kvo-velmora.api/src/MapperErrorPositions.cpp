// Where a mapping error stands in the user's text: the member that set the value at fault, in
// the block of an object declared inline, through a dotted target from an owner or in the
// model's declaration, else the declaration of the object. A position in an imported file
// that gives no line (a scene file) names the element the error is about and stands at the
// import, in the file that imports it.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Import.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/VarAssignment.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvovelmora {

namespace {

using velmora::Core::Object;

// The assignment of `member` in the declaration or the models it extends; null for none.
velmora::VarAssignPtr findAssignment(const velmora::ModelDeclPtr& declaration,
                                     const std::string& member)
{
    if (!declaration) {
        return nullptr;
    }
    const velmora::NodePtr found = declaration->findMember(member);
    return found ? found->asVarAssignment() : nullptr;
}

// The source id of the document of the model that holds an assignment; empty without one.
std::string documentSourceId(const velmora::ModelDeclPtr& model)
{
    const velmora::DocPtr document = model ? model->getOwningDocument() : nullptr;
    return document ? document->getSourceId() : "";
}

// The assignment of a member's block that names `member`; null for none.
velmora::VarAssignPtr findNested(const velmora::VarAssignPtr& block, const std::string& member)
{
    for (const auto& nested : block->getNestedAssignments()) {
        if (!nested->getTargetSegments().empty() && nested->getName() == member) {
            return nested;
        }
    }
    return nullptr;
}

// The assignment that made the object: a member of its owner's declaration, or, for an object
// declared inline in a member that is itself declared inline, the assignment in that member's
// block, found from the nearest owner whose declaration holds the outermost member. Null
// without an owner or such an assignment.
velmora::VarAssignPtr declaringAssignment(const Object& object)
{
    std::vector<std::string> path{engineName(object)};
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        velmora::VarAssignPtr assignment = findAssignment(owner->getDeclaration(), path.back());
        for (auto name = std::next(path.rbegin()); assignment && name != path.rend(); ++name) {
            assignment = findNested(assignment, *name);
        }
        if (assignment && !assignment->getTargetSegments().empty()) {
            return assignment;
        }
        path.push_back(engineName(*owner));
    }
    return nullptr;
}

// Whether the assignment's target is the path, written from its last segment back.
bool targets(const velmora::VarAssignment& assignment, const std::vector<std::string>& reversed)
{
    const auto segments = assignment.getTargetSegments();
    if (segments.size() != reversed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < reversed.size(); ++i) {
        if (segments[segments.size() - 1 - i].text != reversed[i]) {
            return false;
        }
    }
    return true;
}

// The assignment of the declaration (or the models it extends) whose target is the path.
velmora::VarAssignPtr findDotted(const velmora::ModelDeclPtr& declaration,
                                 const std::vector<std::string>& reversed)
{
    for (auto model = declaration; model; model = model->getBaseModel()) {
        for (const auto& member : model->getMembers()) {
            const velmora::VarAssignPtr assignment = member->asVarAssignment();
            if (assignment && targets(*assignment, reversed)) {
                return assignment;
            }
        }
    }
    return nullptr;
}

// The assignment that sets `key` of the object through a dotted target from an owner: from
// the nearest owner on, in the block of the member that made it, then in its declaration
// (`inertia.mass: …` in a body's model, `cart.inertia.mass: …` in the system holding it). Null
// for none.
velmora::VarAssignPtr dottedAssignment(const Object& object, const std::string& key)
{
    std::vector<std::string> reversed{key, engineName(object)};
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        if (const velmora::VarAssignPtr made = declaringAssignment(*owner)) {
            for (const auto& nested : made->getNestedAssignments()) {
                if (targets(*nested, reversed)) {
                    return nested;
                }
            }
        }
        if (velmora::VarAssignPtr found = findDotted(owner->getDeclaration(), reversed)) {
            return found;
        }
        reversed.push_back(engineName(*owner));
    }
    return nullptr;
}

// The uuid a scene file's entry gave the model of the object or of its nearest owner that has
// one (a "uuid" annotation of text); none for none.
std::optional<std::string> entryUuid(const Object& object)
{
    for (const Object* each = &object; each; each = each->getOwner().get()) {
        const velmora::ModelDeclPtr& declaration = each->getDeclaration();
        if (!declaration) {
            continue;
        }
        for (const auto& annotation : declaration->getAnnotations()) {
            const auto value = std::dynamic_pointer_cast<velmora::Constant>(annotation->getValue());
            if (annotation->getKey().text == "uuid" && value &&
                value->getToken().kind == velmora::TokenType::String) {
                return value->getStringValue();
            }
        }
    }
    return std::nullopt;
}

// The import that brought in the document of `sourceId`, found from the declarations of the
// object and its owners; null for none.
velmora::ImportPtr importOf(const Object& object, const std::string& sourceId)
{
    for (const Object* each = &object; each; each = each->getOwner().get()) {
        const velmora::ModelDeclPtr& declaration = each->getDeclaration();
        const velmora::DocPtr document = declaration ? declaration->getOwningDocument() : nullptr;
        if (document && document->getSourceId() == sourceId) {
            return document->getImport();
        }
    }
    return nullptr;
}

// The source id of the document that holds an assignment, nested ones included.
std::string assignmentSourceId(const velmora::VarAssignPtr& assignment)
{
    const std::string sourceId = documentSourceId(assignment->getOwningModel());
    return sourceId.empty() ? assignment->getSourceId() : sourceId;
}

} // namespace

velmora::ErrorReporter& VelmoraToKvoMapper::reporter() const
{
    if (!m_errorReporter) {
        throw std::runtime_error("VelmoraToKvoMapper needs an error reporter");
    }
    return *m_errorReporter;
}

void VelmoraToKvoMapper::reportErrorFromKey(const std::string& key, std::uint64_t code,
                                            const Object& object)
{
    const std::optional<Position> position = memberPosition(key, object);
    if (!position) {
        const velmora::ModelDeclPtr& declaration = object.getDeclaration();
        VELMORA_LOG_ERROR("Invalid key {} for {}", key,
                          declaration ? declaration->getFullName(".") : "");
        return;
    }
    reporter().reportError(velmora::Error::create(code, position->token.line,
                                                  position->token.column, position->sourceId));
}

std::optional<VelmoraToKvoMapper::Position>
VelmoraToKvoMapper::memberPosition(const std::string& key, const Object& object) const
{
    const velmora::ModelDeclPtr& declaration = object.getDeclaration();
    // The block of an object declared inline sets its members before its model does.
    const velmora::VarAssignPtr made = declaringAssignment(object);
    velmora::VarAssignPtr assignment = made ? findNested(made, key) : nullptr;
    if (!assignment) {
        assignment = dottedAssignment(object, key);
    }
    if (!assignment) {
        assignment = findAssignment(declaration, key);
    }
    if (!assignment || assignment->getTargetSegments().empty()) {
        return std::nullopt;
    }
    std::string sourceId = assignmentSourceId(assignment);
    if (sourceId.empty() && declaration) {
        sourceId = declaration->getFullName(".");
    }
    return inImportedFile({assignment->getTargetSegments().back(), sourceId}, object);
}

VelmoraToKvoMapper::Position VelmoraToKvoMapper::inImportedFile(Position position,
                                                                const Object& object) const
{
    if (position.token.line != 0 || position.sourceId.empty() || position.sourceId == m_sourceId) {
        return position;
    }
    std::string element = object.getName();
    if (const std::optional<std::string> uuid = entryUuid(object)) {
        element += ", entry " + *uuid;
    }
    // A file that gives no line is placed by its import, in the file that imports it.
    if (const velmora::ImportPtr import = importOf(object, position.sourceId)) {
        return {import->getPathToken(),
                import->getSourceId() + " (" + position.sourceId + ": " + element + ")"};
    }
    position.sourceId += " (" + element + ")";
    return position;
}

VelmoraToKvoMapper::Position
VelmoraToKvoMapper::memberOrDeclarationPosition(const std::string& key, const Object& object) const
{
    return memberPosition(key, object).value_or(declarationPosition(object));
}

void VelmoraToKvoMapper::reportAtMember(std::uint64_t code, const std::string& key,
                                        const Object& object)
{
    const Position position = memberOrDeclarationPosition(key, object);
    reporter().reportError(velmora::Error::create(code, position.token.line, position.token.column,
                                                  position.sourceId));
}

void VelmoraToKvoMapper::reportAtMember(std::uint64_t code, const std::string& key,
                                        const Object& object, const std::string& parameter)
{
    const Position position = memberOrDeclarationPosition(key, object);
    reporter().reportError(velmora::StringParameterError::create(
        code, position.token.line, position.token.column, position.sourceId, parameter));
}

bool VelmoraToKvoMapper::requireInRange(bool inRange, const std::string& key,
                                        const std::string& value, const Object& object)
{
    if (!inRange) {
        reportAtMember(velmora::kvoerror::ValueOutOfRange, key, object, key + " " + value);
    }
    return inRange;
}

VelmoraToKvoMapper::Position VelmoraToKvoMapper::declarationPosition(const Object& object) const
{
    // The member that made the object, in the document that declares it ...
    if (const velmora::VarAssignPtr assignment = declaringAssignment(object)) {
        const std::string sourceId = assignmentSourceId(assignment);
        return inImportedFile(
            {assignment->getTargetSegments().back(), sourceId.empty() ? m_sourceId : sourceId},
            object);
    }
    // ... else the name of the object's own declaration ...
    const velmora::ModelDeclPtr& declaration = object.getDeclaration();
    if (declaration) {
        const std::string sourceId = documentSourceId(declaration);
        return inImportedFile(
            {declaration->getNameToken(), sourceId.empty() ? m_sourceId : sourceId}, object);
    }
    // ... else no position.
    return {velmora::Token{}, m_sourceId};
}

velmora::Token VelmoraToKvoMapper::getDeclarationToken(const Object& object)
{
    const velmora::VarAssignPtr assignment = declaringAssignment(object);
    return assignment ? assignment->getTargetSegments().back() : velmora::Token{};
}

void VelmoraToKvoMapper::reportAt(std::uint64_t code, const Object& object)
{
    const Position position = declarationPosition(object);
    reporter().reportError(velmora::Error::create(code, position.token.line, position.token.column,
                                                  position.sourceId));
}

void VelmoraToKvoMapper::warnAt(const Object& object, const std::string& text) const
{
    const Position position = declarationPosition(object);
    const auto placed =
        velmora::Error::create(0, position.token.line, position.token.column, position.sourceId);
    VELMORA_LOG_WARN("{}", velmora::ErrorFormatter().formatMessage(text, *placed));
}

void VelmoraToKvoMapper::reportAt(std::uint64_t code, const Object& object,
                                  const std::string& parameter)
{
    const Position position = declarationPosition(object);
    reporter().reportError(velmora::StringParameterError::create(
        code, position.token.line, position.token.column, position.sourceId, parameter));
}

} // namespace kvovelmora
