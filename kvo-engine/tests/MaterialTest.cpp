// Materials, contact materials with their friction models, and the material manager.

#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/ContactMaterial.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvoSDK/MaterialManager.h"
#include "kvoSDK/Simulation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kvo {
namespace {

// Drives the material manager and the friction models through their public calls, with each test
// building its own objects so that no state passes between tests. A manager holds a list of
// materials and a list of contact materials, and adding a contact material also brings in the
// materials of its pair. The later tests leave the manager out and check one contact material's
// stored values, then what each friction model class reports when new.
TEST(MaterialTest, ManagerAddsOnceInInsertionOrder)
{
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    auto* manager = simulation->getMaterialManager();
    EXPECT_TRUE(manager->getMaterialVector().empty());
    EXPECT_TRUE(manager->getContactMaterialVector().empty());

    // The names run against the order of adding, so the expected list {b, a} tells insertion order
    // from an order by name.
    MaterialRef b(new Material("b"));
    MaterialRef a(new Material("a"));
    EXPECT_TRUE(manager->add(b.get()));
    EXPECT_TRUE(manager->add(a.get()));
    // Adding the same material again still returns true: the result says that the manager holds
    // it, not that the list grew.
    EXPECT_TRUE(manager->add(b.get()));
    // add is overloaded for materials and contact materials, so a bare nullptr would be ambiguous;
    // the cast picks the overload.
    EXPECT_FALSE(manager->add(static_cast<Material*>(nullptr)));
    EXPECT_EQ(manager->getMaterialVector(), (std::vector<MaterialRef>{b, a}));
}

TEST(MaterialTest, BothOrdersOfAPairShareOneContactMaterial)
{
    kvoSDK::MaterialManagerRef manager(new kvoSDK::MaterialManager());
    MaterialRef steel(new Material("steel"));
    MaterialRef rubber(new Material("rubber"));
    MaterialRef ice(new Material("ice"));

    // A plain lookup creates nothing and gives null for a pair that has no contact material yet.
    EXPECT_EQ(manager->getContactMaterial(steel.get(), rubber.get()), nullptr);
    auto* contact = manager->getOrCreateContactMaterial(steel.get(), rubber.get());
    ASSERT_NE(contact, nullptr);
    // Get-or-create adds both materials.
    EXPECT_EQ(manager->getMaterialVector(), (std::vector<MaterialRef>{steel, rubber}));
    EXPECT_EQ(manager->getOrCreateContactMaterial(rubber.get(), steel.get()), contact);
    EXPECT_EQ(manager->getContactMaterial(rubber.get(), steel.get()), contact);
    EXPECT_EQ(manager->getContactMaterialVector().size(), 1u);

    // Another contact material for the same pair is refused; its own pair is new.
    ContactMaterialRef rival(new ContactMaterial(rubber.get(), steel.get()));
    EXPECT_FALSE(manager->add(rival.get()));
    // Adding the very object already held for the pair succeeds and changes nothing, unlike the
    // rival object just before it.
    EXPECT_TRUE(manager->add(contact));
    // A material may be paired with itself, which describes contact between two bodies of the same
    // material.
    ContactMaterialRef self(new ContactMaterial(ice.get(), ice.get()));
    EXPECT_TRUE(manager->add(self.get()));
    EXPECT_EQ(manager->getContactMaterial(ice.get(), ice.get()), self.get());
    // The third material is ice, which was not added by itself: it came in with its contact
    // material.
    EXPECT_EQ(manager->getMaterialVector().size(), 3u);
    EXPECT_EQ(manager->getContactMaterialVector().size(), 2u);

    // Null is handled in two ways: creating a contact material throws, while add just returns
    // false.
    EXPECT_THROW(manager->getOrCreateContactMaterial(nullptr, steel.get()), std::invalid_argument);
    EXPECT_THROW(ContactMaterial(steel.get(), nullptr), std::invalid_argument);
    EXPECT_FALSE(manager->add(static_cast<ContactMaterial*>(nullptr)));
}

TEST(MaterialTest, EveryPairAmongManyMaterialsFindsItsOwnContactMaterial)
{
    kvoSDK::MaterialManagerRef manager(new kvoSDK::MaterialManager());
    std::vector<MaterialRef> materials;
    for (int i = 0; i < 6; ++i) {
        materials.emplace_back(new Material(Name("m" + std::to_string(i))));
    }
    // Every pair but (0, 5), each added in the order (higher, lower) once.
    for (std::size_t i = 0; i < materials.size(); ++i) {
        // Starting at j = 0 and ending at j = i takes in the pairs of a material with itself: 6 *
        // 7 / 2 = 21 unordered pairs, of which one is left out.
        for (std::size_t j = 0; j <= i; ++j) {
            if (i != 5 || j != 0) {
                manager->getOrCreateContactMaterial(materials[i].get(), materials[j].get());
            }
        }
    }
    // Looks up all 36 ordered pairs, so each pair of two different materials is also asked for in
    // the order in which it was not created.
    for (std::size_t i = 0; i < materials.size(); ++i) {
        for (std::size_t j = 0; j < materials.size(); ++j) {
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            const auto* contact =
                manager->getContactMaterial(materials[i].get(), materials[j].get());
            if ((i == 0 && j == 5) || (i == 5 && j == 0)) {
                EXPECT_EQ(contact, nullptr);
                continue;
            }
            ASSERT_NE(contact, nullptr);
            // A non-null result is not enough: a lookup that mixed up two pairs would also return
            // something, so the pair itself is checked.
            EXPECT_TRUE(contact->isPair(materials[i].get(), materials[j].get()));
        }
    }
    EXPECT_EQ(manager->getContactMaterialVector().size(), 20u);
    EXPECT_EQ(manager->getMaterialVector().size(), 6u);
}

TEST(MaterialTest, FrictionAndTangentialRestitutionPerDirection)
{
    MaterialRef m(new Material());
    ContactMaterialRef contact(new ContactMaterial(m.get(), m.get()));
    // The rows build on each other, as all are applied to the same contact material. Row 0 sets
    // both directions to 0.3, row 1 changes the secondary one to 0.7 and keeps the primary 0.3,
    // row 2 changes the primary one to 0.9 and keeps 0.7. Reordering the rows breaks the expected
    // values.
    const struct {
        int direction;
        double primary, secondary;
    } cases[] = {
        {ContactMaterial::BOTH_PRIMARY_AND_SECONDARY, 0.3, 0.3},
        {ContactMaterial::SECONDARY_DIRECTION, 0.3, 0.7},
        {ContactMaterial::PRIMARY_DIRECTION, 0.9, 0.7},
    };
    const double values[] = {0.3, 0.7, 0.9};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(contact->setFrictionCoefficient(values[i], cases[i].direction));
        // Restitution gets a tenth of the friction value, so a mix-up of the two properties would
        // show.
        EXPECT_TRUE(contact->setTangentialRestitution(values[i] / 10, cases[i].direction));
        EXPECT_EQ(contact->getFrictionCoefficient(0), cases[i].primary);
        EXPECT_EQ(contact->getFrictionCoefficient(1), cases[i].secondary);
        // The getter accepts 2 as well and answers with the primary value.
        EXPECT_EQ(contact->getFrictionCoefficient(2), cases[i].primary);
        EXPECT_EQ(contact->getTangentialRestitution(0), cases[i].primary / 10);
        EXPECT_EQ(contact->getTangentialRestitution(1), cases[i].secondary / 10);
    }
    // 3 and -1 name no direction: the setters return false and leave the stored values alone, as
    // the next check of 0.9 shows.
    EXPECT_FALSE(contact->setFrictionCoefficient(1.0, 3));
    EXPECT_FALSE(contact->setTangentialRestitution(1.0, -1));
    EXPECT_EQ(contact->getFrictionCoefficient(0), 0.9);
    // Reading an unknown direction gives 0 and does not throw.
    EXPECT_EQ(contact->getFrictionCoefficient(5), 0.0);
}

