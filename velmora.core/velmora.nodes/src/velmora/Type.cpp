/*
 * Decides whether one model can stand where another is expected, by a depth-first walk over its
 * bound traits and base models. A model converts to itself, since the walk starts with it.
 */
#include "velmora/Type.h"

#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"

#include <unordered_set>
#include <vector>

namespace velmora {

bool Type::isModelConvertibleTo(const ModelDeclaration& model, const TypePtr& target)
{
    if (!target || !target->isModelDeclaration()) {
        return false;
    }
    // Every model reachable through bound trait models and base models, each
    // visited once, so that cyclic model text ends the walk.
    std::unordered_set<const ModelDeclaration*> seen;
    std::vector<const ModelDeclaration*> pending{&model};
    while (!pending.empty()) {
        const ModelDeclaration* current = pending.back();
        pending.pop_back();
        if (!seen.insert(current).second) {
            continue;
        }
        // Nodes are compared by identity, so two models of the same name do not convert.
        if (static_cast<const Type*>(current) == target.get()) {
            return true;
        }
        if (const auto& base = current->getBaseModel()) {
            pending.push_back(base.get());
        }
        const auto& traits = current->getTraits();
        // Pushed in reverse, so the stack yields traits in listed order, all before the base
        // model.
        for (auto trait = traits.rbegin(); trait != traits.rend(); ++trait) {
            if (const auto traitModel = (*trait)->getTraitModel()) {
                pending.push_back(traitModel.get());
            }
        }
    }
    return false;
}

} // namespace velmora
