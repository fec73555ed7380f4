#include "velmora/AnalysisContext.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/PrimitiveType.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/SymbolTree.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace velmora::Analysis {

namespace {

// Calls `visit` with every document of every group, in group and document order.
template <typename Visit>
void forEachDocument(const std::vector<DocumentGroup>& groups, Visit&& visit)
{
    for (const auto& group : groups) {
        for (const auto& context : group.documents) {
            if (context->document) {
                visit(context->document);
            }
        }
    }
}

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

// The name under which a top-level member is visible without prefix; null or empty for none.
const std::string* visibleName(const Node& member)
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

} // namespace

AnalysisContext::AnalysisContext(std::vector<DocumentGroup> documentGroups,
                                 std::shared_ptr<ErrorReporter> errorReporter)
    : Real(PrimitiveType::create(PrimitiveKind::Real))
    , String(PrimitiveType::create(PrimitiveKind::String))
    , Bool(PrimitiveType::create(PrimitiveKind::Bool))
    , Int(PrimitiveType::create(PrimitiveKind::Int))
    , m_documentGroups(std::move(documentGroups))
    , m_errorReporter(std::move(errorReporter))
{}

AnalysisContext::~AnalysisContext()
{
    // The links written by the passes form cycles that would keep the syntax trees alive.
    forEachDocument(m_documentGroups, [](const DocPtr& document) { document->unbind(); });
    for (const auto& node : m_removedDeclarations) {
        node->unbind();
    }
}

std::vector<DocumentGroup>
AnalysisContext::groupByBundle(const std::vector<std::shared_ptr<DocumentContext>>& documents)
{
    std::vector<DocumentGroup> groups;
    for (const auto& context : documents) {
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const DocumentGroup& candidate) {
                return candidate.bundleName == context->bundle.name;
            });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), DocumentGroup{context->bundle.name, {}});
        }
        group->documents.push_back(context);
    }
    return groups;
}

void AnalysisContext::checkDuplicateDeclarations()
{
    std::vector<std::pair<std::string, NodePtr>> declarations;
    std::size_t members = 0;
    forEachDocument(m_documentGroups,
                    [&](const DocPtr& document) { members += document->getMembers().size(); });
    declarations.reserve(members);
    forEachDocument(m_documentGroups, [&](const DocPtr& document) {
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
    // the position of its document in the walk.
    struct SharedSource {
        std::size_t position;
        NodePtr node;
        DocPtr document;
    };
    auto shared = std::make_shared<Document::SymbolMap>();
    std::unordered_map<std::string_view, SharedSource> sharedSources;
    std::size_t position = 0;
    forEachDocument(m_documentGroups, [&](const DocPtr& declaring) {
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

    // Documents with the same namespace see the same symbols: computed once, then copied.
    std::unordered_map<std::string, DocPtr> filled;
    forEachDocument(m_documentGroups, [&](const DocPtr& viewing) {
        const auto key = viewing->getNamespaceString(".");
        if (const auto known = filled.find(key); known != filled.end()) {
            viewing->copySymbolsFrom(*known->second);
            return;
        }
        viewing->setSharedSymbols(shared);
        position = 0;
        forEachDocument(m_documentGroups, [&](const DocPtr& declaring) {
            const auto current = position++;
            if (declaring->getNamespace().empty()) {
                return;
            }
            const auto prefixes = visiblePrefixes(viewing, declaring);
            for (const auto& member : declaring->getMembers()) {
                const auto* name = visibleName(*member);
                if (!name || name->empty()) {
                    continue;
                }
                for (const auto& prefix : prefixes) {
                    const auto visible = prefix.empty() ? *name : prefix + "." + *name;
                    // A shared declaration met earlier in the walk holds the name already: it
                    // is registered first, so that this one takes the name only as the
                    // document's rule for a taken name lets it.
                    if (const auto source = sharedSources.find(visible);
                        source != sharedSources.end() && source->second.position < current) {
                        viewing->addSymbol(visible, source->second.node, source->second.document);
                    }
                    viewing->addSymbol(visible, member, declaring);
                }
            }
        });
        filled.emplace(key, viewing);
    });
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
    forEachDocument(m_documentGroups, [&](const DocPtr& document) {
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
