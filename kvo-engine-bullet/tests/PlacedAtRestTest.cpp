// Piles placed at rest stay so: a board on three or four legs, loose or locked to it, bare or
// loaded, and columns of cubes placed touching or dropped a little apart come to rest and stand
// where they were put; a column at rest solved whole for its creep stays at rest.

#include "Floors.h"
#include "Scene.h"
#include "kvo/LockJoint.h"
#include "kvoCollide/Cylinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// The angle a body's rotation turns it by.
double turned(const kvo::RigidBody* body)
{
    const kvo::Quat q = body->getFrame()->getRotate();
    return 2.0 * std::asin(std::min(1.0, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z)));
}

struct Table {
    int legs;
    double side;
    double tall;
    bool loaded;
};

// A board 1 × 0.6 × 0.04 m on the table's square legs placed upright on the floor, locked to the
// board or loose, loaded with a 0.1 m cube and a standing can if the table says, every body of
// the default density; the board.
kvo::RigidBody* placeTable(Scene& scene, const Table& t, bool locked, Floor floor = Floor::box)
{
    floorOf(scene, floor);
    kvo::RigidBody* board = weighByShape(scene.body(
        "board", new kvoCollide::Box(kvo::Vec3(0.5, 0.3, 0.02)), kvo::Vec3(0, 0, t.tall + 0.02)));
    const double x = 0.5 - t.side / 2;
    const double y = 0.3 - t.side / 2;
    std::vector<kvo::Vec3> feet = {{-x, -y, 0}, {-x, y, 0}, {x, 0, 0}};
    if (t.legs == 4) {
        feet = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
    }
    for (const kvo::Vec3& foot : feet) {
        kvo::RigidBody* leg = weighByShape(
            scene.body("leg", new kvoCollide::Box(kvo::Vec3(t.side / 2, t.side / 2, t.tall / 2)),
                       kvo::Vec3(foot.x, foot.y, t.tall / 2)));
        if (locked) {
            scene.assembly->add(new kvo::LockJoint(board, frameAt(kvo::Vec3(foot.x, foot.y, -0.02)),
                                                   leg, frameAt(kvo::Vec3(0, 0, t.tall / 2))));
        }
    }
    if (t.loaded) {
        const double top = t.tall + 0.04;
        weighByShape(scene.body("cube", new kvoCollide::Box(kvo::Vec3(0.05, 0.05, 0.05)),
                                kvo::Vec3(0.2, 0.1, top + 0.05)));
        // A cylinder's axis is its y axis: turned upright.
        weighByShape(
            scene.body("can", new kvoCollide::Cylinder(0.035, 0.12),
                       kvo::Vec3(-0.2, -0.1, top + 0.06), kvo::RigidBody::DYNAMICS,
                       kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), std::numbers::pi / 2)));
    }
    return board;
}

// Steps the scene for 20 s: the board stays within 1 mm and 5 mrad of where it was placed, at
// every step from the `settled` one on.
void expectBoardStays(Scene& scene, const kvo::RigidBody* board, long settled = 0)
{
    const kvo::Vec3 start = position(board);
    const long steps = std::lround(20.0 / scene.simulation->getTimeStep());
    for (long step = 1; step <= steps; ++step) {
        scene.simulation->stepForward();
        if (step < settled) {
            continue;
        }
        ASSERT_LT((position(board) - start).length(), 1e-3) << "at step " << step;
        ASSERT_LT(turned(board), 5e-3) << "at step " << step;
    }
}

// A board on its legs, loose or locked to it: the table, the floor, the step, and how fast the
// table is tossed up as it starts. Each is a test of its own, which CTest and the test program's
// shards spread over the cores.
struct Board {
    Table table;
    bool locked;
    Floor floor;
    double step;
    double toss;
};

class BoardOnLegsTest : public testing::TestWithParam<Board> {};

