#pragma once

// Support for the solver tests: the state a failed solver must leave untouched, and the
// placement of a connector in the top system's space.

#include "SnapFixture.h"

#include "../../src/Snap/Solvers.h"

#include "velmora/LogCapture.h"

#include <bit>
#include <cstdint>

namespace velmora::Physics3D::Snap::test {

// The bits of every frame's local transform and of the given connectors' fields.
using Bits = std::vector<std::uint64_t>;

class SolverFixture : public SnapFixture {
protected:
    Bits bits(const std::vector<std::string>& connectors) const
    {
        Bits result;
        const auto add = [&](double value) {
            result.push_back(std::bit_cast<std::uint64_t>(value));
        };
        const auto addVec = [&](const std::shared_ptr<Math::Vec3>& v) {
            add(v->x());
            add(v->y());
            add(v->z());
        };
        for (const auto& [object, frame] : m_snap.frames()) {
            addVec(frame->transform->position());
            const auto rotation = frame->transform->rotation();
            add(rotation->x());
            add(rotation->y());
            add(rotation->z());
            add(rotation->w());
        }
        for (const auto& path : connectors) {
            const auto connector = at<Charges::MateConnector>(path);
            addVec(connector->position());
            addVec(connector->main_axis());
            addVec(connector->normal());
        }
        return result;
    }

    // The connector's position, resp. main axis, in the space of the system at `space`.
    std::shared_ptr<Math::Vec3> pointOf(const std::string& path,
                                        const std::string& space = "mech") const
    {
        const auto connector = at<Charges::MateConnector>(path);
        return m_snap.frameOf(*connector)
            ->transformToAncestor(frame(space))
            ->transform_vec3_point(connector->position());
    }

    std::shared_ptr<Math::Vec3> axisOf(const std::string& path,
                                       const std::string& space = "mech") const
    {
        const auto connector = at<Charges::MateConnector>(path);
        return m_snap.frameOf(*connector)
            ->transformToAncestor(frame(space))
            ->transform_vec3_vector(connector->main_axis());
    }

    // A degree of freedom of the kind that the mate at `mate` leaves to the frame at `frame`
    // through the connector at `connector`, limited by the mate's ranges.
    std::shared_ptr<SnapDOF> dof(int kind, const std::string& connector,
                                 const std::string& framePath, const std::string& mate) const
    {
        const auto record = snapMate(mate);
        auto made =
            SnapDOF::create(kind, at<Charges::MateConnector>(connector), frame(framePath), record);
        if (record) {
            made->rotationalRanges = record->rotationalRanges;
            made->linearRanges = record->linearRanges;
        }
        return made;
    }
};

// The trace lines without the moves' own lines ("Rotating ..." and "Updating transform ...").
inline std::vector<std::string> solverLines(const log::LogCapture& capture)
{
    std::vector<std::string> lines;
    for (const auto& line : capture.texts(spdlog::level::trace)) {
        if (line.rfind("Rotating ", 0) != 0 && line.rfind("Updating transform of ", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// A range of the given type between the two connectors.
inline std::string rangeText(const std::string& name, const std::string& type,
                             const std::string& charges, const std::string& start,
                             const std::string& end)
{
    return "        " + name + " is Physics3D.Interactions." + type +
           ":\n            charges: " + charges + "\n            start: " + start +
           "\n            end: " + end + "\n";
}

} // namespace velmora::Physics3D::Snap::test
