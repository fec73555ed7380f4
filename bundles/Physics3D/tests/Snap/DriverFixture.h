#pragma once

// Mechanisms written as model text, snapped by the whole driver, and the checks every snapped
// mechanism must pass: the connectors of every satisfied mate meet, and every rotation Snap
// wrote has w >= 0.

#include "SnapFixture.h"

#include "velmora/LogCapture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velmora::Physics3D::Snap::test {

// Model text of the members of a mechanism; the mechanism is `mech` below a plain root, so
// paths read "mech.<body>.<connector>".
inline std::string connector(const std::string& name, const std::string& position,
                             const std::string& type = "MateConnector",
                             const std::string& extra = "")
{
    return "            " + name + " is Physics3D.Charges." + type +
           ":\n                position: Math.Vec3.from_xyz(" + position + ")\n" + extra;
}

inline std::string body(const std::string& name, const std::string& lines)
{
    return "        " + name + " is Physics3D.Bodies.RigidBody:\n" + lines;
}

// The body line that places a body where the model says.
inline std::string placedAt(const std::string& position)
{
    return "            kinematics.local_transform.position: Math.Vec3.from_xyz(" + position +
           ")\n";
}

inline const std::string notDynamic = "            is_dynamic: false\n";

inline std::string joint(const std::string& name, const std::string& type,
                         const std::string& charges, const std::string& lines = "")
{
    return "        " + name + " is Physics3D.Interactions." + type + ":\n            charges: [" +
           charges + "]\n" + lines;
}

inline std::string mechanismText(const std::string& members)
{
    return "Test:\n    mech is Physics3D.System:\n" + members;
}

// A model object's own number fields, bit for bit.
inline std::vector<double> transformValues(const Math::AffineTransform& transform)
{
    const auto copy = copyOf(transform);
    const auto p = copy->position();
    const auto q = copy->rotation();
    return {p->x(), p->y(), p->z(), q->x(), q->y(), q->z(), q->w()};
}

// Checks the snapped mates of `snap` (whose hierarchy is built): for every mate `satisfied`
// accepts, its connectors meet in the space of their common ancestor, positions within 1e-9
// and unit main axes within 1e-12. A joint that slides along the main axis (Prismatic,
// Cylindrical) may leave its connectors apart along it; for the mates in `offsetsOnly`
// (satisfied by turning one frame) only the offsets across the main axis are compared.
template <typename Satisfied>
void expectConnectorsMeet(const Snap& snap, Satisfied satisfied,
                          const std::set<std::string>& offsetsOnly = {})
{
    for (const auto& [mate, snapMate] : snap.mates()) {
        if (!satisfied(*snapMate)) {
            continue;
        }
        const auto first = snap.frameOf(*snapMate->first);
        const auto second = snap.frameOf(*snapMate->second);
        const auto ancestor = commonAncestor(first, second);
        ASSERT_TRUE(ancestor) << mate->getName();
        const auto into0 = first->transformToAncestor(ancestor);
        const auto into1 = second->transformToAncestor(ancestor);
        const auto p0 = into0->transform_vec3_point(snapMate->first->position());
        const auto p1 = into1->transform_vec3_point(snapMate->second->position());
        const auto a0 = into0->transform_vec3_vector(snapMate->first->main_axis())->normal();
        const auto a1 = into1->transform_vec3_vector(snapMate->second->main_axis())->normal();
        const bool turnedOnly = offsetsOnly.count(mate->getName()) > 0;
        const bool slides = dynamic_cast<const Interactions::Prismatic*>(mate) ||
                            dynamic_cast<const Interactions::Cylindrical*>(mate);
        auto gap = p1 - p0;
        if (turnedOnly || slides) {
            gap = gap - a1 * gap->dot(a1);
        }
        EXPECT_TRUE(near(gap, vec(0, 0, 0), 1e-9)) << mate->getName();
        if (!turnedOnly) {
            EXPECT_TRUE(near(a0, a1, 1e-12)) << mate->getName();
        }
    }
}

// Every frame's rotation has w >= 0.
inline void expectRotationsWithNonNegativeW(const Snap& snap)
{
    for (const auto& [object, frame] : snap.frames()) {
        const auto rotation = frame->transform->rotation();
        if (rotation) {
            EXPECT_GE(rotation->w(), 0.0) << frame->holderName << " of " << object->getName();
        }
    }
}

// Snaps `mech` of a loaded model with the fixture's solver, recording the trace lines.
class DriverFixture : public SnapFixture {
protected:
    void snapMechanism(const std::string& members)
    {
        load(mechanismText(members));
        const auto system = at<System>("mech");
        ASSERT_TRUE(system);
        log::LogCapture capture;
        m_snap.snap(*system);
        m_lines = capture.texts();
        m_warnings = capture.texts(spdlog::level::warn);
    }

    // The mates satisfied by turning one frame, named by their trace lines.
    std::set<std::string> turnedByOneFrame() const
    {
        std::set<std::string> names;
        for (const auto& [mate, snapMate] : m_snap.mates()) {
            const auto prefix = "Satisfying " + mate->getName() + " by rotating ";
            for (const auto& line : m_lines) {
                if (line.rfind(prefix, 0) == 0 && line.back() == ' ' &&
                    line.find(" and ") == std::string::npos) {
                    names.insert(mate->getName());
                }
            }
        }
        return names;
    }

    void expectPostConditions() const
    {
        expectConnectorsMeet(
            m_snap, [](const SnapMate& snapMate) { return snapMate.done; }, turnedByOneFrame());
        expectRotationsWithNonNegativeW(m_snap);
    }

    std::vector<std::string> m_lines;
    std::vector<std::string> m_warnings;
};

} // namespace velmora::Physics3D::Snap::test