TEST(MaterialTest, ContactMaterialKeepsItsValues)
{
    MaterialRef m(new Material("m"));
    m->getBulkMaterial()->setDensity(7800);
    m->getBulkMaterial()->setYoungsModulus(2e11);
    EXPECT_EQ(m->getBulkMaterial()->getDensity(), 7800);
    EXPECT_EQ(m->getBulkMaterial()->getYoungsModulus(), 2e11);

    ContactMaterialRef contact(new ContactMaterial(m.get(), m.get()));
    contact->setYoungsModulus(1e16);
    contact->setDamping(0.02);
    contact->setRestitution(0.1);
    contact->setUseContactAreaApproach(true);
    // One call sets two values, the adhesion and its overlap, which are read back by separate
    // getters.
    contact->setAdhesion(5.0, 0.001);
    EXPECT_EQ(contact->getYoungsModulus(), 1e16);
    EXPECT_EQ(contact->getDamping(), 0.02);
    EXPECT_EQ(contact->getRestitution(), 0.1);
    EXPECT_TRUE(contact->getUseContactAreaApproach());
    EXPECT_EQ(contact->getAdhesion(), 5.0);
    EXPECT_EQ(contact->getAdhesiveOverlap(), 0.001);
    // No friction model is made by default, so callers must expect null here.
    EXPECT_EQ(contact->getFrictionModel(), nullptr);
}

