#pragma once

#include "kvo/AttachmentPair.h"
#include "kvo/ConstraintAngleBasedData.h"
#include "kvo/Defaults.h"
#include "kvo/ElementaryConstraint.h"
#include "kvo/Interaction.h"
#include "kvo/RangeReal.h"

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace kvo {

// A constraint between two bodies (either may be absent: the world), attached to each at a
// frame. Its ordinary rows come in a fixed layout of elementary constraints per kind; its
// controllers (built in, and secondary ones added later) are elementary constraints too, but
// are not among the ordinary ones.
class Constraint : public Interaction {
public:
    enum SolveType {
        DIRECT = 1,
        ITERATIVE = 4,
        DIRECT_AND_ITERATIVE = 5,
    };

    bool getEnable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    int getSolveType() const { return m_solveType; }
    // Types 1 to 5; any other is refused (false, nothing changed).
    bool setSolveType(int solveType);

    // Index 0 or 1; null for the world or any other index.
    RigidBody* getBodyAt(std::size_t index) const;
    AttachmentPair* getAttachmentPair() const { return m_attachmentPair.get(); }

    // The ordinary elementary constraints; null beyond them.
    std::size_t getNumElementaryConstraints() const { return m_numElementary; }
    ElementaryConstraint* getElementaryConstraint(std::size_t index) const;
    // The rows of all ordinary elementary constraints, counted in order.
    std::size_t getNumRows() const;

    // By row counted over the ordinary elementary constraints: refused (false) or NaN beyond
    // them.
    bool setCompliance(double compliance, std::size_t row);
    bool setDamping(double damping, std::size_t row);
    double getCompliance(std::size_t row) const;
    double getDamping(std::size_t row) const;
    RangeReal getForceRange(std::size_t row) const;
    // Every ordinary row.
    void setForceRange(const RangeReal& range);

    // Calls `visit` with each built-in controller of the joint's free coordinates that has been
    // made (each is made at its first request), per coordinate in the order motor, range, lock,
    // friction; makes none. None for a joint without free coordinates.
    using ControllerVisitor = std::function<void(ElementaryConstraint&)>;
    virtual void forEachBuiltInController(const ControllerVisitor& visit) const;

    // Secondary controllers in add order, named by the add. Refused (false): a null
    // controller or one already added.
    bool addSecondaryConstraint(const Name& name, ElementaryConstraint* controller);
    std::size_t getNumSecondaryConstraints() const { return m_secondary.size(); }
    ElementaryConstraint* getSecondaryConstraint(std::size_t index) const;
    // The first of the name, null for none.
    ElementaryConstraint* getSecondaryConstraint(const Name& name) const;

protected:
    // A null frame stands for an identity frame.
    Constraint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);

    // Appends an ordinary elementary constraint whose rows act on the given axes.
    void addRows(Dof::Kind kind, std::initializer_list<Dof::Axis> axes);
    // Appends a free coordinate to the attachment pair; the data a controller of it works on.
    ConstraintAngleBasedData addAngle(Angle::Type type);

private:
    // The elementary constraint holding an ordinary row, and the row inside it.
    std::pair<ElementaryConstraint*, std::size_t> findRow(std::size_t row) const;
    std::span<const ElementaryConstraintRef> elementary() const
    {
        return {m_elementary.data(), m_numElementary};
    }

    bool m_enable = true;
    int m_solveType = defaults::solveType;
    AttachmentPairRef m_attachmentPair;
    // In place: no joint kind has more than two groups of rows.
    std::array<ElementaryConstraintRef, 2> m_elementary;
    std::size_t m_numElementary = 0;
    std::vector<ElementaryConstraintRef> m_secondary;
};

using ConstraintRef = ref_ptr<Constraint>;
using ConstraintRefVector = std::vector<ConstraintRef>;

} // namespace kvo