TEST_P(BoardOnLegsTest, StaysWherePlaced)
{
    // Loose legs: four legs hold the board in more ways than one. A pile whose rows all count as
    // settled while its bodies still rock was left to the sweeps, the rock grew from step to
    // step, and the board walked off at 1/240 s and fell at 60 Hz.
    // Locked legs make one articulation on a floating base: its bend over the step is held by the
    // contact and friction rows of every leg on the six coordinates of its base. Straightened by
    // passes over those rows, it moved the board a little in every step (2-6 mm in 20 s at
    // 1/240 s). Its contacts bounced by the velocities the step's gravity had already sped up: at
    // 60 Hz the board, which falls g h² / 2 into the box floor in its first step, closed at
    // 2 g h (0.33 m/s), above the restitution's threshold, bounced, and hopped on the floor for
    // ever, 2-15 mm high, walking off (16 mm in the first second). Its legs, looked ahead by
    // their velocities alone, found the floor they stood on only once they were in it. Tossed up
    // at 0.3 m/s, it hopped on for ever as well, 0.17 m away after 20 s, once it was no longer
    // let into the floor.
    const Board& c = GetParam();
    Scene scene;
    scene.simulation->setTimeStep(c.step);
    kvo::RigidBody* board = placeTable(scene, c.table, c.locked, c.floor);
    long settled = 0;
    if (c.toss > 0.0) {
        for (const kvo::RigidBodyRef& body : scene.assembly->getRigidBodies()) {
            if (body->getMotionControl() == kvo::RigidBody::DYNAMICS) {
                body->setVelocity(kvo::Vec3(0, 0, c.toss));
            }
        }
        settled = std::lround(1.0 / c.step);
    }
    expectBoardStays(scene, board, settled);
}

std::string nameOf(const Board& c)
{
    const auto mm = [](double metres) { return std::to_string(std::lround(metres * 1000)); };
    const char* floors[] = {"Box", "Hull", "Mesh", "Terrain"};
    return std::string(c.locked ? "Locked" : "Loose") + std::to_string(c.table.legs) + "Legs" +
           mm(c.table.side) + "By" + mm(c.table.tall) + "mm" + (c.table.loaded ? "Loaded" : "") +
           "On" + floors[static_cast<int>(c.floor)] + "At" +
           std::to_string(std::lround(1.0 / c.step)) + "Hz" +
           (c.toss > 0.0 ? "Tossed" + mm(c.toss) + "mmPerS" : "");
}

void PrintTo(const Board& c, std::ostream* out)
{
    *out << nameOf(c);
}

