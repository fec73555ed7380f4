#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <string>
#include <vector>

namespace velmora {

// One "with <Trait>" line of a model body. The analysis binds the trait model and copies the
// trait's annotations and members into it, so every implementing model has its own copies.
class TraitImpl : public Node, public std::enable_shared_from_this<TraitImpl> {
public:
    static TraitImplPtr create(std::vector<Token> traitSegments);

    const std::vector<Token>& getSegments() const { return m_segments; }

    ModelDeclPtr getTraitModel() const { return m_traitModel; }
    void setTraitModel(ModelDeclPtr model) { m_traitModel = std::move(model); }
    // The implementation made for the trait model's own base model.
    TraitImplPtr getBaseTrait() const { return m_baseTrait; }
    void setBaseTrait(TraitImplPtr baseTrait) { m_baseTrait = std::move(baseTrait); }
    ModelDeclPtr getOwningModel() const { return m_owningModel; }
    void setOwningModel(ModelDeclPtr model) { m_owningModel = std::move(model); }

    void addAnnotation(AnnotationPtr annotation) { m_annotations.push_back(std::move(annotation)); }
    void addMember(NodePtr member) { m_members.push_back(std::move(member)); }
    const std::vector<AnnotationPtr>& getAnnotations() const { return m_annotations; }
    const std::vector<NodePtr>& getMembers() const { return m_members; }
    // Empties both taken-over lists, so that a new analysis can fill them afresh.
    void clearTakenOver();

    // The owning model's source id; empty without an owning model.
    std::string getSourceId() const;

    TraitImplPtr asTraitImpl() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops the trait model, the base trait and the owning model, then unbinds the annotations
    // and the copied members (not the methods, which stay the trait model's).
    void unbind() override;

protected:
    explicit TraitImpl(std::vector<Token> traitSegments);

private:
    std::vector<Token> m_segments;
    ModelDeclPtr m_traitModel;
    TraitImplPtr m_baseTrait;
    std::vector<AnnotationPtr> m_annotations;
    std::vector<NodePtr> m_members;
    ModelDeclPtr m_owningModel;
};

} // namespace velmora
