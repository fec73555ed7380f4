#pragma once

// How the generated code spells the bundle's types, natives and files in C++.

#include "BundleModel.h"

#include <string>

namespace velmora::BundleGen {

// The first line of every generated file.
std::string banner(const std::string& source);
// The C++ type of a model type: a number, flag, string, shared object or vector of them.
std::string cppType(const TypeRef& type);
// The C++ type of a member holding a field of the type: an object as a MemberPtr (MemberPtr.h),
// every other type as cppType spells it.
std::string memberType(const TypeRef& type);
// The body of a field's read accessor, which answers the field as cppType spells its type.
std::string accessorBody(const TypeRef& type, const std::string& fieldName);
// What the borrowing accessor of a field read as `type` answers, its member holding `declared`
// (the same type, or a wider one the class narrows): a plain pointer to the object, or a
// MemberRefs range over the array (MemberPtr.h).
std::string borrowedType(const TypeRef& type, const TypeRef& declared);
// The expression of that answer, read from the field's member.
std::string borrowedValue(const TypeRef& type, const TypeRef& declared,
                          const std::string& fieldName);
// The C++ result type of a native ("void" when it answers nothing).
std::string resultType(const NativeInfo& native);
// The initialiser of a member of the type (" = 0.0" and the like), empty for a class type.
std::string zeroValue(const TypeRef& type);
// The implementation's parameter list in its own order, with or without names.
std::string parameterList(const NativeInfo& native, bool withNames);
// The namespace an operator implementation lives in.
std::string operatorNamespace(const NativeInfo& native);
// The narrowing template argument of a field access: the narrower class, or none.
std::string narrowArgument(const ChainField& field);

} // namespace velmora::BundleGen
