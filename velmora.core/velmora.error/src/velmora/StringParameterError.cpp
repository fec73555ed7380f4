#include "velmora/StringParameterError.h"

#include "velmora/ErrorVisitor.h"

#include <utility>

namespace velmora {

namespace {

// The texts of a dotted name's tokens joined with ".".
std::string joinedPath(const std::vector<Token>& tokens)
{
    std::string path;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) {
            path += '.';
        }
        path += tokens[i].text;
    }
    return path;
}

// The parameter of the errors of a file that cannot be read.
std::string unreadableFile(const std::string& path, const std::string& reason)
{
    return reason + ": \"" + path + "\"";
}

} // namespace

StringParameterError::StringParameterError(ErrorCode code, SourceRange range, std::string sourceId,
                                           std::string parameter)
    : Error(code, range, std::move(sourceId))
    , m_parameter(std::move(parameter))
{}

std::shared_ptr<StringParameterError>
StringParameterError::create(ErrorCode code, std::uint64_t line, std::uint64_t column,
                             std::string sourceId, std::string parameter)
{
    return std::shared_ptr<StringParameterError>(new StringParameterError(
        code, SourceRange::at(line, column), std::move(sourceId), std::move(parameter)));
}

std::string StringParameterError::accept(ErrorVisitor& visitor) const
{
    return visitor.visitStringParameterError(*this);
}

std::shared_ptr<NoPluginForImportedFile> NoPluginForImportedFile::create(std::uint64_t line,
                                                                         std::uint64_t column,
                                                                         std::string sourceId,
                                                                         std::string importedFile)
{
    return std::shared_ptr<NoPluginForImportedFile>(new NoPluginForImportedFile(
        SourceRange::at(line, column), std::move(sourceId), std::move(importedFile)));
}

std::shared_ptr<ImportedFileNotFound> ImportedFileNotFound::create(std::uint64_t line,
                                                                   std::uint64_t column,
                                                                   std::string sourceId,
                                                                   std::string importedFile)
{
    return std::shared_ptr<ImportedFileNotFound>(new ImportedFileNotFound(
        SourceRange::at(line, column), std::move(sourceId), std::move(importedFile)));
}

std::shared_ptr<InvalidUrdfFile> InvalidUrdfFile::create(std::uint64_t line, std::uint64_t column,
                                                         std::string sourceId,
                                                         const std::string& path,
                                                         const std::string& reason)
{
    return std::shared_ptr<InvalidUrdfFile>(new InvalidUrdfFile(
        SourceRange::at(line, column), std::move(sourceId), path + ": " + reason));
}

std::shared_ptr<ImportedFileNotReadable>
ImportedFileNotReadable::create(std::uint64_t line, std::uint64_t column, std::string sourceId,
                                const std::string& path, const std::string& reason)
{
    return std::shared_ptr<ImportedFileNotReadable>(new ImportedFileNotReadable(
        SourceRange::at(line, column), std::move(sourceId), unreadableFile(path, reason)));
}

std::shared_ptr<TypeNotFound> TypeNotFound::create(const std::vector<Token>& nameTokens,
                                                   std::string sourceId)
{
    return std::shared_ptr<TypeNotFound>(new TypeNotFound(
        SourceRange::ofTokenPath(nameTokens), std::move(sourceId), joinedPath(nameTokens)));
}

std::shared_ptr<VariableNotFound> VariableNotFound::create(std::uint64_t line, std::uint64_t column,
                                                           std::string sourceId,
                                                           std::string variable)
{
    return std::shared_ptr<VariableNotFound>(new VariableNotFound(
        SourceRange::at(line, column), std::move(sourceId), std::move(variable)));
}

std::shared_ptr<MethodNotFound> MethodNotFound::create(const Token& token, std::string method,
                                                       std::string sourceId)
{
    return std::shared_ptr<MethodNotFound>(
        new MethodNotFound(SourceRange::ofToken(token), std::move(sourceId), std::move(method)));
}

std::shared_ptr<MemberNotFound> MemberNotFound::create(const Token& token, std::string sourceId)
{
    return std::shared_ptr<MemberNotFound>(
        new MemberNotFound(SourceRange::ofToken(token), std::move(sourceId), token.text));
}

