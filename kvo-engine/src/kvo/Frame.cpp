/*
 * Keeps a tree of coordinate frames, each holding a rotation and translation relative to its
 * parent and a count of its children. World values are computed on request by recursing up to the
 * root, so a moved parent needs no update of its descendants.
 */
#include "kvo/Frame.h"

namespace kvo {

Frame::~Frame()
{
    if (m_parent) {
        --m_parent->m_children;
    }
}

bool Frame::setParent(Frame* parent)
{
    if (parent == this) {
        return false;
    }
    // A frame with no children cannot be an ancestor of anything, so the walk up from the new
    // parent is needed only when the count is nonzero.
    if (m_children != 0) {
        for (const Frame* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
            if (ancestor == this) {
                return false;
            }
        }
    }
    // Setting the same parent again adds one and takes one away, leaving its count unchanged.
    if (parent) {
        ++parent->m_children;
    }
    if (m_parent) {
        --m_parent->m_children;
    }
    m_parent = parent;
    return true;
}

void Frame::setLocalRotate(const Quat& rotation)
{
    m_rotation = rotation.normalized();
}

void Frame::setLocalTranslate(const Vec3& translation)
{
    m_translation = translation;
}

void Frame::setLocalMatrix(const AffineMatrix4x4& matrix)
{
    setLocalRotate(matrix.getRotate());
    setLocalTranslate(matrix.getTranslate());
}

AffineMatrix4x4 Frame::getLocalMatrix() const
{
    return AffineMatrix4x4(m_rotation, m_translation);
}

AffineMatrix4x4 Frame::getMatrix() const
{
    return m_parent ? getLocalMatrix() * m_parent->getMatrix() : getLocalMatrix();
}

Quat Frame::getRotate() const
{
    // Quaternions compose parent first, the reverse of the matrix product in getMatrix().
    return m_parent ? (m_parent->getRotate() * m_rotation).normalized() : m_rotation;
}

Vec3 Frame::getTranslate() const
{
    return getMatrix().getTranslate();
}

} // namespace kvo
