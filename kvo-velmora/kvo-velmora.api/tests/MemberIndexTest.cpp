// The member index answers what the object's own typed queries answer, in their order, for
// members of several kinds, one object held by two members, and two objects sharing a class
// table, also when made again after it was forgotten.

#include "kvovelmora/MemberIndex.h"

#include "Scenes.h"

#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/System.h"

#include <gtest/gtest.h>

namespace kvovelmora::test {
namespace {

using velmora::Core::Object;
namespace Bodies = velmora::Physics3D::Bodies;
namespace Charges = velmora::Physics3D::Charges;
namespace Interactions = velmora::Physics3D::Interactions;

// Both listings of the index for T equal the object's own.
template <typename T>
void expectSameAnswers(MemberIndex& index, const Object& object)
{
    EXPECT_EQ(index.fieldsOf<T>(), object.findObjectFieldsOfType<T>());
    EXPECT_EQ(index.entriesOf<T>(), object.findEntriesOfType<T>());
}

void expectSameAnswersForAllKinds(MemberIndex& index, const Object& object)
{
    expectSameAnswers<Object>(index, object);
    expectSameAnswers<Bodies::RigidBody>(index, object);
    expectSameAnswers<Charges::ContactGeometry>(index, object);
    expectSameAnswers<Charges::Box>(index, object);
    expectSameAnswers<Charges::MateConnector>(index, object);
    expectSameAnswers<Interactions::Mate>(index, object);
    expectSameAnswers<Interactions::Hinge>(index, object);
    expectSameAnswers<velmora::Physics3D::System>(index, object);
}

TEST(MemberIndexTest, AnswersAsTheObjectsOwnQueries)
{
    Scenes scenes;
    const auto system = scenes.loadSystem(R"(Scene is Physics3D.System:
    b is Physics3D.Bodies.RigidBody:
        box is Physics3D.Charges.Box
        other is Physics3D.Charges.Box
        p is Physics3D.Charges.MateConnector
    a is Physics3D.Bodies.RigidBody:
        ball is Physics3D.Charges.Sphere
        n is Physics3D.Charges.MateConnector
    inner is Physics3D.System:
        c is Physics3D.Bodies.RigidBody
    hinge is Physics3D.Interactions.Hinge:
        charges: [a.n, b.p]
    again is Physics3D.Bodies.RigidBody
    again: b
)");
    ASSERT_TRUE(system);
    // The body held twice is listed once among the fields, and under both names among the
    // entries, by the object and by the index alike.
    ASSERT_EQ(system->findObjectFieldsOfType<Bodies::RigidBody>().size(), 2u);

    MemberIndexes indexes;
    expectSameAnswersForAllKinds(indexes.of(*system), *system);
    // The bodies' indexes share the class tests made for the system's.
    for (const auto& body : system->findObjectFieldsOfType<Bodies::RigidBody>()) {
        expectSameAnswersForAllKinds(indexes.of(*body), *body);
    }
    // Asked again, after the index is forgotten or all are cleared, the answers stay the same.
    expectSameAnswersForAllKinds(indexes.of(*system), *system);
    indexes.forget(*system);
    expectSameAnswersForAllKinds(indexes.of(*system), *system);
    indexes.clear();
    expectSameAnswersForAllKinds(indexes.of(*system), *system);
}

// The walks visit each T only after loading the next few: with more members of a kind than
// that, interleaved with members of other kinds, they still answer every one in order. Among
// that many fields, a body held twice is still listed once.
TEST(MemberIndexTest, AnswersManyMembersOfMixedKindsInOrder)
{
    std::string text = "Scene is Physics3D.System:\n";
    for (int i = 0; i < 21; ++i) {
        const std::string index = std::to_string(i);
        text += "    b" + index + " is Physics3D.Bodies.RigidBody:\n        p is " +
                "Physics3D.Charges.MateConnector\n";
        if (i % 3 != 0) {
            text += "    h" + index + " is Physics3D.Interactions.Hinge:\n        charges: [b" +
                    index + ".p]\n";
        }
        if (i % 5 == 0) {
            text += "    s" + index + " is Physics3D.System\n";
        }
    }
    text += "    again is Physics3D.Bodies.RigidBody\n    again: b7\n";
    Scenes scenes;
    const auto system = scenes.loadSystem(text);
    ASSERT_TRUE(system);
    ASSERT_EQ(system->findObjectFieldsOfType<Bodies::RigidBody>().size(), 21u);

    MemberIndexes indexes;
    expectSameAnswersForAllKinds(indexes.of(*system), *system);
}

} // namespace
} // namespace kvovelmora::test