TEST(MaterialTest, FrictionModelsKeepKindSolveTypeAndOrientation)
{
    FrameRef frame(new Frame());
    const Vec3 direction(1, 0, 0);
    const struct {
        FrictionModelRef model;
        // The expected results of the casts below. A scale box is also a box, so its rows have
        // both flags set; the cone models are no boxes.
        bool box, scaleBox, cone, oriented;
        // The solve type a new model starts with: 1 for the box models, 3 for the cone models.
        int solveType;
    } cases[] = {
        {new BoxFrictionModel(), true, false, false, false, 1},
        {new ScaleBoxFrictionModel(), true, true, false, false, 1},
        {new OrientedBoxFrictionModel(frame.get(), direction), true, false, false, true, 1},
        {new OrientedScaleBoxFrictionModel(frame.get(), direction), true, true, false, true, 1},
        {new ConstantNormalForceOrientedBoxFrictionModel(10, nullptr, direction, true), true, false,
         false, true, 1},
        {new IterativeProjectedConeFriction(), false, false, true, false, 3},
        {new OrientedIterativeProjectedConeFrictionModel(frame.get(), direction), false, false,
         true, true, 3},
    };
    for (const auto& c : cases) {
        const auto* model = c.model.get();
        EXPECT_EQ(dynamic_cast<const BoxFrictionModel*>(model) != nullptr, c.box);
        EXPECT_EQ(dynamic_cast<const ScaleBoxFrictionModel*>(model) != nullptr, c.scaleBox);
        EXPECT_EQ(dynamic_cast<const IterativeProjectedConeFriction*>(model) != nullptr, c.cone);
        // Orientation is found by a cast from the friction model, which gives null for the models
        // without one.
        const auto* orientation = dynamic_cast<const FrictionOrientation*>(model);
        EXPECT_EQ(orientation != nullptr, c.oriented);
        if (orientation) {
            EXPECT_EQ(orientation->getPrimaryDirection(), direction);
        }
        EXPECT_EQ(model->getSolveType(), c.solveType);
        // The default has to be read before this call, which overwrites it. The refused 0 and 5
        // must then leave the value at 4.
        EXPECT_TRUE(c.model->setSolveType(FrictionModel::DIRECT_AND_ITERATIVE));
        EXPECT_FALSE(c.model->setSolveType(0));
        EXPECT_FALSE(c.model->setSolveType(5));
        EXPECT_EQ(model->getSolveType(), 4);
    }
    // The table holds its models by base class, so the getters of the concrete class need an
    // object of their own.
    ref_ptr<ConstantNormalForceOrientedBoxFrictionModel> constant(
        new ConstantNormalForceOrientedBoxFrictionModel(10, nullptr, direction, true));
    EXPECT_EQ(constant->getNormalForceMagnitude(), 10);
    EXPECT_TRUE(constant->getEnableScaleWithDepth());
    // A null reference frame is accepted by the constructor and handed back as null.
    EXPECT_EQ(constant->getReferenceFrame(), nullptr);
    ref_ptr<IterativeProjectedConeFriction> cone(new IterativeProjectedConeFriction());
    EXPECT_TRUE(cone->getEnableDirectExactConeProjection());
    cone->setEnableDirectExactConeProjection(false);
    EXPECT_FALSE(cone->getEnableDirectExactConeProjection());
}

} // namespace
} // namespace kvo