std::shared_ptr<SymbolAlreadyDefined> SymbolAlreadyDefined::create(std::uint64_t line,
                                                                   std::uint64_t column,
                                                                   std::string sourceId,
                                                                   std::string symbol)
{
    return std::shared_ptr<SymbolAlreadyDefined>(new SymbolAlreadyDefined(
        SourceRange::at(line, column), std::move(sourceId), std::move(symbol)));
}

std::shared_ptr<SymbolAlreadyAssigned> SymbolAlreadyAssigned::create(const Token& token,
                                                                     std::string sourceId)
{
    return std::shared_ptr<SymbolAlreadyAssigned>(
        new SymbolAlreadyAssigned(SourceRange::ofToken(token), std::move(sourceId), token.text));
}

std::shared_ptr<ExpectedTrait> ExpectedTrait::create(const std::vector<Token>& nameTokens,
                                                     std::string sourceId)
{
    return std::shared_ptr<ExpectedTrait>(new ExpectedTrait(
        SourceRange::ofTokenPath(nameTokens), std::move(sourceId), joinedPath(nameTokens)));
}

std::shared_ptr<ReferencesAreReadOnly> ReferencesAreReadOnly::create(std::uint64_t line,
                                                                     std::uint64_t column,
                                                                     std::string attribute,
                                                                     std::string sourceId)
{
    return std::shared_ptr<ReferencesAreReadOnly>(new ReferencesAreReadOnly(
        SourceRange::at(line, column), std::move(sourceId), std::move(attribute)));
}

std::shared_ptr<MissingAssignmentError> MissingAssignmentError::create(std::uint64_t line,
                                                                       std::uint64_t column,
                                                                       std::string sourceId,
                                                                       std::string assignment)
{
    return std::shared_ptr<MissingAssignmentError>(new MissingAssignmentError(
        SourceRange::at(line, column), std::move(sourceId), std::move(assignment)));
}

std::shared_ptr<CircularDependency> CircularDependency::create(std::uint64_t line,
                                                               std::uint64_t column,
                                                               std::string sourceId,
                                                               std::string models)
{
    return std::shared_ptr<CircularDependency>(new CircularDependency(
        SourceRange::at(line, column), std::move(sourceId), std::move(models)));
}

std::shared_ptr<ModelDeclarationNotFound> ModelDeclarationNotFound::create(std::uint64_t line,
                                                                           std::uint64_t column,
                                                                           std::string sourceId,
                                                                           std::string modelName)
{
    return std::shared_ptr<ModelDeclarationNotFound>(new ModelDeclarationNotFound(
        SourceRange::at(line, column), std::move(sourceId), std::move(modelName)));
}

std::shared_ptr<FileNotFound> FileNotFound::create(std::uint64_t line, std::uint64_t column,
                                                   std::string sourceId, std::string path)
{
    return std::shared_ptr<FileNotFound>(
        new FileNotFound(SourceRange::at(line, column), std::move(sourceId), std::move(path)));
}

std::shared_ptr<ModelNotInitializable> ModelNotInitializable::create(std::uint64_t line,
                                                                     std::uint64_t column,
                                                                     std::string model,
                                                                     std::string sourceId)
{
    return std::shared_ptr<ModelNotInitializable>(new ModelNotInitializable(
        SourceRange::at(line, column), std::move(sourceId), std::move(model)));
}

std::shared_ptr<DependencyNotSatisfied> DependencyNotSatisfied::create(std::uint64_t line,
                                                                       std::uint64_t column,
                                                                       std::string dependency,
                                                                       std::string sourceId)
{
    return std::shared_ptr<DependencyNotSatisfied>(new DependencyNotSatisfied(
        SourceRange::at(line, column), std::move(sourceId), std::move(dependency)));
}

std::shared_ptr<MeshPathOutsidePackage> MeshPathOutsidePackage::create(std::uint64_t line,
                                                                       std::uint64_t column,
                                                                       std::string sourceId,
                                                                       std::string parameter)
{
    return std::shared_ptr<MeshPathOutsidePackage>(new MeshPathOutsidePackage(
        SourceRange::at(line, column), std::move(sourceId), std::move(parameter)));
}

std::shared_ptr<FileNotReadable> FileNotReadable::create(std::uint64_t line, std::uint64_t column,
                                                         std::string sourceId,
                                                         const std::string& path,
                                                         const std::string& reason)
{
    return std::shared_ptr<FileNotReadable>(new FileNotReadable(
        SourceRange::at(line, column), std::move(sourceId), unreadableFile(path, reason)));
}

} // namespace velmora
