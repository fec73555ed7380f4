#include "velmora/TraitImpl.h"

#include "velmora/Annotation.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

TraitImpl::TraitImpl(std::vector<Token> traitSegments)
    : Node(NodeType::TraitImpl)
    , m_segments(std::move(traitSegments))
{}

TraitImplPtr TraitImpl::create(std::vector<Token> traitSegments)
{
    return makeShared<TraitImpl>(std::move(traitSegments));
}

std::string TraitImpl::getSourceId() const
{
    return m_owningModel ? m_owningModel->getSourceId() : std::string();
}

void TraitImpl::clearTakenOver()
{
    m_annotations.clear();
    m_members.clear();
}

void TraitImpl::accept(NodeVisitor& visitor)
{
    visitor.visitTraitImpl(shared_from_this());
}

void TraitImpl::unbind()
{
    m_traitModel.reset();
    // The base trait implementation is made by the analysis and holds copies of its
    // trait's members, whose links would otherwise keep the documents alive.
    if (m_baseTrait) {
        m_baseTrait->unbind();
    }
    m_baseTrait.reset();
    m_owningModel.reset();
    for (const auto& annotation : m_annotations) {
        annotation->unbind();
    }
    // The methods taken over are the trait model's own, unbound with it: a trait model whose
    // analysis is shared is never unbound by an implementation of another analysis.
    for (const auto& member : m_members) {
        if (!member->isMethodDeclaration()) {
            member->unbind();
        }
    }
}

} // namespace velmora
