#pragma once

// Runs the analysis passes over documents parsed from text, in the fixed order in which the
// analysis driver runs them, and reads back the errors in a form that tests compare.

#include "velmora/AnalysisContext.h"
#include "velmora/AnalysisPasses.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Node.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::test {

struct SourceFile {
    std::string text;
    std::string sourceId = "test.velmora";
    // Namespace segments, outermost first.
    std::vector<std::string> space = {};
    std::string bundle = std::string(Bundle::defaultBundleName);
};

// One reported error: code, position, source id and (for errors that carry one) parameter.
struct ReportedError {
    std::uint64_t code = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string parameter;
    std::string sourceId = "test.velmora";

    friend bool operator==(const ReportedError&, const ReportedError&) = default;
};

std::ostream& operator<<(std::ostream& out, const ReportedError& error);

// The passes in their order; a run stops after the one it is given.
using Step = Analysis::AnalysisPass;

class AnalysisRun {
public:
    explicit AnalysisRun(const std::vector<SourceFile>& files,
                         Step last = Step::BindExpressionTypes);
    explicit AnalysisRun(const std::string& text, Step last = Step::BindExpressionTypes)
        : AnalysisRun(std::vector<SourceFile>{SourceFile{text}}, last)
    {}

    // Analyses the same documents again with a fresh analysis context, as a second load of
    // one loading context does; the previous context is released first and unbinds them.
    void analyse(Step last = Step::BindExpressionTypes);

    std::vector<ReportedError> errors() const;
    std::vector<std::uint64_t> errorCodes() const;

    DocPtr document(std::size_t index = 0) const;
    // The model of that name among the members of the document.
    ModelDeclPtr model(const std::string& name, std::size_t documentIndex = 0) const;
    // The member assignment or method whose (full) name is given.
    NodePtr member(const std::string& modelName, const std::string& name,
                   std::size_t documentIndex = 0) const;
    VarAssignPtr assignment(const std::string& modelName, const std::string& name,
                            std::size_t documentIndex = 0) const;
    // The document-level assignment of that name.
    VarAssignPtr documentAssignment(const std::string& name, std::size_t documentIndex = 0) const;

    std::shared_ptr<ErrorReporter> reporter = std::make_shared<ErrorReporter>();
    std::shared_ptr<Analysis::AnalysisContext> context;

private:
    std::vector<std::shared_ptr<DocumentContext>> m_documentContexts;
    std::vector<DocPtr> m_documents;
};

} // namespace velmora::test
