#include "velmora/ErrorFormatter.h"

#include "velmora/CycleFoundError.h"
#include "velmora/Log.h"
#include "velmora/StringParameterError.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

namespace velmora {

namespace {

// The texts of one error code. className names the code's enumerator when the code has an
// error class of its own; withParameter is the text that takes the class's parameter.
struct CodeText {
    std::uint64_t code;
    const char* plain;
    const char* className = nullptr;
    const char* withParameter = nullptr;
};

template <class Enum>
constexpr std::uint64_t codeOf(Enum code)
{
    return static_cast<std::uint64_t>(code);
}

using SyE = SyntaxError;
using SeE = SemanticError;
using RuE = RuntimeError;

constexpr std::array codeTexts{
    CodeText{codeOf(SyE::ExpectedDeclarationName), "Expected declaration name"},
    CodeText{codeOf(SyE::ExpectedModelMembers), "Expected model members"},
    CodeText{codeOf(SyE::ExpectedIndentedBlock), "Expected indented block"},
    CodeText{codeOf(SyE::UnexpectedCharacter), "Unexpected character"},
    CodeText{codeOf(SyE::ExpectedIdentifier), "Expected identifier"},
    CodeText{codeOf(SyE::UnexpectedIndentation), "Unexpected indentation"},
    CodeText{codeOf(SyE::InvalidSyntax), "Invalid syntax"},
    CodeText{codeOf(SyE::UnexpectedEndOfLine), "Unexpected end of line"},
    CodeText{codeOf(SyE::ExpectedReturnType), "Expected a return type"},
    CodeText{codeOf(SyE::ExpectedModelReference), "Expected a model reference"},
    CodeText{codeOf(SyE::ExpectedInitializingValue), "Expected a value initializing the variable"},
    CodeText{codeOf(SyE::ExpectedIsKeyword), "Expected an is keyword"},
    CodeText{codeOf(SyE::ExpectedType), "Expected a type"},
    CodeText{codeOf(SyE::UnexpectedEndOfFile), "Unexpected end of file"},
    CodeText{codeOf(SyE::ExpectedColon), "Expected colon"},
    CodeText{codeOf(SyE::InvalidExpression), "Invalid expression"},
    CodeText{codeOf(SyE::StringNotTerminated), "String not terminated"},
    CodeText{codeOf(SyE::ExpectedOperator), "Expected operator"},
    CodeText{codeOf(SyE::AnnotationValueNotConstant),
             "Annotation values must be simple constant values"},
    CodeText{codeOf(SyE::MisplacedConstQualifier),
             "Const qualifier can only be used before a model declaration"},
    CodeText{codeOf(SyE::EmptyIdentifierString), "Identifier strings must be non-empty"},
    CodeText{codeOf(SyE::NoPluginForImportedFile), "No registered plugin found for imported file",
             "SyntaxError::NoPluginForImportedFile",
             "No registered plugin found for imported file \"{}\""},
    CodeText{codeOf(SyE::ImportedFileNotFound), "Imported file not found",
             "SyntaxError::ImportedFileNotFound", "Imported file \"{}\" not found"},

    CodeText{codeOf(SeE::TypeNotFound), "Type not found", "SemanticError::TypeNotFound",
             "Type \"{}\" not found"},
    CodeText{codeOf(SeE::VariableNotFound), "Variable not found", "SemanticError::VariableNotFound",
             "Variable \"{}\" not found"},
    CodeText{codeOf(SeE::MethodNotFound), "Method not found", "SemanticError::MethodNotFound",
             "Method \"{}\" not found"},
    CodeText{codeOf(SeE::MemberNotFound), "Member not found in Type",
             "SemanticError::MemberNotFound", "Member \"{}\" not found"},
    CodeText{codeOf(SeE::TypeMismatch), "Type mismatch"},
    CodeText{codeOf(SeE::SymbolAlreadyDefined), "Symbol already defined",
             "SemanticError::SymbolAlreadyDefined", "Symbol \"{}\" already defined"},
    CodeText{codeOf(SeE::SymbolAlreadyAssigned), "Symbol already assigned",
             "SemanticError::SymbolAlreadyAssigned", "Symbol \"{}\" already assigned"},
    CodeText{codeOf(SeE::CycleFound), "Found cyclic dependencies", "SemanticError::CycleFound"},
    CodeText{codeOf(SeE::WrongNumberOfArguments), "Wrong number of arguments in call"},
    CodeText{codeOf(SeE::InvalidOperatorParameterCount),
             "Invalid number of parameters to operator"},
    CodeText{codeOf(SeE::OperatorAlreadyDefined), "Operator already defined"},
    CodeText{codeOf(SeE::ConstModelVariableChanged),
             "Cannot change value of variable in const model"},
    CodeText{codeOf(SeE::MissingConst),
             "Missing const, child model extending const model must be const"},
    CodeText{codeOf(SeE::NestedDeclaration), "Nested declarations not allowed"},
    CodeText{codeOf(SeE::ExpectedTrait), "Expected trait", "SemanticError::ExpectedTrait",
             "{} is not a trait"},
    CodeText{codeOf(SeE::TraitWithTraits), "Traits with traits are not allowed"},
    CodeText{codeOf(SeE::TraitsWithCommonAncestor), "Traits with common ancestor not allowed"},
    CodeText{codeOf(SeE::TraitVariableChanged), "Cannot change value of variable in trait"},
    CodeText{codeOf(SeE::ReferencesAreReadOnly), "Modifying referenced attribute is not allowed",
             "SemanticError::ReferencesAreReadOnly", "Trying to modify a referenced attribute: {}"},

    CodeText{codeOf(RuE::DivisionByZero), "Division by zero"},
    CodeText{codeOf(RuE::NotInstantiated), "Not instantiated"},
    CodeText{codeOf(RuE::MissingAssignment), "Missing assignment, owning model is not complete",
             "RuntimeError::MissingAssignment",
             "Missing assignment {}, owning model is not complete"},
    CodeText{codeOf(RuE::CircularDependency), "Circular dependency between models found",
             "RuntimeError::CircularDependency",
             "Circular dependency between models found, cycle involves: {}"},
    CodeText{codeOf(RuE::IndexOutOfBounds), "Index out of bounds"},
    CodeText{codeOf(RuE::MissingImplementation), "Missing implementation (or registration)"},
    CodeText{codeOf(RuE::IntValueOutOfBounds), "Int value out of bounds"},
    CodeText{codeOf(RuE::ModelDeclarationNotFound), "No model could be found",
             "RuntimeError::ModelDeclarationNotFound", "No model {}{}could be found"},
    CodeText{codeOf(RuE::FileNotFound), "File not found", "RuntimeError::FileNotFound",
             "File not found \"{}\""},
    CodeText{codeOf(RuE::ModelNotInitializable),
             "Model not initializable, initializer syntax not valid",
             "RuntimeError::ModelNotInitializable",
             "The model {} is not initializable with initializer syntax"},
    CodeText{codeOf(RuE::DependencyNotSatisfied), "Bundle dependency not satisified",
             "RuntimeError::DependencyNotSatisfied", "The dependency {} could not be satisfied"},
};

const CodeText* findCodeText(std::uint64_t code)
{
    for (const CodeText& entry : codeTexts) {
        if (entry.code == code) {
            return &entry;
        }
    }
    return nullptr;
}

// The parameterized text with the parameter filled in. The model-not-found text has a
// second placeholder: one blank after a non-empty model name, nothing otherwise.
std::string parameterMessage(const CodeText& entry, const std::string& parameter)
{
    if (entry.code == codeOf(RuE::ModelDeclarationNotFound)) {
        return fmt::format(fmt::runtime(entry.withParameter), parameter,
                           parameter.empty() ? "" : " ");
    }
    return fmt::format(fmt::runtime(entry.withParameter), parameter);
}

} // namespace

std::string ErrorFormatter::format(const Error& error)
{
    return error.accept(*this);
}

std::string ErrorFormatter::formatMessage(const std::string& message, const Error& error)
{
    return fmt::format("{}:{}:{} {}", error.getSourceId(), error.getLine(), error.getColumn(),
                       message);
}

std::string ErrorFormatter::visitError(const Error& error)
{
    const CodeText* entry = findCodeText(error.getErrorCode());
    if (entry == nullptr) {
        return formatMessage(fmt::format("Unknown Error with error code {}", error.getErrorCode()),
                             error);
    }
    if (entry->className != nullptr) {
        VELMORA_LOG_WARN("{} is missing Class - please report this error to developers!",
                         entry->className);
    }
    return formatMessage(entry->plain, error);
}

std::string ErrorFormatter::visitCycleFoundError(const CycleFoundError& error)
{
    return formatMessage(fmt::format("Found cyclic dependencies in model {}, nodes {}",
                                     error.getModelName(), error.getNodes()),
                         error);
}

std::string ErrorFormatter::visitStringParameterError(const StringParameterError& error)
{
    const CodeText* entry = findCodeText(error.getErrorCode());
    if (entry == nullptr || entry->withParameter == nullptr) {
        return formatMessage(
            fmt::format("Unknown StringParameterError with error code {}", error.getErrorCode()),
            error);
    }
    return formatMessage(parameterMessage(*entry, error.getParameter()), error);
}

} // namespace velmora
