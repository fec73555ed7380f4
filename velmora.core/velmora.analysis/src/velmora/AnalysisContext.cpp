#include "velmora/AnalysisContext.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/PrimitiveType.h"
#include "velmora/SharedAnalysis.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/SymbolTree.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora::Analysis {

namespace {

// The name under which a top-level member is checked for duplicates; empty for none.
std::string qualifiedName(const NodePtr& member)
{
    if (const auto model = member->asModelDeclaration()) {
        return model->getFullName(".");
    }
    if (const auto assignment = member->asVarAssignment()) {
        return assignment->getQualifiedName(".");
    }
    return {};
}

} // namespace

const std::string* AnalysisContext::visibleName(const Node& member)
{
    if (member.isModelDeclaration()) {
        return &static_cast<const ModelDeclaration&>(member).getName();
    }
    if (member.isVarAssignment()) {
        const auto& target = static_cast<const VarAssignment&>(member).getTargetSegments();
        return target.empty() ? nullptr : &target.front().text;
    }
    return nullptr;
}

namespace {

std::size_t sharedLeadingSegments(const std::vector<std::string>& a,
                                  const std::vector<std::string>& b)
{
    const auto limit = std::min(a.size(), b.size());
    std::size_t shared = 0;
    while (shared < limit && a[shared] == b[shared]) {
        ++shared;
    }
    return shared;
}

// The primitive type node of the kind: the shared analysis's, else a new one.
PrimitiveTypePtr primitive(const std::shared_ptr<const SharedAnalysis>& shared, PrimitiveKind kind,
                           const PrimitiveTypePtr AnalysisContext::*member)
{
    return shared ? shared->getContext().*member : PrimitiveType::create(kind);
}

// A declaration of a document outside every namespace, with the place of its document in the
// walk.
struct SharedSource {
    std::size_t position;
    NodePtr node;
    DocPtr document;
};

} // namespace

AnalysisContext::AnalysisContext(std::vector<DocumentGroup> documentGroups,
                                 std::shared_ptr<ErrorReporter> errorReporter,
                                 std::shared_ptr<const SharedAnalysis> shared)
    : Real(primitive(shared, PrimitiveKind::Real, &AnalysisContext::Real))
    , String(primitive(shared, PrimitiveKind::String, &AnalysisContext::String))
    , Bool(primitive(shared, PrimitiveKind::Bool, &AnalysisContext::Bool))
    , Int(primitive(shared, PrimitiveKind::Int, &AnalysisContext::Int))
    , m_sharedAnalysis(std::move(shared))
    , m_documentGroups(std::move(documentGroups))
    , m_errorReporter(std::move(errorReporter))
{}

template <typename Visit>
void AnalysisContext::forEachDocument(bool withShared, Visit&& visit) const
{
    for (const auto& group : m_documentGroups) {
        for (const auto& context : group.documents) {
            if (context->document && (withShared || !isShared(*context->document))) {
                visit(context->document);
            }
        }
    }
}

AnalysisContext::~AnalysisContext()
{
    // The links written by the passes form cycles that would keep the syntax trees alive.
    forEachDocument(false, [](const DocPtr& document) { document->unbind(); });
    for (const auto& node : m_removedDeclarations) {
        node->unbind();
    }
}

bool AnalysisContext::isShared(const Document& document) const
{
    return m_sharedAnalysis && m_sharedAnalysis->holds(document);
}

std::vector<DocumentGroup>
AnalysisContext::groupByBundle(const std::vector<std::shared_ptr<DocumentContext>>& documents)
{
    std::vector<DocumentGroup> groups;
    for (const auto& context : documents) {
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const DocumentGroup& candidate) {
                return candidate.bundleName == context->bundle->name;
            });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), DocumentGroup{context->bundle->name, {}});
        }
        group->documents.push_back(context);
    }
    return groups;
}

