// Scene-graph groups of OpenSceneGraph, counted by OpenSceneGraph's own references: a Python
// group holds one.

%{
#include <osg/Group>
%}

%feature("ref") osg::Referenced "if ($this) $this->ref();"
%feature("unref") osg::Referenced "if ($this) $this->unref();"

%rename(OsgReferenced) osg::Referenced;
%rename(OsgNode) osg::Node;

namespace osg {

%nodefaultctor Referenced;
class Referenced {
public:
    int referenceCount() const;
};

%nodefaultctor Node;
class Node : public osg::Referenced {
public:
    const std::string& getName() const;
};

class Group : public osg::Node {
public:
    Group();
    unsigned int getNumChildren() const;
};

} // namespace osg
