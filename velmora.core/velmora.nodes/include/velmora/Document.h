#pragma once

#include "velmora/Node.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// The root of one parsed file, or of a document built in code: its source id, its namespace,
// its top-level members (models, document-level assignments, operators, imports) and the
// symbols the analysis found visible in it.
class Document : public Node, public std::enable_shared_from_this<Document> {
public:
    static DocPtr create(std::string sourceId, std::vector<NodePtr> members);

    void addMember(NodePtr member)
    {
        m_members.push_back(std::move(member));
        m_unbound = false;
    }
    const std::vector<NodePtr>& getMembers() const { return m_members; }
    // The members moved out, in order; the document is left without any.
    std::vector<NodePtr> takeMembers() { return std::exchange(m_members, {}); }
    // Removes every occurrence of `member` (by identity), keeping the order of the others.
    void removeMember(const NodePtr& member);
    // Removes every member whose valid flag is clear, keeping the order of the others.
    void removeInvalidMembers();
    // The import members, in member order.
    std::vector<ImportPtr> getImports() const;
    // The first member of the kind whose name is `name`: a model declaration by its plain
    // name, an assignment by its whole dotted target path. Other kinds never match.
    NodePtr findDeclaration(const std::string& name, NodeType kind) const;
    // The last member of the kind, or empty.
    NodePtr findLastMemberOfKind(NodeType kind) const;

    std::string getSourceId() const { return m_sourceId; }

    // The import that brought a plug-in's document in, which places it in the importing file;
    // empty for a parsed file, and once the importing document is gone.
    ImportPtr getImport() const { return m_import.lock(); }
    void setImport(const ImportPtr& import) { m_import = import; }

    // Namespace segments, outermost first; empty outside any bundle directory.
    const std::vector<std::string>& getNamespace() const { return m_namespace; }
    void addNamespaceSegment(std::string segment) { m_namespace.push_back(std::move(segment)); }
    void copyNamespaceFrom(const Document& other) { m_namespace = other.m_namespace; }
    // The namespace joined with `separator`; empty for an empty namespace.
    std::string getNamespaceString(const std::string& separator) const;

    using SymbolMap = std::unordered_map<std::string, NodePtr>;

    // The node registered under exactly `name`, else the node the foreign symbols hold under
    // it, else the node the shared symbols hold under it, or empty.
    NodePtr lookupSymbol(const std::string& name) const;
    // Like lookupSymbol, but only an assignment or a const model declaration is returned.
    NodePtr lookupValueSymbol(const std::string& name) const;
    // Registers `node` under `name`. A name already taken is given to the new node only when
    // the providing document's namespace shares more leading segments with this document's
    // namespace than the name's own dotted segments do; otherwise the existing entry stays.
    void addSymbol(const std::string& name, NodePtr node, const DocPtr& provider);
    // Symbols that documents of many namespaces see alike, held once and consulted after the
    // document's own. Registering a symbol looks at the document's own symbols alone.
    void setSharedSymbols(std::shared_ptr<const SymbolMap> symbols)
    {
        m_sharedSymbols = std::move(symbols);
        m_unbound = false;
    }
    // Symbols of documents whose namespaces share no leading segment with this document's:
    // held once for every document that sees them alike, consulted after the document's own,
    // `symbols` before `more` (those of documents analysed apart, and those of the run's own
    // documents beside them; their names never meet). Their names are dotted, so they never meet
    // a shared symbol's.
    void setForeignSymbols(std::shared_ptr<const SymbolMap> symbols,
                           std::shared_ptr<const SymbolMap> more = nullptr)
    {
        m_foreignSymbols = std::move(symbols);
        m_moreForeignSymbols = std::move(more);
        m_unbound = false;
    }
    // Replaces the whole symbol map, the foreign and the shared symbols with the other
    // document's. The two share one map until either registers a symbol, which then takes a copy
    // of its own first: the many documents of one namespace see the same symbols without
    // holding them each.
    void copySymbolsFrom(const Document& other)
    {
        m_symbols = other.m_symbols;
        m_foreignSymbols = other.m_foreignSymbols;
        m_moreForeignSymbols = other.m_moreForeignSymbols;
        m_sharedSymbols = other.m_sharedSymbols;
        m_unbound = false;
    }

    DocPtr asDocument() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Clears the symbol map, the foreign and the shared symbols, then unbinds every member.
    // Source id, namespace and members stay.
    void unbind() override;
    // False only from an unbind until a visitor next enters the document or it gains a member or
    // symbols. Only the analysis binds, and each of its passes enters through accept, so a false
    // answer spares a teardown a second walk over a tree that is already unbound.
    bool needsUnbind() const { return !m_unbound; }

protected:
    Document(std::string sourceId, std::vector<NodePtr> members);

private:
    std::string m_sourceId;
    std::vector<std::string> m_namespace;
    std::vector<NodePtr> m_members;
    std::weak_ptr<Import> m_import;
    // Empty when no symbol is registered; possibly shared with documents that copied it.
    std::shared_ptr<SymbolMap> m_symbols;
    std::shared_ptr<const SymbolMap> m_foreignSymbols;
    std::shared_ptr<const SymbolMap> m_moreForeignSymbols;
    std::shared_ptr<const SymbolMap> m_sharedSymbols;
    bool m_unbound = false;
};

} // namespace velmora
