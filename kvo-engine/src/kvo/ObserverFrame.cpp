/*
 * Attaches observer frames to bodies and gathers the bodies that a merged body's edges join.
 */
#include "kvo/ObserverFrame.h"
#include "kvo/MergedBody.h"
#include "kvo/RigidBody.h"

#include <algorithm>
#include <stdexcept>

namespace kvo {

ObserverFrame::ObserverFrame(RigidBody* body, const AffineMatrix4x4& transform)
    : m_frame(new Frame())
    , m_body(body)
{
    m_frame->setLocalMatrix(transform);
    // Under the body's frame the transform is relative to the body; without a body the frame has
    // no parent and the transform is in world terms.
    m_frame->setParent(body ? body->getFrame() : nullptr);
}

MergedBody::EmptyEdgeInteraction::EmptyEdgeInteraction(RigidBody* body1, RigidBody* body2)
    : m_body1(body1)
    , m_body2(body2)
{
    if (!body1 || !body2) {
        throw std::invalid_argument("merged body edge: null rigid body");
    }
}

bool MergedBody::add(EmptyEdgeInteraction* edge)
{
    // Duplicates are judged by pointer, so two distinct edges between the same bodies are both
    // kept.
    if (!edge || std::find(m_edges.begin(), m_edges.end(), edge) != m_edges.end()) {
        return false;
    }
    m_edges.emplace_back(edge);
    return true;
}

RigidBodyRefVector MergedBody::getRigidBodies() const
{
    RigidBodyRefVector bodies;
    for (const auto& edge : m_edges) {
        // Bodies are listed once, in order of first appearance: edges (A, B) and (B, C) give A, B,
        // C.
        for (auto* body : {edge->getRigidBody1(), edge->getRigidBody2()}) {
            if (std::find(bodies.begin(), bodies.end(), body) == bodies.end()) {
                bodies.emplace_back(body);
            }
        }
    }
    return bodies;
}

} // namespace kvo
