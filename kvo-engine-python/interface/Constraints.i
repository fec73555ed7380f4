// Constraints between bodies; one with a single free degree of freedom comes to Python as a
// Constraint1DOF.

%{
#include "kvo/Constraint.h"
#include "kvo/Constraint1DOF.h"
#include "kvo/Interaction.h"
%}

namespace kvo {

%nodefaultctor Interaction;
class Interaction : public kvo::Referenced, public kvoStream::Serializable {
public:
    const kvo::Name& getName() const;
};

%nodefaultctor Constraint;
class Constraint : public kvo::Interaction {
public:
    bool getEnable() const;
    void setEnable(bool enable);
};

%nodefaultctor Constraint1DOF;
class Constraint1DOF : public kvo::Constraint {
public:
    double getAngle() const;
    double getCurrentSpeed() const;
};

} // namespace kvo

%typemap(out, noblock=1) kvo::Constraint * {
  if (kvo::Constraint1DOF *oneDof = dynamic_cast< kvo::Constraint1DOF * >($1)) {
    $result = SWIG_NewPointerObj(SWIG_as_voidptr(oneDof), $descriptor(kvo::Constraint1DOF *), $owner);
  } else {
    $result = SWIG_NewPointerObj(SWIG_as_voidptr($1), $descriptor, $owner);
  }
}