// At 1/60 s, 1/240 s and 1 ms: seven tables on loose legs on a box floor; three tables on locked
// legs on a box floor, the loaded one on a mesh and on a terrain, and a bare one tossed up at
// 0.3 m/s (from 1 s on).
std::vector<Board> boards()
{
    std::vector<Board> cases;
    for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
        for (const Table& t :
             {Table{4, 0.05, 0.7, false}, Table{4, 0.05, 0.7, true}, Table{4, 0.05, 0.3, false},
              Table{4, 0.05, 0.3, true}, Table{4, 0.1, 0.5, true}, Table{3, 0.05, 0.7, true},
              Table{3, 0.1, 0.3, false}}) {
            cases.push_back({t, false, Floor::box, h, 0.0});
        }
        for (const Table& t :
             {Table{4, 0.05, 0.3, false}, Table{3, 0.05, 0.3, false}, Table{4, 0.05, 0.7, true}}) {
            cases.push_back({t, true, Floor::box, h, 0.0});
        }
        for (const Floor floor : {Floor::mesh, Floor::terrain}) {
            cases.push_back({{4, 0.05, 0.7, true}, true, floor, h, 0.0});
        }
        cases.push_back({{4, 0.05, 0.3, false}, true, Floor::box, h, 0.3});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(PlacedAtRest, BoardOnLegsTest, testing::ValuesIn(boards()),
                         [](const testing::TestParamInfo<Board>& board) {
                             return nameOf(board.param);
                         });

TEST(PlacedAtRestTest, ColumnsOfCubesComeToRest)
{
    // Ten 0.1 m cubes of 1000 and of 700 kg/m³ (wood), placed touching or dropped 1 mm apart,
    // at 1/60 s and 0.5 ms: the column stands (every cube within 1 mm of its axis) and comes to
    // rest (its top cube slower than 1e-5 m/s over the last of its seconds). A column's rows all
    // counted as settled while its cubes still rocked: the wooden column placed touching never
    // came to rest at 60 Hz (its top cube at up to 7 mm/s after 30 s), and the column dropped
    // at 0.5 ms still moved at 0.2 mm/s after 2.5 s.
    struct Column {
        double density;
        double gap;
        double step;
        double seconds;
    };
    const Column columns[] = {{700, 0.0, 1.0 / 60.0, 20},
                              {1000, 0.001, 1.0 / 60.0, 20},
                              {1000, 0.001, 5e-4, 4},
                              {700, 0.0, 5e-4, 4}};
    for (const Column& c : columns) {
        SCOPED_TRACE(testing::Message()
                     << c.density << " kg/m³, gap " << c.gap << ", step " << c.step);
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        scene.ground();
        kvo::MaterialRef material(new kvo::Material("cube"));
        material->getBulkMaterial()->setDensity(c.density);
        std::vector<kvo::RigidBody*> cubes;
        for (int i = 0; i < 10; ++i) {
            kvo::RigidBody* cube =
                scene.body("cube", new kvoCollide::Box(kvo::Vec3(0.05, 0.05, 0.05)),
                           kvo::Vec3(0, 0, 0.05 + c.gap * (i + 1) + 0.1 * i));
            cube->getGeometries().front()->setMaterial(material.get());
            cubes.push_back(weighByShape(cube));
        }
        scene.run(c.seconds - 1.0);
        double fastest = 0.0;
        for (long i = 0; i < std::lround(1.0 / c.step); ++i) {
            scene.simulation->stepForward();
            fastest = std::max(fastest, cubes.back()->getVelocity().length());
        }
        EXPECT_LT(fastest, 1e-5);
        for (const kvo::RigidBody* cube : cubes) {
            EXPECT_LT(std::hypot(position(cube).x, position(cube).y), 1e-3);
        }
    }
}

TEST(PlacedAtRestTest, ColumnSolvedWholeStaysAtRest)
{
    // A column of eight 0.4 m boxes at rest, rocked about its foot at 5e-8 rad/s (its top box at
    // 1.5e-7 m/s, slower than any row's settled tolerance but faster than a resting stack's
    // bodies may move), is solved whole once and stays at rest: the steps after it start from
    // what holds the boxes still. Started from the solve's own impulses, each step rocked it
    // back by half the rock it took out, and it was solved whole every other step.
    Scene scene;
    scene.ground();
    std::vector<kvo::RigidBody*> boxes;
    for (int i = 0; i < 8; ++i) {
        boxes.push_back(weighByShape(scene.body(
            "box", new kvoCollide::Box(kvo::Vec3(0.2, 0.2, 0.2)), kvo::Vec3(0, 0, 0.2 + 0.4 * i))));
    }
    scene.run(2.0);
    const double rock = 5e-8;
    for (kvo::RigidBody* box : boxes) {
        box->setAngularVelocity(kvo::Vec3(0, rock, 0));
        box->setVelocity(kvo::Vec3(rock * position(box).z, 0, 0));
    }
    scene.simulation->stepForward();
    double fastest = 0.0;
    for (int i = 0; i < 30; ++i) {
        scene.simulation->stepForward();
        fastest = std::max(fastest, boxes.back()->getVelocity().length());
    }
    EXPECT_LT(fastest, 1e-8);
}

} // namespace
} // namespace kvoBullet::test
