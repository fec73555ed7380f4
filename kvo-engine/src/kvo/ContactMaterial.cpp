/*
 * Contact settings for a pair of materials, and the solve type of a friction model. Friction and
 * tangential restitution each keep one number per direction, and both go through the two helpers,
 * which check the direction. The setters that take a direction or a solve type return false and
 * change nothing when it is out of range; the coefficients themselves are not checked.
 */
#include "kvo/ContactMaterial.h"

#include <stdexcept>

namespace kvo {
namespace {

bool setPerDirection(std::array<double, 2>& values, double value, int direction)
{
    if (direction < ContactMaterial::PRIMARY_DIRECTION ||
        direction > ContactMaterial::BOTH_PRIMARY_AND_SECONDARY) {
        return false;
    }
    if (direction == ContactMaterial::BOTH_PRIMARY_AND_SECONDARY) {
        values = {value, value};
    } else {
        // The direction itself is the index, so the range test above must come first.
        values[static_cast<std::size_t>(direction)] = value;
    }
    return true;
}

double getPerDirection(const std::array<double, 2>& values, int direction)
{
    if (direction < ContactMaterial::PRIMARY_DIRECTION ||
        direction > ContactMaterial::BOTH_PRIMARY_AND_SECONDARY) {
        return 0.0;
    }
    // Asking for both directions gives the primary value: after 0.4 for both and then 0.2 for the
    // secondary, it still reads 0.4.
    return values[direction == ContactMaterial::SECONDARY_DIRECTION ? 1 : 0];
}

} // namespace

ContactMaterial::ContactMaterial(Material* material1, Material* material2)
    : m_material1(material1)
    , m_material2(material2)
{
    if (!material1 || !material2) {
        throw std::invalid_argument("contact material: null material");
    }
}

bool ContactMaterial::isPair(const Material* a, const Material* b) const
{
    // The order of the two materials does not matter.
    return (m_material1 == a && m_material2 == b) || (m_material1 == b && m_material2 == a);
}

void ContactMaterial::setAdhesion(double force, double overlap)
{
    m_adhesionForce = force;
    m_adhesiveOverlap = overlap;
}

bool ContactMaterial::setFrictionCoefficient(double value, int direction)
{
    return setPerDirection(m_friction, value, direction);
}

double ContactMaterial::getFrictionCoefficient(int direction) const
{
    return getPerDirection(m_friction, direction);
}

bool ContactMaterial::setTangentialRestitution(double value, int direction)
{
    return setPerDirection(m_tangentialRestitution, value, direction);
}

double ContactMaterial::getTangentialRestitution(int direction) const
{
    return getPerDirection(m_tangentialRestitution, direction);
}

FrictionModel::FrictionModel(SolveType solveType)
{
    setSolveType(solveType);
}

bool FrictionModel::setSolveType(int solveType)
{
    // Tested as an int before the cast, so a number outside the enumerators' range never reaches
    // the member.
    if (solveType < DIRECT || solveType > DIRECT_AND_ITERATIVE) {
        return false;
    }
    m_solveType = static_cast<SolveType>(solveType);
    return true;
}

} // namespace kvo
