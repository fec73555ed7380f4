// The engine's reference-counted base. A Python object of an engine class holds one engine
// reference to what it shows: taken when it is made (a constructor, or a function that hands out
// an engine object), given back when it goes.

%{
#include "kvo/Referenced.h"
#include "kvoStream/Serializable.h"
%}

%feature("ref") kvo::Referenced "if ($this) $this->ref();"
%feature("unref") kvo::Referenced "if ($this) $this->unref();"

namespace kvo {

%nodefaultctor Referenced;
class Referenced {
public:
    int referenceCount() const;
};

} // namespace kvo

namespace kvoStream {

%nodefaultctor Serializable;
%nodefaultdtor Serializable;
class Serializable {
public:
    kvo::Uuid getUuid() const;
};

} // namespace kvoStream
