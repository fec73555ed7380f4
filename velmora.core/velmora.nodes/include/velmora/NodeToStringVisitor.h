#pragma once

#include "velmora/NodeVisitor.h"
#include "velmora/Token.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Writes a syntax tree back as model text: four blanks per indentation level, one
// declaration or attribute per line, an empty line after every model declaration.
// Parentheses are written where precedence or associativity needs them, and names that
// would not read back as the same identifier are written between backquotes, so that
// printed text parses back to the same tree. Imports and deletions print nothing.
//
// Usage: NodeToStringVisitor printer; document->accept(printer); printer.getText().
// The text accumulates when the same printer prints again.
class NodeToStringVisitor : public NodeVisitor {
public:
    // With `sortMembers`, document members, model members and nested assignments are
    // printed ordered by name (compared as signed bytes); the tree is not changed.
    explicit NodeToStringVisitor(bool sortMembers = false);

    // Everything written so far.
    std::string getText() const;
    // Everything written so far, moved out rather than copied; the printer starts empty again.
    std::string takeText();
    // The number of bytes written so far.
    std::size_t size() const { return m_size; }
    // The text written so far in the blocks it is gathered in, for a caller that copies parts of
    // it without joining it first.
    const std::vector<std::string>& getBlocks() const { return m_blocks; }

    // Prints the nodes as document members are printed, and lets go of each as soon as it is
    // written, while it is still in the cache; a model among them is printed and let go of
    // member by member the same way, and is left without members. Meant for a tree printed once
    // and then dropped, which in one pass of its own afterwards would be walked again from
    // memory at large sizes.
    void printReleasing(std::vector<NodePtr> nodes);
    // Prints the nodes as printReleasing does, one level in: as further members of a model whose
    // text was written earlier, to be placed before that model's closing empty line. Sorting, if
    // asked for, orders the nodes of one call only.
    void printMembersReleasing(std::vector<NodePtr> members);

    void visitDocument(const DocPtr& document) override;
    void visitModelDeclaration(const ModelDeclPtr& model) override;
    void visitVarAssignment(const VarAssignPtr& assignment) override;
    void visitMethodDeclaration(const MethodDeclPtr& method) override;
    void visitConstant(const ConstantPtr& constant) override;
    void visitCall(const CallPtr& call) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitArray(const ArrayPtr& array) override;
    void visitUnary(const UnaryPtr& unary) override;
    void visitBinaryOp(const BinaryOpPtr& binaryOp) override;
    void visitPrimitiveType(const PrimitiveTypePtr& type) override;
    void visitParameter(const ParamPtr& parameter) override;
    void visitIndexing(const IndexingPtr& indexing) override;
    void visitOperatorOverload(const OpOverloadPtr& overload) override;
    void visitAnnotation(const AnnotationPtr& annotation) override;
    void visitInitializer(const InitializerPtr& initializer) override;

private:
    void writeIndent();
    void write(std::string_view text);
    // Appends to the text's last block, starting a new one when a block is full.
    void append(std::string_view text);
    void lineBreak();
    // Raises the level for `writeBody`, which writes the lines of an indented body.
    template <typename WriteBody>
    void indentedBody(WriteBody writeBody);

    // A model's declaration line, trait lines, annotations and, through `writeMembers`, its
    // members, each line in its body indented.
    template <typename WriteMembers>
    void printModel(const ModelDeclaration& model, bool hasMembers, WriteMembers writeMembers);
    void printSegments(std::span<const Token> segments);
    // A token's text as it must be written; identifiers that would not read back as the
    // same identifier go between backquotes.
    void printName(const Token& token);
    // The nodes in order, or ordered by name with `sortMembers`.
    template <class NodePointer>
    void printNodes(const std::vector<NodePointer>& nodes);
    void printList(const std::vector<ExprPtr>& expressions);
    void printParameters(const std::vector<ParamPtr>& parameters);
    void printReturnType(const std::vector<Token>& segments);
    // Prints an operand, in parentheses when `parenthesize` holds.
    void printOperand(const ExprPtr& operand, bool parenthesize);

    static std::string sortKey(const NodePtr& node);
    static void sortByKey(std::vector<NodePtr>& nodes);

    bool m_sortMembers;
    // The text in blocks of about 64 KiB, joined only when it is asked for: a string grown by
    // doubling copies all its text at every step, and every step asks the allocator for a
    // larger block, which makes it sort through all memory freed since the last such request.
    std::vector<std::string> m_blocks;
    std::size_t m_size = 0;
    std::int32_t indentLevel = 0;
    bool atLineStart = false;
    std::string indentUnit = "    ";
};

} // namespace velmora
