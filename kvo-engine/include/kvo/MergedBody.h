#pragma once

#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/ref_ptr.h"
#include "kvoStream/Serializable.h"

#include <vector>

namespace kvo {

// Rigid bodies joined into one by edge interactions between pairs of them.
class MergedBody : public Referenced, public kvoStream::Serializable {
public:
    // An edge that joins two bodies and adds nothing between them.
    class EmptyEdgeInteraction : public Referenced {
    public:
        // std::invalid_argument for a null body.
        EmptyEdgeInteraction(RigidBody* body1, RigidBody* body2);
        RigidBody* getRigidBody1() const { return m_body1.get(); }
        RigidBody* getRigidBody2() const { return m_body2.get(); }

    private:
        RigidBodyRef m_body1;
        RigidBodyRef m_body2;
    };
    using EmptyEdgeInteractionRef = ref_ptr<EmptyEdgeInteraction>;

    MergedBody() = default;

    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }

    // False for a null edge or one already added.
    bool add(EmptyEdgeInteraction* edge);
    const std::vector<EmptyEdgeInteractionRef>& getEdgeInteractions() const { return m_edges; }
    // The bodies of the edges, each once, in the order they first appear.
    RigidBodyRefVector getRigidBodies() const;

private:
    Name m_name;
    std::vector<EmptyEdgeInteractionRef> m_edges;
};

using MergedBodyRef = ref_ptr<MergedBody>;

} // namespace kvo
