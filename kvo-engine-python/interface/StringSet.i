// A set of texts, which the system's export names engine objects against.

%include <std_string.i>
%include <std_unordered_set.i>

%template(StringSet) std::unordered_set< std::string >;
