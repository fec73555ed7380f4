/*
 * Turns source texts into analysed documents for tests and looks up the results. The constructor
 * parses the files, gives each its namespace and bundle, and starts a run; the run builds a
 * context over all of them and executes the passes up to the requested one. One reporter serves
 * the parser and all runs, and the error readers copy from it in its own order. The lookups go
 * from a document to a model to a member, each built on the one before.
 */
#include "AnalysisPassesHarness.h"

#include "velmora/Document.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Parser.h"
#include "velmora/StringParameterError.h"
#include "velmora/VarAssignment.h"

#include <stdexcept>

namespace velmora::test {

std::ostream& operator<<(std::ostream& out, const ReportedError& error)
{
    return out << "{" << error.code << " at " << error.line << ":" << error.column << " \""
               << error.parameter << "\" in " << error.sourceId << "}";
}

AnalysisRun::AnalysisRun(const std::vector<SourceFile>& files, Step last)
{
    // Documents are stored in the order of the files, so the position of a file is the index that
    // the lookups take.
    for (const auto& file : files) {
        auto document = Parser::parse(file.text, file.sourceId, *reporter);
        for (const auto& segment : file.space) {
            document->addNamespaceSegment(segment);
        }
        auto bundle = std::make_shared<Bundle::BundleConfig>();
        bundle->name = file.bundle;
        m_documentContexts.push_back(
            std::make_shared<DocumentContext>(bundle, file.sourceId, file.text, document));
        m_documents.push_back(document);
    }
    analyse(last);
}

void AnalysisRun::analyse(Step last)
{
    // The new context is complete before the assignment lets go of the old one. Any unbinding done
    // by the old one thus comes ahead of the passes below and cannot undo what they bind, as long
    // as no test still holds it.
    context = std::make_shared<Analysis::AnalysisContext>(
        Analysis::AnalysisContext::groupByBundle(m_documentContexts), reporter);

    Analysis::runAnalysisPasses(context, m_documents, last);
}

std::vector<ReportedError> AnalysisRun::errors() const
{
    std::vector<ReportedError> result;
    for (const auto& error : reporter->getErrors()) {
        // Errors without a parameter get an empty string, so an expected error can be written with
        // an empty last text.
        const auto withParameter = std::dynamic_pointer_cast<StringParameterError>(error);
        result.push_back({error->getErrorCode(), error->getLine(), error->getColumn(),
                          withParameter ? withParameter->getParameter() : std::string{},
                          error->getSourceId()});
    }
    return result;
}

std::vector<std::uint64_t> AnalysisRun::errorCodes() const
{
    std::vector<std::uint64_t> codes;
    for (const auto& error : reporter->getErrors()) {
        codes.push_back(error->getErrorCode());
    }
    return codes;
}

DocPtr AnalysisRun::document(std::size_t index) const
{
    // Throws on an index past the end, so a wrong index in a test does not pass as a missing
    // document.
    return m_documents.at(index);
}

ModelDeclPtr AnalysisRun::model(const std::string& name, std::size_t documentIndex) const
{
    const auto found = document(documentIndex)->findDeclaration(name, NodeType::ModelDeclaration);
    return found ? found->asModelDeclaration() : ModelDeclPtr{};
}

NodePtr AnalysisRun::member(const std::string& modelName, const std::string& name,
                            std::size_t documentIndex) const
{
    const auto owner = model(modelName, documentIndex);
    // An unknown model throws, whereas an unknown member gives an empty pointer. A misspelt model
    // name therefore cannot satisfy a test that expects no member.
    if (!owner) {
        throw std::out_of_range("no model " + modelName);
    }
    for (const auto& candidate : owner->getMembers()) {
        // The first match in member order wins, and assignments match by their whole dotted name,
        // such as b.d. Members that come from a base or a trait are not searched.
        if (const auto assignment = candidate->asVarAssignment();
            assignment && assignment->getFullName() == name) {
            return candidate;
        }
        if (const auto method = candidate->asMethodDeclaration();
            method && method->getName() == name) {
            return candidate;
        }
    }
    return {};
}

VarAssignPtr AnalysisRun::assignment(const std::string& modelName, const std::string& name,
                                     std::size_t documentIndex) const
{
    const auto found = member(modelName, name, documentIndex);
    return found ? found->asVarAssignment() : VarAssignPtr{};
}

VarAssignPtr AnalysisRun::documentAssignment(const std::string& name,
                                             std::size_t documentIndex) const
{
    const auto found = document(documentIndex)->findDeclaration(name, NodeType::VarAssignment);
    return found ? found->asVarAssignment() : VarAssignPtr{};
}

} // namespace velmora::test
