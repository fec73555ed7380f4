/*
 * Holds the contact settings of one pair of materials: stiffness, damping, restitution, adhesion,
 * and friction and tangential restitution by direction. The pair is given at construction and has
 * no setter, while the other settings can be changed later. Counted references keep both
 * materials, and the friction model if one is set, alive as long as this object.
 */
#pragma once

#include "kvo/Defaults.h"
#include "kvo/FrictionModel.h"
#include "kvo/Material.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"
#include "kvoStream/Serializable.h"

#include <array>

namespace kvo {

// What happens where two materials meet.
class ContactMaterial : public Referenced, public kvoStream::Serializable {
public:
    // Friction directions: the primary one, the secondary one, or both at once.
    enum FrictionDirection {
        PRIMARY_DIRECTION = 0,
        SECONDARY_DIRECTION = 1,
        BOTH_PRIMARY_AND_SECONDARY = 2,
    };

    // std::invalid_argument for a null material.
    ContactMaterial(Material* material1, Material* material2);

    Material* getMaterial1() const { return m_material1.get(); }
    Material* getMaterial2() const { return m_material2.get(); }
    // True for the two materials in either order.
    bool isPair(const Material* a, const Material* b) const;

    double getYoungsModulus() const { return m_youngsModulus; }
    void setYoungsModulus(double value) { m_youngsModulus = value; }
    double getDamping() const { return m_damping; }
    void setDamping(double value) { m_damping = value; }
    double getRestitution() const { return m_restitution; }
    void setRestitution(double value) { m_restitution = value; }
    bool getUseContactAreaApproach() const { return m_useContactArea; }
    void setUseContactAreaApproach(bool use) { m_useContactArea = use; }

    double getAdhesion() const { return m_adhesionForce; }
    double getAdhesiveOverlap() const { return m_adhesiveOverlap; }
    // Force and overlap have no setters of their own: to change one, pass the current value of the
    // other again.
    void setAdhesion(double force, double overlap);

    // Direction 2 sets both; reading direction 2 gives the primary value. Other directions
    // are refused: setters return false, getters 0.
    bool setFrictionCoefficient(double value, int direction = BOTH_PRIMARY_AND_SECONDARY);
    // Without a direction the setter writes both values but this reads the primary one: from 0.5
    // each, setting 0.8 for direction 1 still reads 0.5 here. A result of 0 can be a real
    // coefficient or a refused direction.
    double getFrictionCoefficient(int direction = PRIMARY_DIRECTION) const;
    bool setTangentialRestitution(double value, int direction = BOTH_PRIMARY_AND_SECONDARY);
    double getTangentialRestitution(int direction = PRIMARY_DIRECTION) const;

    // Null: none.
    FrictionModel* getFrictionModel() const { return m_frictionModel.get(); }
    // Shares ownership of the model, so a later change to it shows in each contact material that
    // holds it.
    void setFrictionModel(FrictionModel* model) { m_frictionModel = model; }

private:
    MaterialRef m_material1;
    MaterialRef m_material2;
    double m_youngsModulus = defaults::contactYoungsModulus;
    double m_damping = defaults::contactDamping;
    double m_restitution = defaults::restitution;
    bool m_useContactArea = defaults::useContactAreaApproach;
    double m_adhesionForce = defaults::adhesionForce;
    double m_adhesiveOverlap = defaults::adhesiveOverlap;
    // One slot each for directions 0 and 1; direction 2 has none, so a direction must be checked
    // before it serves as an index.
    std::array<double, 2> m_friction{defaults::frictionCoefficient, defaults::frictionCoefficient};
    std::array<double, 2> m_tangentialRestitution{defaults::tangentialRestitution,
                                                  defaults::tangentialRestitution};
    FrictionModelRef m_frictionModel;
};

using ContactMaterialRef = ref_ptr<ContactMaterial>;

} // namespace kvo
