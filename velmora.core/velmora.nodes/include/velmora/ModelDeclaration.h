#pragma once

#include "velmora/KeywordToken.h"
#include "velmora/SymbolTable.h"
#include "velmora/Token.h"
#include "velmora/Type.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora {

class TopologicalPath;

// One model declaration: [const|trait] Name [is [external] Base.Path]: followed by a body of
// trait lines, annotations, deletions and members (assignments, methods, operators). A model
// is also the type of the attributes declared with it. Lookups search the model's own members
// first and then the models it extends.
//
// Names: `getName` of a ModelDeclaration is the plain name ("RigidBody"). It hides the
// non-virtual Type::getName, which answers the type name through the virtual `getTypeName`:
// for a model the full dotted name ("Physics3D.Bodies.RigidBody"). So a caller holding a
// ModelDeclPtr gets the plain name and a caller holding a TypePtr (operator keys, messages)
// gets the type name; `getTypeName` and `getFullName(".")` give the dotted name on either.
//
// Walks along the base chain (and through trait models) visit every model at most once, so
// model text that makes a model its own base, directly or through a longer cycle, ends them.
class ModelDeclaration : public Type, public std::enable_shared_from_this<ModelDeclaration> {
public:
    // `qualifier` is a const or trait token, `external` the external keyword; either may be
    // the None token.
    static ModelDeclPtr create(Token qualifier, Token name, Token external,
                               std::vector<Token> extendsSegments,
                               std::vector<AnnotationPtr> annotations,
                               std::vector<TraitImplPtr> traits, std::vector<DeletionPtr> deletions,
                               std::vector<NodePtr> members);

    void addMember(NodePtr member) { m_members.push_back(std::move(member)); }
    void addMembers(const std::vector<NodePtr>& members);
    void addAnnotation(AnnotationPtr annotation) { m_annotations.push_back(std::move(annotation)); }
    const std::vector<NodePtr>& getMembers() const { return m_members; }
    // The members moved out, in order; the model is left without any.
    std::vector<NodePtr> takeMembers() { return std::exchange(m_members, {}); }
    const std::vector<AnnotationPtr>& getAnnotations() const { return m_annotations; }
    const std::vector<TraitImplPtr>& getTraits() const { return m_traits; }
    const std::vector<Token>& getExtendsSegments() const { return m_extendsSegments; }
    const Token& getNameToken() const { return m_name; }
    // Removes every member whose valid flag is clear, keeping the order of the others.
    void removeInvalidMembers();

    // The plain name, without namespace (see the class comment).
    const std::string& getName() const { return m_name.text; }
    Token getQualifier() const { return m_qualifier.toToken(); }
    bool isConst() const { return m_qualifier.kind() == TokenType::Const; }
    bool isTrait() const { return m_qualifier.kind() == TokenType::Trait; }
    bool isExternal() const { return m_external.kind() == TokenType::External; }

    DocPtr getOwningDocument() const { return m_owningDocument; }
    void setOwningDocument(DocPtr document) { m_owningDocument = std::move(document); }
    // The owning document's source id; empty without an owning document.
    std::string getSourceId() const;

    // The model the extends path resolves to; bound by the analysis.
    const ModelDeclPtr& getBaseModel() const { return m_baseModel; }
    void setBaseModel(ModelDeclPtr base) { m_baseModel = std::move(base); }

    // The assigned attribute paths in evaluation order, stored by the dependency ordering.
    const std::vector<std::shared_ptr<TopologicalPath>>& getSortedAssignments() const
    {
        return m_sortedAssignments;
    }
    void setSortedAssignments(std::vector<std::shared_ptr<TopologicalPath>> paths)
    {
        m_sortedAssignments = std::move(paths);
    }
    // Hands the sorted paths over (to the evaluation, which lets go of each once evaluated).
    std::vector<std::shared_ptr<TopologicalPath>> takeSortedAssignments()
    {
        return std::move(m_sortedAssignments);
    }

    // The namespace of the owning document (after unbind: the namespace it had) and the plain
    // name, joined with `separator`; the plain name alone without a namespace.
    std::string getFullName(const std::string& separator) const;

    // The full name joined with ".".
    std::string getTypeName() const override { return getFullName("."); }
    // The full name joined with "_".
    std::string getUnderscoredName() const override { return getFullName("_"); }
    // To itself, to every model on its base chain and to every trait that it or its bases
    // implement (with their bases and traits).
    bool isConvertibleTo(const TypePtr& other) const override;

    // Registers a member under `name`; the first registration of a name wins.
    void registerSymbol(const std::string& name, NodePtr node)
    {
        m_symbols.add(name, std::move(node));
    }
    // Room for `count` registrations, so that registering them does not grow the table.
    void reserveSymbols(std::size_t count) { m_symbols.reserve(count); }
    // The name is registered in this model or a model on its base chain.
    bool hasSymbol(const std::string& name) const;
    // The assignment registered under tokens first..last (inclusive) joined as
    // segmentsToString joins them; the empty name when first > last. Searched in this model, then in each bound trait model
    // and its base chain, then along this model's base chain.
    VarAssignPtr findAssignmentBySegments(std::span<const Token> segments, std::size_t first,
                                          std::size_t last) const;
    // The count of tokens first..last (inclusive, cut at the end of the list) that
    // findAssignmentBySegments joins into the name it looks up.
    static std::size_t segmentRangeSize(std::span<const Token> segments, std::size_t first,
                                        std::size_t last)
    {
        return first > last || first >= segments.size()
                   ? 0
                   : std::min(last, segments.size() - 1) + 1 - first;
    }
    // Whether one of the symbol maps findAssignmentBySegments searches holds a dotted name;
    // when none does, it finds no name of two or more segments.
    bool searchesDottedNames() const;

