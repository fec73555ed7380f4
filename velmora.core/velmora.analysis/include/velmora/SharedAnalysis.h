#pragma once

// velmora::Analysis::SharedAnalysis: documents analysed once, alone, whose analysis other runs
// share read-only (the built-in bundles, for every load of a process). A run that holds them
// among its documents (AnalysisContext) binds only its own documents, against the shared ones'
// finished analysis, and never writes into a shared document.
//
// That gives what one analysis of all documents together gives when the shared documents' own
// analysis reported nothing (isClean) and no own document can change what a shared one sees
// (isAffectedBy): a shared document then binds the same whatever documents it is analysed with,
// and the passes over the own documents read of the shared ones only what their earlier passes
// bound. Nothing else of the shared documents is written after `analyse`, so any number of
// threads may use one shared analysis at once.

#include "velmora/AnalysisContext.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/Node.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Analysis {

class SharedAnalysis {
public:
    // Runs every analysis pass over the parsed documents, in their order, with the reporter
    // (which may hold their parse errors already).
    static std::shared_ptr<const SharedAnalysis>
    analyse(std::vector<std::shared_ptr<DocumentContext>> documents,
            std::shared_ptr<ErrorReporter> reporter);
    ~SharedAnalysis();
    SharedAnalysis(const SharedAnalysis&) = delete;
    SharedAnalysis& operator=(const SharedAnalysis&) = delete;

    // Shareable: nothing was reported, and every document has a namespace and imports no file
    // (whose plug-in document would belong to each run).
    bool isClean() const { return m_clean; }
    const std::vector<std::shared_ptr<DocumentContext>>& getDocuments() const
    {
        return m_documents;
    }
    // The document, or the model's owning document, is one of the shared ones.
    bool holds(const Document& document) const { return m_held.contains(&document); }
    bool holds(const ModelDeclaration& model) const;

    // Whether the document, analysed with the shared ones, could change what they bind: its
    // namespace begins with a name they look up or a segment of their namespaces; it has no
    // namespace and one of its top-level declarations is named like a name they look up and do
    // not find among their own symbols, or like the first segment of their namespaces; or one
    // of its operator overloads takes as many parameters for the same operator as one of
    // theirs.
    bool isAffectedBy(const Document& document) const;
    // The document's namespace begins with a shared document's first namespace segment.
    bool sharesNamespaceWith(const Document& document) const;

    // What a document whose namespace shares no leading segment with the shared documents' sees
    // of them: every top-level declaration under its whole dotted name, the first of a name
    // keeping it.
    const std::shared_ptr<const Document::SymbolMap>& getForeignSymbols() const
    {
        return m_context->getForeignSymbols();
    }
    // The document that typing the model's expressions, along its whole base chain, left current.
    DocPtr documentAfterTyping(const ModelDeclaration& model) const;
    // The run the documents were analysed in: its primitive type nodes are the shared ones'.
    const AnalysisContext& getContext() const { return *m_context; }

private:
    SharedAnalysis(std::vector<std::shared_ptr<DocumentContext>> documents,
                   std::shared_ptr<ErrorReporter> reporter);

    // The operators and names that isAffectedBy consults.
    void collectNames();

    std::vector<std::shared_ptr<DocumentContext>> m_documents;
    // Kept for its primitive type nodes and settled models; its end unbinds the documents.
    std::shared_ptr<AnalysisContext> m_context;
    std::unordered_set<const Document*> m_held;
    // Every name a shared document may look up first in its symbols, and every namespace
    // segment; of the names looked up, those its own symbols do not hold, and every first
    // namespace segment.
    std::unordered_set<std::string> m_namespacedNames;
    std::unordered_set<std::string> m_bareNames;
    std::unordered_set<std::string> m_firstNamespaceSegments;
    // Operator text and parameter count of every top-level operator overload.
    std::set<std::pair<std::string, std::size_t>> m_operators;
    bool m_clean = false;
};

} // namespace velmora::Analysis