void AnalysisContext::checkDuplicateDeclarations()
{
    std::vector<std::pair<std::string, NodePtr>> declarations;
    std::size_t members = 0;
    // The shared documents' names are told apart from the own ones' (no own document may share
    // their namespace) and were checked with their analysis.
    forEachDocument(false,
                    [&](const DocPtr& document) { members += document->getMembers().size(); });
    declarations.reserve(members);
    forEachDocument(false, [&](const DocPtr& document) {
        for (const auto& member : document->getMembers()) {
            if (auto name = qualifiedName(member); !name.empty()) {
                declarations.emplace_back(std::move(name), member);
            }
        }
    });
    // Names are counted first: only the declarations of names held more than once are sorted
    // by name, and a stable sort keeps equal names in document order.
    std::unordered_map<std::string_view, std::size_t> counts;
    counts.reserve(declarations.size());
    for (const auto& declaration : declarations) {
        ++counts[declaration.first];
    }
    std::vector<const std::pair<std::string, NodePtr>*> duplicated;
    for (const auto& declaration : declarations) {
        if (counts[declaration.first] > 1) {
            duplicated.push_back(&declaration);
        }
    }
    std::stable_sort(duplicated.begin(), duplicated.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    for (std::size_t k = 0; k < duplicated.size(); ++k) {
        const bool first = k == 0 || duplicated[k]->first != duplicated[k - 1]->first;
        reportDuplicateDeclaration(duplicated[k]->first, duplicated[k]->second, !first);
    }
}

void AnalysisContext::reportDuplicateDeclaration(const std::string& name, const NodePtr& node,
                                                 bool remove)
{
    Token position;
    DocPtr owningDocument;
    if (const auto model = node->asModelDeclaration()) {
        position = model->getNameToken();
        owningDocument = model->getOwningDocument();
    } else if (const auto assignment = node->asVarAssignment()) {
        if (!assignment->getTargetSegments().empty()) {
            position = assignment->getTargetSegments().front();
        }
        owningDocument = assignment->getOwningDocument();
    }
    m_errorReporter->reportError(SymbolAlreadyDefined::create(
        position.line, position.column,
        owningDocument ? owningDocument->getSourceId() : std::string{}, name));
    if (remove && owningDocument) {
        owningDocument->removeMember(node);
        // Out of the tree, the node is no longer unbound with its document; its owner
        // links would keep it alive.
        node->unbind();
        m_removedDeclarations.push_back(node);
    }
}

void AnalysisContext::collectVisibleSymbols()
{
    // A document outside every namespace shows its declarations under their bare names alone,
    // to every namespace alike, and such a declaration never takes a name another holds: they
    // are held once, in symbols shared by every document. The first of a name is kept, with
    // the position of its document in the walk. (The shared documents all have a namespace.)
    auto shared = std::make_shared<Document::SymbolMap>();
    std::unordered_map<std::string_view, SharedSource> sharedSources;
    std::size_t position = 0;
    forEachDocument(true, [&](const DocPtr& declaring) {
        const auto current = position++;
        if (!declaring->getNamespace().empty()) {
            return;
        }
        for (const auto& member : declaring->getMembers()) {
            const auto* name = visibleName(*member);
            if (!name || name->empty()) {
                continue;
            }
            if (const auto [entry, inserted] = shared->try_emplace(*name, member); inserted) {
                sharedSources.emplace(entry->first, SharedSource{current, member, declaring});
            }
        }
    });

    // A document sees a declaration of a namespaced document whose namespace begins with
    // another segment than its own (or of any, with an empty namespace of its own) under the
    // declaration's whole dotted name alone, and such a name never takes a name another holds:
    // these names are held once, in foreign symbols consulted after a document's own. A name
    // that a foreign and an own declaration both take goes to the own one whatever the order:
    // the own one's document shares at least the first segment with the viewing document, while
    // the name, as a foreign one begins with another segment, shares none. A run with a shared
    // analysis whose documents begin otherwise than every own document takes their foreign
    // symbols over and holds its own documents' beside them (their first segments differ, so no
    // name is in both).
    bool ownApart = m_sharedAnalysis != nullptr;
    forEachDocument(false, [&](const DocPtr& document) {
        ownApart = ownApart && !m_sharedAnalysis->sharesNamespaceWith(*document);
    });
    std::shared_ptr<const Document::SymbolMap> ownForeign;
    if (ownApart) {
        m_foreignSymbols = m_sharedAnalysis->getForeignSymbols();
        ownForeign = foreignSymbolsOf(false);
    } else {
        m_foreignSymbols = foreignSymbolsOf(true);
    }

    // The namespaced documents a document walks, by their first segment, each with its place in
    // the walk of all documents: those that begin as the viewing document does (of the own
    // documents alone when they are apart from the shared analysis).
    std::unordered_map<std::string_view, std::vector<std::pair<DocPtr, std::size_t>>> byFirst;
    std::size_t place = 0;
    forEachDocument(true, [&](const DocPtr& declaring) {
        const auto current = place++;
        if (!declaring->getNamespace().empty() && !(ownApart && isShared(*declaring))) {
            byFirst[declaring->getNamespace().front()].emplace_back(declaring, current);
        }
    });

    // Calls `visit` with every name under which `viewing` sees a declaration of the documents
    // it walks, in walk order, with the declaration, its document and the document's place in
    // the walk of all documents.
    const auto forEachVisibleName = [&](const DocPtr& viewing, auto&& visit) {
        if (viewing->getNamespace().empty()) {
            return;
        }
        const auto walked = byFirst.find(viewing->getNamespace().front());
        if (walked == byFirst.end()) {
            return;
        }
        for (const auto& [declaring, current] : walked->second) {
            const auto prefixes = visiblePrefixes(viewing, declaring);
            for (const auto& member : declaring->getMembers()) {
                const auto* name = visibleName(*member);
                if (!name || name->empty()) {
                    continue;
                }
                for (const auto& prefix : prefixes) {
                    visit(prefix.empty() ? *name : prefix + "." + *name, member, declaring,
                          current);
                }
            }
        }
    };

    // Documents with the same namespace see the same symbols: computed once, then copied.
    std::unordered_map<std::string, DocPtr> filled;
    forEachDocument(false, [&](const DocPtr& viewing) {
        const auto key = viewing->getNamespaceString(".");
        if (const auto known = filled.find(key); known != filled.end()) {
            viewing->copySymbolsFrom(*known->second);
            return;
        }
        viewing->setSharedSymbols(shared);
        viewing->setForeignSymbols(m_foreignSymbols, ownForeign);
        forEachVisibleName(viewing, [&](const std::string& visible, const NodePtr& member,
                                        const DocPtr& declaring, std::size_t current) {
            // A shared declaration met earlier in the walk holds the name
            // already: it is registered first, so that this one takes the
            // name only as the document's rule for a taken name lets it.
            if (const auto source = sharedSources.find(visible);
                source != sharedSources.end() && source->second.position < current) {
                viewing->addSymbol(visible, source->second.node, source->second.document);
            }
            viewing->addSymbol(visible, member, declaring);
        });
        filled.emplace(key, viewing);
    });
}

std::shared_ptr<const Document::SymbolMap> AnalysisContext::foreignSymbolsOf(bool withShared) const
{
    auto foreign = std::make_shared<Document::SymbolMap>();
    forEachDocument(withShared, [&](const DocPtr& declaring) {
        const auto& declared = declaring->getNamespace();
        if (declared.empty()) {
            return;
        }
        const auto prefix = joinStrings(declared, ".", 0) + ".";
        for (const auto& member : declaring->getMembers()) {
            if (const auto* name = visibleName(*member); name && !name->empty()) {
                foreign->try_emplace(prefix + *name, member);
            }
        }
    });
    return foreign;
}

std::vector<std::string> AnalysisContext::visiblePrefixes(const DocPtr& viewing,
                                                          const DocPtr& declaring)
{
    const auto& declared = declaring->getNamespace();
    std::vector<std::string> prefixes;
    for (auto k = sharedLeadingSegments(viewing->getNamespace(), declared) + 1; k-- > 0;) {
        prefixes.push_back(joinStrings(declared, ".", k));
    }
    return prefixes;
}

std::vector<NodePtr>
AnalysisContext::collectSymbolTreeRoots(const ModelDeclPtr& selectedModel) const
{
    std::vector<NodePtr> roots;
    forEachDocument(true, [&](const DocPtr& document) {
        for (const auto& member : document->getMembers()) {
            const auto model = member->asModelDeclaration();
            if ((model && (model->isConst() || model == selectedModel)) ||
                member->isVarAssignment()) {
                roots.push_back(member);
            }
        }
    });
    return roots;
}

void AnalysisContext::buildSymbolTree(const std::vector<NodePtr>& roots)
{
    m_symbolTree = SymbolTree::create(roots, m_errorReporter);
}

} // namespace velmora::Analysis
