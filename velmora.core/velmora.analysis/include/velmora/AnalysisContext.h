#pragma once

#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/Node.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {
class ErrorReporter;
class SymbolTree;
} // namespace velmora

namespace velmora::Analysis {

class SharedAnalysis;

// The document contexts of one bundle, in the order of the context's document list.
struct DocumentGroup {
    std::string bundleName;
    std::vector<std::shared_ptr<DocumentContext>> documents;
};

// State shared by the passes of one analysis run: the primitive type nodes, the documents
// grouped by bundle, the error reporter and the symbol tree of the selected model. Also
// runs the document-level steps: duplicate top-level declarations, visible symbols and
// the roots of the symbol tree. Destroying it unbinds every document of the run and every
// declaration it took out of a document.
//
// A run may hold documents of a shared analysis among its groups: these are analysed already
// and never written. The run's own documents are those of its groups that the shared analysis
// does not hold; the document-level steps and the passes (Core::Api::analyze) bind them against
// the shared documents, whose primitive type nodes the run takes over, and only they are
// unbound. The shared documents still count wherever all documents are walked (operator
// overloads, the roots of the symbol tree).
class AnalysisContext {
public:
    AnalysisContext(std::vector<DocumentGroup> documentGroups,
                    std::shared_ptr<ErrorReporter> errorReporter,
                    std::shared_ptr<const SharedAnalysis> shared = {});
    ~AnalysisContext();
    AnalysisContext(const AnalysisContext&) = delete;
    AnalysisContext& operator=(const AnalysisContext&) = delete;

    // Groups document contexts by bundle name, in the order each name first occurs.
    static std::vector<DocumentGroup>
    groupByBundle(const std::vector<std::shared_ptr<DocumentContext>>& documents);

    // Reports 20006 for every top-level declaration whose qualified name is declared more
    // than once; only the first of each name stays in its document. A removed declaration is
    // unbound at once and again when the context is destroyed, since a load may still have
    // selected it and bound it afterwards.
    void checkDuplicateDeclarations();
    void reportDuplicateDeclaration(const std::string& name, const NodePtr& node, bool remove);

    // Fills every own document's symbol map with the declarations it can see. What a document
    // sees of the documents whose namespaces begin otherwise it sees through the foreign
    // symbols: every namespaced declaration under its whole dotted name, the first of a name
    // keeping it; with a shared analysis whose documents begin otherwise than every own one,
    // the shared analysis's.
    void collectVisibleSymbols();
    // The foreign symbols of the last collectVisibleSymbols; empty before.
    const std::shared_ptr<const Document::SymbolMap>& getForeignSymbols() const
    {
        return m_foreignSymbols;
    }
    // The name under which a top-level member is visible without prefix (a model's name, an
    // assignment's first target name); null or empty for none.
    static const std::string* visibleName(const Node& member);
    // The prefixes under which the declarations of `declaring` are visible in `viewing`,
    // the shortest first.
    static std::vector<std::string> visiblePrefixes(const DocPtr& viewing, const DocPtr& declaring);

    // Const models, the selected model and every document-level assignment, in document order.
    std::vector<NodePtr> collectSymbolTreeRoots(const ModelDeclPtr& selectedModel) const;

    // Makes the symbol tree over the roots with the context's error reporter and stores it.
    void buildSymbolTree(const std::vector<NodePtr>& roots);

    const std::vector<DocumentGroup>& getDocumentGroups() const { return m_documentGroups; }
    // The shared analysis whose documents the run holds; empty for none.
    const std::shared_ptr<const SharedAnalysis>& getSharedAnalysis() const
    {
        return m_sharedAnalysis;
    }
    // The document belongs to the shared analysis.
    bool isShared(const Document& document) const;
    // The models whose expression types are settled along their whole base chain, each with the
    // document the typing left current: kept by the expression-type pass when it ends.
    using SettledChains = std::unordered_map<const ModelDeclaration*, DocPtr>;
    const SettledChains& getSettledChains() const { return m_settledChains; }
    void keepSettledChains(SettledChains chains) { m_settledChains = std::move(chains); }
    const std::shared_ptr<ErrorReporter>& getErrorReporter() const { return m_errorReporter; }
    const std::shared_ptr<SymbolTree>& getSymbolTree() const { return m_symbolTree; }
    // Hands the symbol tree over to the dependency ordering, which frees it as soon as the edges
    // are found: the ordered paths live on in the model, and what follows reuses the tree's
    // memory instead of growing the heap.
    std::shared_ptr<SymbolTree> takeSymbolTree() { return std::move(m_symbolTree); }

    // The only primitive type nodes of the run.
    const PrimitiveTypePtr Real;
    const PrimitiveTypePtr String;
    const PrimitiveTypePtr Bool;
    const PrimitiveTypePtr Int;

private:
    // Calls `visit` with the document of every context of every group, in group and document
    // order; the shared ones too when `withShared`.
    template <typename Visit>
    void forEachDocument(bool withShared, Visit&& visit) const;
    // Every namespaced declaration of every document (the shared ones too when `withShared`)
    // under its whole dotted name, in walk order, the first of a name keeping it.
    std::shared_ptr<const Document::SymbolMap> foreignSymbolsOf(bool withShared) const;

    std::shared_ptr<const SharedAnalysis> m_sharedAnalysis;
    std::vector<DocumentGroup> m_documentGroups;
    std::shared_ptr<ErrorReporter> m_errorReporter;
    std::shared_ptr<SymbolTree> m_symbolTree;
    std::vector<NodePtr> m_removedDeclarations;
    SettledChains m_settledChains;
    std::shared_ptr<const Document::SymbolMap> m_foreignSymbols;
};

} // namespace velmora::Analysis
