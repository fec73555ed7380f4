#pragma once

#include "velmora/Error.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// An error that carries one text; what the text means depends on the code.
class StringParameterError : public Error {
public:
    // Any code (the engine side uses it for its own codes); a zero-width range at (line, column).
    static std::shared_ptr<StringParameterError> create(ErrorCode code, std::uint64_t line,
                                                        std::uint64_t column, std::string sourceId,
                                                        std::string parameter);

    std::string accept(ErrorVisitor& visitor) const override;

    std::string getParameter() const { return m_parameter; }

protected:
    StringParameterError(ErrorCode code, SourceRange range, std::string sourceId,
                         std::string parameter);

private:
    std::string m_parameter;
};

// Base of the named string-parameter errors: fixes the code, adds nothing else.
template <auto Code>
class CodedStringParameterError : public StringParameterError {
public:
    static constexpr std::uint64_t code = static_cast<std::uint64_t>(Code);

protected:
    CodedStringParameterError(SourceRange range, std::string sourceId, std::string parameter)
        : StringParameterError(Code, range, std::move(sourceId), std::move(parameter))
    {}
};

// 10022; parameter: the imported file.
class NoPluginForImportedFile final
    : public CodedStringParameterError<SyntaxError::NoPluginForImportedFile> {
public:
    static std::shared_ptr<NoPluginForImportedFile> create(std::uint64_t line, std::uint64_t column,
                                                           std::string sourceId,
                                                           std::string importedFile);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 10023; parameter: the imported file.
class ImportedFileNotFound final
    : public CodedStringParameterError<SyntaxError::ImportedFileNotFound> {
public:
    static std::shared_ptr<ImportedFileNotFound> create(std::uint64_t line, std::uint64_t column,
                                                        std::string sourceId,
                                                        std::string importedFile);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 10024; parameter: the URDF file's path, ": " and the reason it was rejected.
class InvalidUrdfFile final : public CodedStringParameterError<SyntaxError::InvalidUrdfFile> {
public:
    static std::shared_ptr<InvalidUrdfFile> create(std::uint64_t line, std::uint64_t column,
                                                   std::string sourceId, const std::string& path,
                                                   const std::string& reason);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 10025; parameter: why the imported file cannot be read, ": " and its path in double quotes.
class ImportedFileNotReadable final
    : public CodedStringParameterError<SyntaxError::ImportedFileNotReadable> {
public:
    static std::shared_ptr<ImportedFileNotReadable> create(std::uint64_t line, std::uint64_t column,
                                                           std::string sourceId,
                                                           const std::string& path,
                                                           const std::string& reason);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20001; spans the written type path, parameter: the path joined with ".".
class TypeNotFound final : public CodedStringParameterError<SemanticError::TypeNotFound> {
public:
    static std::shared_ptr<TypeNotFound> create(const std::vector<Token>& nameTokens,
                                                std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20002; parameter: the variable name.
class VariableNotFound final : public CodedStringParameterError<SemanticError::VariableNotFound> {
public:
    static std::shared_ptr<VariableNotFound> create(std::uint64_t line, std::uint64_t column,
                                                    std::string sourceId, std::string variable);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20003; spans the token, parameter: the method name.
class MethodNotFound final : public CodedStringParameterError<SemanticError::MethodNotFound> {
public:
    static std::shared_ptr<MethodNotFound> create(const Token& token, std::string method,
                                                  std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20004; spans the token, parameter: the token's text.
class MemberNotFound final : public CodedStringParameterError<SemanticError::MemberNotFound> {
public:
    static std::shared_ptr<MemberNotFound> create(const Token& token, std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20006; parameter: the symbol.
class SymbolAlreadyDefined final
    : public CodedStringParameterError<SemanticError::SymbolAlreadyDefined> {
public:
    static std::shared_ptr<SymbolAlreadyDefined> create(std::uint64_t line, std::uint64_t column,
                                                        std::string sourceId, std::string symbol);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20007; spans the token, parameter: the token's text.
class SymbolAlreadyAssigned final
    : public CodedStringParameterError<SemanticError::SymbolAlreadyAssigned> {
public:
    static std::shared_ptr<SymbolAlreadyAssigned> create(const Token& token, std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20015; spans the written path, parameter: the path joined with ".".
class ExpectedTrait final : public CodedStringParameterError<SemanticError::ExpectedTrait> {
public:
    static std::shared_ptr<ExpectedTrait> create(const std::vector<Token>& nameTokens,
                                                 std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 20019; note the parameter comes before the source id. Parameter: the attribute written.
class ReferencesAreReadOnly final
    : public CodedStringParameterError<SemanticError::ReferencesAreReadOnly> {
public:
    static std::shared_ptr<ReferencesAreReadOnly>
    create(std::uint64_t line, std::uint64_t column, std::string attribute, std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30003; parameter: the missing assignment.
class MissingAssignmentError final
    : public CodedStringParameterError<RuntimeError::MissingAssignment> {
public:
    static std::shared_ptr<MissingAssignmentError>
    create(std::uint64_t line, std::uint64_t column, std::string sourceId, std::string assignment);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30004; parameter: the models on the cycle.
class CircularDependency final
    : public CodedStringParameterError<RuntimeError::CircularDependency> {
public:
    static std::shared_ptr<CircularDependency> create(std::uint64_t line, std::uint64_t column,
                                                      std::string sourceId, std::string models);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30008; parameter: the model name sought (may be empty).
class ModelDeclarationNotFound final
    : public CodedStringParameterError<RuntimeError::ModelDeclarationNotFound> {
public:
    static std::shared_ptr<ModelDeclarationNotFound>
    create(std::uint64_t line, std::uint64_t column, std::string sourceId, std::string modelName);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30009; parameter: the file path.
class FileNotFound final : public CodedStringParameterError<RuntimeError::FileNotFound> {
public:
    static std::shared_ptr<FileNotFound> create(std::uint64_t line, std::uint64_t column,
                                                std::string sourceId, std::string path);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30010; note the parameter comes before the source id. Parameter: the model.
class ModelNotInitializable final
    : public CodedStringParameterError<RuntimeError::ModelNotInitializable> {
public:
    static std::shared_ptr<ModelNotInitializable> create(std::uint64_t line, std::uint64_t column,
                                                         std::string model, std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30011; note the parameter comes before the source id. Parameter: the dependency.
class DependencyNotSatisfied final
    : public CodedStringParameterError<RuntimeError::DependencyNotSatisfied> {
public:
    static std::shared_ptr<DependencyNotSatisfied>
    create(std::uint64_t line, std::uint64_t column, std::string dependency, std::string sourceId);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30012; parameter: "<mesh> of package <name> leads outside <directory>".
class MeshPathOutsidePackage final
    : public CodedStringParameterError<RuntimeError::MeshPathOutsidePackage> {
public:
    static std::shared_ptr<MeshPathOutsidePackage>
    create(std::uint64_t line, std::uint64_t column, std::string sourceId, std::string parameter);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

// 30013; parameter: why the file cannot be read, ": " and its path in double quotes.
class FileNotReadable final : public CodedStringParameterError<RuntimeError::FileNotReadable> {
public:
    static std::shared_ptr<FileNotReadable> create(std::uint64_t line, std::uint64_t column,
                                                   std::string sourceId, const std::string& path,
                                                   const std::string& reason);

private:
    using CodedStringParameterError::CodedStringParameterError;
};

} // namespace velmora
