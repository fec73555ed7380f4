/*
 * Holds the members of one source and answers name lookups over up to four symbol maps.
 * addSymbol() writes to the first map only, copying it if it is shared, while lookups try all four
 * in a fixed order. unbind() drops the maps and unbinds the members but keeps them in the list; a
 * later accept() or addSymbol() marks the document as no longer unbound.
 */
#include "velmora/Document.h"

#include "velmora/Import.h"
#include "velmora/MakeShared.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeVisitor.h"
#include "velmora/StringUtils.h"
#include "velmora/VarAssignment.h"

#include <algorithm>

namespace velmora {

namespace {

// Number of positions, from the first, at which both lists hold equal strings.
std::size_t commonLeadingCount(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // The first range is cut to the shorter length because this form of std::mismatch would
    // otherwise read past the end of b. The lists a, b, c and a, x give 1.
    const auto mismatch =
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin());
    return static_cast<std::size_t>(mismatch.first - a.begin());
}

// A map that is not set, as after unbind(), is treated like an empty one.
NodePtr findSymbol(const Document::SymbolMap* symbols, const std::string& name)
{
    if (!symbols) {
        return nullptr;
    }
    const auto found = symbols->find(name);
    return found != symbols->end() ? found->second : nullptr;
}

} // namespace

Document::Document(std::string sourceId, std::vector<NodePtr> members)
    : Node(NodeType::Document)
    , m_sourceId(std::move(sourceId))
    , m_members(std::move(members))
{}

DocPtr Document::create(std::string sourceId, std::vector<NodePtr> members)
{
    return makeShared<Document>(std::move(sourceId), std::move(members));
}

void Document::removeMember(const NodePtr& member)
{
    // Compares pointers, so a separate node with the same content stays.
    std::erase(m_members, member);
}

void Document::removeInvalidMembers()
{
    removeInvalidNodes(m_members);
}

std::vector<ImportPtr> Document::getImports() const
{
    std::vector<ImportPtr> imports;
    for (const auto& member : m_members) {
        if (ImportPtr import = member->asImport()) {
            imports.push_back(std::move(import));
        }
    }
    return imports;
}

// Returns the first match in member order. Names are compared only for models and assignments, so
// a member that is neither is passed over.
NodePtr Document::findDeclaration(const std::string& name, NodeType kind) const
{
    for (const auto& member : m_members) {
        if (member->getNodeType() != kind) {
            continue;
        }
        if (const ModelDeclPtr model = member->asModelDeclaration();
            model && model->getName() == name) {
            return member;
        }
        if (const VarAssignPtr assignment = member->asVarAssignment();
            assignment && assignment->getName() == name) {
            return member;
        }
    }
    return nullptr;
}

NodePtr Document::findLastMemberOfKind(NodeType kind) const
{
    const auto found =
        std::find_if(m_members.rbegin(), m_members.rend(),
                     [kind](const NodePtr& member) { return member->getNodeType() == kind; });
    return found != m_members.rend() ? *found : nullptr;
}

std::string Document::getNamespaceString(const std::string& separator) const
{
    return joinStrings(m_namespace, separator, 0);
}

// The first hit wins, so a name in the document's own symbols hides the same name in the three
// maps after it.
NodePtr Document::lookupSymbol(const std::string& name) const
{
    if (auto node = findSymbol(m_symbols.get(), name)) {
        return node;
    }
    if (auto node = findSymbol(m_foreignSymbols.get(), name)) {
        return node;
    }
    if (auto node = findSymbol(m_moreForeignSymbols.get(), name)) {
        return node;
    }
    return findSymbol(m_sharedSymbols.get(), name);
}

// Judges only the first hit of lookupSymbol(). Assignments and const models count as values; a hit
// of another sort gives null without trying the later maps.
NodePtr Document::lookupValueSymbol(const std::string& name) const
{
    NodePtr node = lookupSymbol(name);
    if (!node) {
        return nullptr;
    }
    if (node->isVarAssignment()) {
        return node;
    }
    const ModelDeclPtr model = node->asModelDeclaration();
    return model && model->isConst() ? node : nullptr;
}

void Document::addSymbol(const std::string& name, NodePtr node, const DocPtr& provider)
{
    m_unbound = false;
    if (!m_symbols) {
        m_symbols = std::make_shared<SymbolMap>();
    } else if (m_symbols.use_count() > 1) {
        // Another holder has this map too, so the new entry goes into a copy and the other
        // holder's view stays unchanged.
        m_symbols = std::make_shared<SymbolMap>(*m_symbols);
    }
    // The map is this document's alone from here on.
    const auto [entry, inserted] = m_symbols->try_emplace(name, node);
    if (inserted) {
        return;
    }
    // A name clash is settled by namespace closeness. In namespace a.b.c, a provider in a.b shares
    // 2 parts and the name a.x shares 1, so the new node replaces the old one. A tie, or a missing
    // provider, keeps the existing entry.
    const std::size_t providerShared =
        provider ? commonLeadingCount(provider->getNamespace(), m_namespace) : 0;
    const std::size_t nameShared = commonLeadingCount(splitString(name, "."), m_namespace);
    if (providerShared > nameShared) {
        entry->second = std::move(node);
    }
}

void Document::accept(NodeVisitor& visitor)
{
    m_unbound = false;
    visitor.visitDocument(shared_from_this());
}

void Document::unbind()
{
    m_symbols.reset();
    m_foreignSymbols.reset();
    m_moreForeignSymbols.reset();
    m_sharedSymbols.reset();
    for (const auto& member : m_members) {
        member->unbind();
    }
    m_unbound = true;
}

} // namespace velmora
