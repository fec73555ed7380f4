#pragma once

#include "velmora/KeywordToken.h"
#include "velmora/Node.h"
#include "velmora/Token.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// One attribute line of a model body or a document: a dotted target path, optionally
// `is`/`becomes` and a type path, optionally ": value", optionally an indented block of
// annotations and nested assignments. Declarations (mass is Real: 1.0), re-typings
// (body becomes Sphere), plain assignments (body.mass: 2.0) and blocks (body: ...) all use it.
class VarAssignment : public Node, public std::enable_shared_from_this<VarAssignment> {
public:
    // `keyword` is an `is` or `becomes` token, or the None token.
    static VarAssignPtr create(std::vector<Token> targetSegments, Token keyword,
                               std::vector<Token> typeSegments,
                               std::vector<AnnotationPtr> annotations,
                               std::vector<VarAssignPtr> nestedAssignments, ExprPtr value);

    // A deep copy: copied annotations, nested assignments (whose parent is the copy) and value;
    // the same bound type and owners; no target declarations and no parent of its own.
    VarAssignPtr clone() const;

    std::span<const Token> getTargetSegments() const { return {m_segments.data(), m_targetCount}; }
    std::span<const Token> getTypeSegments() const
    {
        return std::span<const Token>(m_segments).subspan(m_targetCount);
    }
    bool hasTypeSegments() const { return m_segments.size() > m_targetCount; }
    Token getKeyword() const { return m_keyword.toToken(); }
    TokenType getKeywordKind() const { return m_keyword.kind(); }
    const std::vector<AnnotationPtr>& getAnnotations() const;
    const std::vector<VarAssignPtr>& getNestedAssignments() const;
    ExprPtr getValue() const { return m_value; }
    // The value expression itself, without sharing it; null without a value.
    const Expression* peekValue() const { return m_value.get(); }
    void setValue(ExprPtr value) { m_value = std::move(value); }

    // The target path joined with "." as segmentsToString joins it (a name that holds a dot in
    // backquotes): the key of the target among the model's members.
    std::string getName() const;
    // The first `count` target names joined with "."; `count` must not exceed their number.
    std::string getNamePrefix(std::size_t count) const;
    // The target tokens of every enclosing assignment, outermost first, then the own ones.
    std::vector<Token> getFullSegments() const;
    // Appends the full segments to `segments`.
    void appendFullSegments(std::vector<Token>& segments) const;
    // The dotted path from the model (or document) to the target: "a.b.c" for c nested in b in a.
    std::string getFullName() const;
    // The full name without its last name.
    std::string getFullNamePrefix() const;
    // For a document-level assignment with a single target name: the document's namespace and
    // the name joined with `separator`; empty for every other assignment.
    std::string getQualifiedName(const std::string& separator) const;

    DocPtr getOwningDocument() const { return m_owningDocument; }
    void setOwningDocument(DocPtr document) { m_owningDocument = std::move(document); }
    ModelDeclPtr getOwningModel() const { return m_owningModel; }
    void setOwningModel(ModelDeclPtr model) { m_owningModel = std::move(model); }
    void setParentAssignment(VarAssignPtr parent) { m_parentAssignment = std::move(parent); }
    // No owning model: the assignment stands at document level or is not bound yet.
    bool isTopLevel() const { return !m_owningModel; }
    // The source id of the owning document, else of the owning model, else of the parent
    // assignment; empty when none is known.
    std::string getSourceId() const;

    // The type the type path resolves to; bound by the analysis.
    TypePtr getType() const { return m_type; }
    void setType(TypePtr type) { m_type = std::move(type); }
    // The bound type, else the bound type of the last target declaration, else empty.
    TypePtr getDeclaredType() const;
    // One declaration per target name, in target order; bound by the analysis.
    const std::vector<NodePtr>& getTargetDeclarations() const { return m_targetDeclarations; }
    void setTargetDeclarations(const std::vector<NodePtr>& declarations)
    {
        m_targetDeclarations = declarations;
    }
    // The target declarations of every enclosing assignment, outermost first, then the own ones.
    std::vector<NodePtr> getFullTargetDeclarations() const;

    // Reaches into a member (has a parent or a dotted target) and declares or re-types it.
    bool isNestedDeclaration() const;
    // Some nested assignment, at any depth, is a nested declaration.
    bool hasNestedDeclaration() const;
    // The full name is an extended symbol of the owning model's base chain, or of a model among
    // the target declarations of the enclosing and own path except the last.
    bool isExtendedInBase() const;

    VarAssignPtr asVarAssignment() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops owners, parent, target declarations and bound type; unbinds annotations, nested
    // assignments and value.
    void unbind() override;

protected:
    VarAssignment(std::vector<Token> targetSegments, Token keyword, std::vector<Token> typeSegments,
                  std::vector<AnnotationPtr> annotations,
                  std::vector<VarAssignPtr> nestedAssignments, ExprPtr value);

private:
    // The annotations and nested assignments of the indented block below the line. Most
    // assignments have no block, so it is held apart, made only for an assignment that has one.
    struct Block {
        std::vector<AnnotationPtr> annotations;
        std::vector<VarAssignPtr> nestedAssignments;
    };
    Block& block();

    // The target's names, then the type's: one list, as most assignments have a name of one
    // part and a type of one part.
    std::vector<Token> m_segments;
    KeywordToken m_keyword;
    // Held beside the keyword, in the room it leaves: a target of more names than 32 bits count
    // would not fit in memory.
    std::uint32_t m_targetCount = 0;
    std::vector<NodePtr> m_targetDeclarations;
    TypePtr m_type;
    std::unique_ptr<Block> m_block;
    ExprPtr m_value;
    DocPtr m_owningDocument;
    ModelDeclPtr m_owningModel;
    VarAssignPtr m_parentAssignment;
};

} // namespace velmora