    void addExtendedSymbol(const std::string& name);
    // The name is an extended symbol of this model or of a model on its base chain.
    bool hasExtendedSymbol(const std::string& name) const;
    // This model or a model on its base chain has an extended symbol at all.
    bool hasExtendedSymbols() const;

    // The first method named `name` or assignment whose last target name is `name`, in this
    // model and then along the base chain; traits are not searched.
    NodePtr findMember(const std::string& name) const;
    // Like findMember for one kind: assignments (VarAssignment) or methods (MethodDeclaration);
    // methods are also searched in the trait models, before the base chain. Other kinds never
    // match.
    NodePtr findMemberOfKind(const std::string& name, NodeType kind) const;
    // The first assignment with a type path and the single target name `name`, in this model
    // and then along the base chain.
    VarAssignPtr findDeclaredAttribute(const std::string& name) const;
    // The attribute declarations (typed, not nested, not `becomes`) of the base chain and this
    // model, base-most model first: the attributes an initializer fills in order.
    std::vector<VarAssignPtr> getAllDeclarations() const;

    // No model on the base chain declares into a member (a.b is T, or a nested block that does).
    bool isInitializable() const;
    // The model is complete without any value: it, its valid base, its traits and the model
    // types of its attributes hold only valid, valueless, blockless attribute declarations.
    // A model that needs itself again along the way (a cycle through bases, traits or attribute
    // types) does not qualify.
    bool needsNoAssignment() const;

    ModelDeclPtr asModelDeclaration() override { return shared_from_this(); }
    TypePtr asType() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Remembers the document's namespace, drops the document and the base model, unbinds
    // annotations, traits and members, releases the sorted paths' nodes and clears the symbols.
    void unbind() override;

protected:
    ModelDeclaration(Token qualifier, Token name, Token external,
                     std::vector<Token> extendsSegments, std::vector<AnnotationPtr> annotations,
                     std::vector<TraitImplPtr> traits, std::vector<DeletionPtr> deletions,
                     std::vector<NodePtr> members);

private:
    using ModelSet = std::unordered_set<const ModelDeclaration*>;

    // This model, its base model, that model's base and so on, each model once; walked in
    // place, without building a list. Most walks stop after a model or two: the first steps
    // look for a repeat among the models already passed, and only a longer walk counts the
    // distinct models of the whole chain once, to stop before the first model met again.
    class BaseChain {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = const ModelDeclaration*;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = value_type;

            Iterator() = default;
            explicit Iterator(const ModelDeclaration* first)
                : m_first(first)
                , m_model(first)
            {}
            const ModelDeclaration* operator*() const { return m_model; }
            Iterator& operator++();
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++*this;
                return before;
            }
            friend bool operator==(const Iterator& a, const Iterator& b)
            {
                return a.m_model == b.m_model;
            }

        private:
            const ModelDeclaration* m_first = nullptr;
            const ModelDeclaration* m_model = nullptr;
            // The models passed so far, and, once counted, the models still to come (0 before).
            std::size_t m_passed = 0;
            std::size_t m_remaining = 0;
        };

        Iterator begin() const { return Iterator(m_first); }
        Iterator end() const { return {}; }

        const ModelDeclaration* m_first;
    };
    BaseChain baseChain() const;
    // Calls `visit(model)` with each model that findAssignmentBySegments searches, in its order,
    // until a call returns true; returns whether one did.
    template <typename Visit>
    bool searchSymbolMaps(Visit&& visit) const;
    // The assignment this model's own symbol map holds under `name`, or empty.
    VarAssignPtr lookupOwnAssignment(const std::string& name) const;
    NodePtr findOwnMemberOfKind(const std::string& name, NodeType kind) const;
    NodePtr findMemberOfKind(const std::string& name, NodeType kind, ModelSet& visited) const;
    bool needsNoAssignment(ModelSet& inProgress) const;
    // A member of this model or of a model along its valid bases rules out needing no
    // assignment on its own (also true for an invalid model).
    bool chainHoldsAssignedMember() const;
    bool membersNeedNoAssignment(ModelSet& inProgress) const;

    KeywordToken m_qualifier;
    Token m_name;
    KeywordToken m_external;
    std::vector<Token> m_extendsSegments;
    ModelDeclPtr m_baseModel;
    std::vector<AnnotationPtr> m_annotations;
    std::vector<TraitImplPtr> m_traits;
    std::vector<DeletionPtr> m_deletions;
    std::vector<NodePtr> m_members;
    DocPtr m_owningDocument;
    std::vector<std::shared_ptr<TopologicalPath>> m_sortedAssignments;
    std::vector<std::string> m_rememberedNamespace;
    SymbolTable m_symbols;
    // Made for the few models whose members reach into a member.
    std::unique_ptr<std::unordered_set<std::string>> m_extendedSymbols;
};

} // namespace velmora
