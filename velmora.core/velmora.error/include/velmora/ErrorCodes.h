#pragma once

#include <cstdint>

namespace velmora {

enum class SyntaxError : std::uint64_t {
    ExpectedDeclarationName = 10001,
    ExpectedModelMembers = 10002,
    ExpectedIndentedBlock = 10003,
    UnexpectedCharacter = 10004,
    ExpectedIdentifier = 10005,
    UnexpectedIndentation = 10006,
    InvalidSyntax = 10007,
    UnexpectedEndOfLine = 10008,
    ExpectedReturnType = 10009,
    ExpectedModelReference = 10010,
    ExpectedInitializingValue = 10011,
    ExpectedIsKeyword = 10012,
    ExpectedType = 10013,
    UnexpectedEndOfFile = 10014,
    ExpectedColon = 10015,
    InvalidExpression = 10016,
    StringNotTerminated = 10017,
    ExpectedOperator = 10018,
    AnnotationValueNotConstant = 10019,
    MisplacedConstQualifier = 10020,
    EmptyIdentifierString = 10021,
    NoPluginForImportedFile = 10022,
    ImportedFileNotFound = 10023,
};

enum class SemanticError : std::uint64_t {
    TypeNotFound = 20001,
    VariableNotFound = 20002,
    MethodNotFound = 20003,
    MemberNotFound = 20004,
    TypeMismatch = 20005,
    SymbolAlreadyDefined = 20006,
    SymbolAlreadyAssigned = 20007,
    CycleFound = 20008,
    WrongNumberOfArguments = 20009,
    InvalidOperatorParameterCount = 20010,
    OperatorAlreadyDefined = 20011,
    ConstModelVariableChanged = 20012,
    MissingConst = 20013,
    NestedDeclaration = 20014,
    ExpectedTrait = 20015,
    TraitWithTraits = 20016,
    TraitsWithCommonAncestor = 20017,
    TraitVariableChanged = 20018,
    ReferencesAreReadOnly = 20019,
};

enum class RuntimeError : std::uint64_t {
    DivisionByZero = 30001,
    NotInstantiated = 30002,
    MissingAssignment = 30003,
    CircularDependency = 30004,
    IndexOutOfBounds = 30005,
    MissingImplementation = 30006,
    IntValueOutOfBounds = 30007,
    ModelDeclarationNotFound = 30008,
    FileNotFound = 30009,
    ModelNotInitializable = 30010,
    DependencyNotSatisfied = 30011,
};

// An error code: one of the enumerators above, or any other number (the engine side uses
// codes below 10001). Converts implicitly from each, so creators take any of them.
class ErrorCode {
public:
    constexpr ErrorCode(std::uint64_t value)
        : value_(value)
    {}
    constexpr ErrorCode(SyntaxError code)
        : value_(static_cast<std::uint64_t>(code))
    {}
    constexpr ErrorCode(SemanticError code)
        : value_(static_cast<std::uint64_t>(code))
    {}
    constexpr ErrorCode(RuntimeError code)
        : value_(static_cast<std::uint64_t>(code))
    {}

    constexpr std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_;
};

// Comparing a numeric code (as returned by Error::getErrorCode) with an enumerator.
constexpr bool operator==(std::uint64_t code, SyntaxError e)
{
    return code == static_cast<std::uint64_t>(e);
}
constexpr bool operator==(std::uint64_t code, SemanticError e)
{
    return code == static_cast<std::uint64_t>(e);
}
constexpr bool operator==(std::uint64_t code, RuntimeError e)
{
    return code == static_cast<std::uint64_t>(e);
}

} // namespace velmora
