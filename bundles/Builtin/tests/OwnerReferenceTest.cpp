// Models whose members refer to the objects that own them: the members read as their owners,
// and every object goes when the load's root and context are let go.

#include "velmora/BuiltinBundles.h"

#include "velmora/LoadingContext.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Charges/Material.h"
#include "velmora/Physics3D/Charges/Box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Testing::valueAt;

// One model text and the dotted path of a member that leads back to the root. The path needs at
// least one dot, because the part before the last one names the object that holds the reference.
struct OwnerCase {
    const char* name;
    const char* text;
    // The member that refers to the root.
    const char* member;
    // Whether the analysis reports an error (the evaluation goes on all the same).
    bool reportsAnError;
};

// The owner's value: an array member refers to it in its first element.
std::shared_ptr<Core::Object> referredObject(const Core::Object& root, const std::string& member)
{
    // The array must not be empty, as front() is taken unchecked; the array cases here list one
    // element, the owner.
    const auto value = valueAt(root, member);
    return value.isArray() ? value.asArray().front().asObject() : value.asObject();
}

// Each case closes a loop: the root owns a member, and something beneath that member refers to the
// root. Were that reference an owning one, the two would keep each other alive after the load is
// let go.
TEST(OwnerReferences, AModelReferringToItselfIsFreedWithItsRootAndContext)
{
    // The cases differ in how the reference arises, by name, by "this", through inheritance or a
    // trait, inside an array or an initializer, from a native's result, or by "becomes", while the
    // checks on the outcome are the same.
    const std::vector<OwnerCase> cases = {
        {"a const model named in its member's member",
         "const M2 is Physics.Charges.Material:\n"
         "    ground is Physics3D.Charges.Box:\n"
         "        material: M2\n",
         "ground.material", false},
        {"this of the owner",
         "M is Physics.Charges.Material:\n"
         "    ground is Physics3D.Charges.Box\n"
         "    ground.material: this\n",
         "ground.material", false},
        {"this of the owner, inherited",
         "Base is Physics.Charges.Material:\n"
         "    ground is Physics3D.Charges.Box\n"
         "    ground.material: this\n"
         "M is Base:\n"
         "    density: 2\n",
         "ground.material", false},
        {"this of the owner, from a trait",
         "trait T:\n"
         "    ground is Physics3D.Charges.Box\n"
         "    ground.material: this\n"
         "M is Physics.Charges.Material:\n"
         "    with T\n",
         "ground.material", false},
        {"the grand-owner",
         "const M2 is Physics.Charges.Material:\n"
         "    body is Physics3D.Bodies.RigidBody:\n"
         "        box is Physics3D.Charges.Box:\n"
         "            material: M2\n",
         "body.box.material", false},
        {"an array of references to the owner",
         "const B is Physics3D.Bodies.RigidBody:\n"
         "    lock is Physics.KinematicLock\n"
         "    lock.bodies: [this]\n",
         "lock.bodies", false},
        {"an initializer's array referring to the owner",
         "B is Physics3D.Bodies.RigidBody:\n"
         "    lock is Physics.KinematicLock: {[this]}\n",
         "lock.bodies", false},
        {"a native's result referring to the owner",
         "In is Physics.Signals.BoolInput:\n"
         "    sig is Physics.Signals.BoolInputSignal: "
         "Physics.Signals.BoolInputSignal.create(true, this)\n",
         "sig.target", false},
        {"a member that becomes the const model holding it (a model cycle, reported)",
         "G is Physics3D.Charges.Box:\n"
         "    material becomes M2\n"
         "const M2 is Physics.Charges.Material:\n"
         "    ground is G\n",
         "ground.material", true},
    };
    for (const auto& [name, text, member, reportsAnError] : cases) {
        SCOPED_TRACE(name);
        // Weak pointers declared outside the block watch the objects without keeping them alive.
        std::weak_ptr<Core::Object> root;
        std::weak_ptr<Core::Object> referrer;
        {
            // The end of this block is the step being tested: the loaded root is released first,
            // then the loading context, in reverse order of declaration.
            Testing::LoadingContext loading({});
            registerBuiltinBundles(loading.context());
            const auto loaded = loading.load(text);
            ASSERT_TRUE(loaded);
            // The model cycle is reported, yet the load must still give a root whose member refers
            // to it, so the checks below hold for this case too.
            if (reportsAnError) {
                EXPECT_FALSE(loading.errors().empty());
            } else {
                loading.expectNoErrors();
            }
            const std::string path = member;
            EXPECT_EQ(referredObject(*loaded, path), loaded);
            root = loaded;
            // Cutting at the last dot gives the holder of the reference: "body.box.material" gives
            // "body.box", and "lock.bodies" gives "lock".
            referrer = loaded->resolveObjectPath(path.substr(0, path.rfind('.')));
            // A weak pointer that was given no object is expired as well, so without this check
            // the last expectation could pass for a path that was not found.
            ASSERT_FALSE(referrer.expired());
        }
        // Both have to be gone: the root, and the object beneath it that referred to it.
        EXPECT_TRUE(root.expired());
        EXPECT_TRUE(referrer.expired());
    }
}

TEST(OwnerReferences, ASubObjectKeptAloneKeepsItsOwnMembersAndLosesItsOwners)
{
    // Declared outside the block so that this one sub-object outlives the root and the context.
    std::shared_ptr<Physics3D::Charges::Box> ground;
    {
        Testing::LoadingContext loading({});
        registerBuiltinBundles(loading.context());
        const auto loaded = loading.load("const M2 is Physics.Charges.Material:\n"
                                         "    ground is Physics3D.Charges.Box:\n"
                                         "        material: M2\n");
        ASSERT_TRUE(loaded);
        ground =
            std::dynamic_pointer_cast<Physics3D::Charges::Box>(loaded->resolveObjectPath("ground"));
        ASSERT_TRUE(ground);
        // While the owner lives, the reference resolves to it. This makes the null below the
        // effect of the owner's end and not of a failed load.
        EXPECT_EQ(ground->material(), loaded);
    }
    // The reference did not keep the owner alive. Once the owner is gone it reads as null through
    // the typed accessor and as undefined through the dynamic one.
    EXPECT_EQ(ground->material(), nullptr);
    EXPECT_TRUE(ground->getDynamic("material").isUndefined());
    // The size belongs to the box itself, so it survives with it; its x of 1.0 is a default, as
    // the text sets none.
    ASSERT_TRUE(ground->size());
    EXPECT_EQ(ground->size()->getDynamic("x"), Core::Any(1.0));
}

} // namespace
} // namespace velmora
