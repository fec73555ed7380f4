// %model_class(NAMESPACE, NAME, MEMBERS...): a Python class for the model class NAMESPACE::NAME,
// bound to its holder type (%shared_holder, ModelHolders.i): its object name, its type names and
// the class's own MEMBERS. Its holders pass as holders of its model bases (MostDerived.i).
%define %model_class(NAMESPACE, NAME, MEMBERS...)
namespace NAMESPACE {
%nodefaultctor NAME;
class NAME {
public:
    std::string const & getName() const;
    %extend {
        std::vector< std::string > getTypeNames() const { return $self->getTypeNames(); }
    }
    MEMBERS
};
}
%enddef
