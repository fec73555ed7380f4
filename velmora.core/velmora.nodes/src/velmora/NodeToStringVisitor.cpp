/*
 * Turns a syntax tree back into source text. Each visit method writes its own node and sends its
 * children back through accept, while write adds the indentation at the start of a line and append
 * collects the text in blocks. indentLevel and atLineStart carry the layout from one node to the
 * next, so a node that ends its line must do so through lineBreak. Names are backquoted and
 * operands parenthesized where the plain text would read differently. The releasing methods print
 * the same text but take the tree apart on the way.
 */
#include "velmora/NodeToStringVisitor.h"

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MemberAccess.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/PrimitiveType.h"
#include "velmora/TraitImpl.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora {

namespace {

// Binding strength of an expression as an operand: operators bind loosest, postfix
// expressions and primaries tightest.
enum Precedence { Additive = 1, Multiplicative = 2, Prefix = 3, Postfix = 4 };

// The expression must not be null, which callers check first. Operators other than * and / count
// as additive, and whatever is neither binary nor unary needs no parentheses.
int precedenceOf(const ExprPtr& expression)
{
    if (const BinaryOpPtr binaryOp = expression->asBinaryOp()) {
        const std::string op = binaryOp->getOperator();
        return op == "*" || op == "/" ? Multiplicative : Additive;
    }
    return expression->asUnary() ? Prefix : Postfix;
}

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

bool isNameStart(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_';
}

bool isKeyword(const std::string& text)
{
    // The table relies on the keyword kinds lying without gaps between Is and Delete; a keyword
    // outside that range would be printed without backquotes.
    constexpr auto first = static_cast<std::uint32_t>(TokenType::Is);
    constexpr auto last = static_cast<std::uint32_t>(TokenType::Delete);
    static const auto keywords = [] {
        std::array<std::string_view, last - first + 1> texts;
        for (auto kind = first; kind <= last; ++kind) {
            texts[kind - first] = keywordText(static_cast<TokenType>(kind));
        }
        return texts;
    }();
    // Every keyword starts with a lowercase letter; most names are passed over at once.
    if (text.empty() || text[0] < 'a' || text[0] > 'z') {
        return false;
    }
    return std::find(keywords.begin(), keywords.end(), text) != keywords.end();
}

// Whether the lexer would read the text back as one plain identifier of that name.
bool isPlainIdentifier(const std::string& text)
{
    return !text.empty() && isNameStart(text[0]) &&
           std::all_of(text.begin(), text.end(),
                       [](char byte) { return isNameStart(byte) || isDigit(byte); }) &&
           !isKeyword(text);
}

// Whether a number written directly before "." would take the dot into itself: a number
// that is only digits, or a dot and digits, continues with a following dot.
bool numberTakesDot(const ConstantPtr& constant)
{
    const Token& token = constant->getToken();
    if (token.kind != TokenType::Number) {
        return false;
    }
    const std::string_view text = token.text;
    // A leading dot is skipped, so 1 and .5 both give true, while 1.5 and 1e3 hold something other
    // than digits and give false.
    const std::string_view digits = text.substr(!text.empty() && text[0] == '.' ? 1 : 0);
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit);
}

// Bytes from 0x80 up count as negative and sort before ASCII: 0xC3 is -61 and comes before a,
// which is 97. The explicit cast gives the same order on platforms where char is unsigned.
bool lessAsSignedBytes(const std::string& left, const std::string& right)
{
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return static_cast<signed char>(a) < static_cast<signed char>(b); });
}

} // namespace

NodeToStringVisitor::NodeToStringVisitor(bool sortMembers)
    : m_sortMembers(sortMembers)
{}

// Adds up the block sizes first so that the text is allocated once; the blocks stay as they are.
std::string NodeToStringVisitor::getText() const
{
    std::size_t size = 0;
    for (const auto& block : m_blocks) {
        size += block.size();
    }
    std::string text;
    text.reserve(size);
    for (const auto& block : m_blocks) {
        text += block;
    }
    return text;
}

std::string NodeToStringVisitor::takeText()
{
    // A single block is moved out instead of copied, which covers texts of up to 64 KiB.
    auto text = m_blocks.size() == 1 ? std::move(m_blocks.front()) : getText();
    m_blocks.clear();
    m_size = 0;
    return text;
}

void NodeToStringVisitor::append(std::string_view text)
{
    constexpr std::size_t blockSize = 64 * 1024;
    // A block is closed before it would outgrow its reserved size, so text already written is not
    // copied again. With 65530 bytes in the block, 10 more would make 65540, over the limit of
    // 65536, and start a new one. A longer text gets a block of its own size.
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > blockSize) {
        m_blocks.emplace_back().reserve(std::max(blockSize, text.size()));
    }
    m_blocks.back() += text;
    m_size += text.size();
}

// Indentation waits for the first write on a line. lineBreak goes through append instead, so blank
// lines hold no trailing spaces.
void NodeToStringVisitor::writeIndent()
{
    if (atLineStart) {
        for (std::int32_t level = 0; level < indentLevel; ++level) {
            append(indentUnit);
        }
    }
    atLineStart = false;
}

void NodeToStringVisitor::write(std::string_view text)
{
    writeIndent();
    append(text);
}

void NodeToStringVisitor::lineBreak()
{
    append("\n");
    atLineStart = true;
}

// Ends the header line itself, then expects the body to finish its own last line, since no line
// break is added after it.
template <typename WriteBody>
void NodeToStringVisitor::indentedBody(WriteBody writeBody)
{
    ++indentLevel;
    lineBreak();
    writeBody();
    --indentLevel;
    atLineStart = true;
}

// An identifier that is a keyword or holds a character such as a dot is put in backquotes so that
// it reads back as one name. Tokens of other kinds are written as they stand.
void NodeToStringVisitor::printName(const Token& token)
{
    if (token.kind != TokenType::Identifier || isPlainIdentifier(token.text)) {
        write(token.text);
        return;
    }
    write("`");
    write(token.text);
    write("`");
}

void NodeToStringVisitor::printSegments(std::span<const Token> segments)
{
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Only identifiers are joined with a dot; other tokens follow the previous one directly.
        if (i > 0 && segments[i].kind == TokenType::Identifier) {
            write(".");
        }
        printName(segments[i]);
    }
}

// Nodes of other kinds, methods among them, get an empty key and so sort before named ones.
std::string NodeToStringVisitor::sortKey(const NodePtr& node)
{
    if (const ModelDeclPtr model = node->asModelDeclaration()) {
        return model->getName();
    }
    if (const VarAssignPtr assignment = node->asVarAssignment()) {
        return assignment->getName();
    }
    if (const OpOverloadPtr overload = node->asOperatorOverload()) {
        return overload->getOperatorToken().text;
    }
    return {};
}

void NodeToStringVisitor::sortByKey(std::vector<NodePtr>& nodes)
{
    std::sort(nodes.begin(), nodes.end(), [](const NodePtr& left, const NodePtr& right) {
        return lessAsSignedBytes(sortKey(left), sortKey(right));
    });
}

template <class NodePointer>
void NodeToStringVisitor::printNodes(const std::vector<NodePointer>& nodes)
{
    const auto print = [this](const auto& node) { node->accept(*this); };
    if (!m_sortMembers) {
        std::ranges::for_each(nodes, print);
        return;
    }
    // Sorting works on a copy of the pointers, so the tree keeps its own order.
    std::vector<NodePtr> ordered(nodes.begin(), nodes.end());
    sortByKey(ordered);
    std::ranges::for_each(ordered, print);
}

void NodeToStringVisitor::printList(const std::vector<ExprPtr>& expressions)
{
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        if (i > 0) {
            write(", ");
        }
        printOperand(expressions[i], false);
    }
}

void NodeToStringVisitor::printParameters(const std::vector<ParamPtr>& parameters)
{
    write("(");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) {
            write(", ");
        }
        parameters[i]->accept(*this);
    }
    write(")");
}

void NodeToStringVisitor::printReturnType(const std::vector<Token>& segments)
{
    if (!segments.empty()) {
        write(" -> ");
        printSegments(segments);
    }
}

// A null operand prints nothing, not even parentheses, so callers may pass optional parts
// directly.
void NodeToStringVisitor::printOperand(const ExprPtr& operand, bool parenthesize)
{
    if (!operand) {
        return;
    }
    if (parenthesize) {
        write("(");
    }
    operand->accept(*this);
    if (parenthesize) {
        write(")");
    }
}

void NodeToStringVisitor::visitDocument(const DocPtr& document)
{
    printNodes(document->getMembers());
}

// Whether there are members is passed in, because printReleasing has already taken them out of the
// model by the time the header is written.
template <typename WriteMembers>
void NodeToStringVisitor::printModel(const ModelDeclaration& model, bool hasMembers,
                                     WriteMembers writeMembers)
{
    const TokenType qualifier = model.getQualifier().kind;
    if (qualifier == TokenType::Const) {
        write("const ");
    } else if (qualifier == TokenType::Trait) {
        write("trait ");
    }
    printName(model.getNameToken());
    if (!model.getExtendsSegments().empty()) {
        write(" is ");
        if (model.isExternal()) {
            write("external ");
        }
        printSegments(model.getExtendsSegments());
    }
    // Trait lines alone get the ":" too: a body is read only after one.
    if (hasMembers || !model.getAnnotations().empty() || !model.getTraits().empty()) {
        write(":");
    }
    indentedBody([&] {
        for (const TraitImplPtr& trait : model.getTraits()) {
            write("with ");
            printSegments(trait->getSegments());
            lineBreak();
        }
        for (const AnnotationPtr& annotation : model.getAnnotations()) {
            annotation->accept(*this);
        }
        writeMembers();
    });
    // The body has ended its last line already, so this leaves a blank line after each model.
    lineBreak();
}

void NodeToStringVisitor::visitModelDeclaration(const ModelDeclPtr& model)
{
    printModel(*model, !model->getMembers().empty(), [&] { printNodes(model->getMembers()); });
}

// Each model gives up its members before it is printed, and each pointer is dropped right after
// its node, so nodes held by nothing else are freed while the text grows. A model that is still
// held elsewhere is left without members.
void NodeToStringVisitor::printReleasing(std::vector<NodePtr> nodes)
{
    if (m_sortMembers) {
        sortByKey(nodes);
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (const ModelDeclPtr model = nodes[k]->asModelDeclaration()) {
            auto members = model->takeMembers();
            // This has to be read before the members are moved into the recursive call.
            const bool hasMembers = !members.empty();
            printModel(*model, hasMembers, [&] { printReleasing(std::move(members)); });
        } else {
            nodes[k]->accept(*this);
        }
        nodes[k].reset();
    }
}

// Prints members as the body of a model whose header is written elsewhere: one level deeper and
// starting on a fresh line.
void NodeToStringVisitor::printMembersReleasing(std::vector<NodePtr> members)
{
    ++indentLevel;
    atLineStart = true;
    printReleasing(std::move(members));
    --indentLevel;
}

// The keyword and type appear only for a typed assignment: a member x of type T gives x is T, and
// a value 2 for the target a.b gives a.b: 2.
void NodeToStringVisitor::visitVarAssignment(const VarAssignPtr& assignment)
{
    printSegments(assignment->getTargetSegments());
    if (assignment->hasTypeSegments()) {
        write(" ");
        write(assignment->getKeyword().text);
        write(" ");
        printSegments(assignment->getTypeSegments());
    }
    const auto& annotations = assignment->getAnnotations();
    const auto& nested = assignment->getNestedAssignments();
    if (!annotations.empty() || !nested.empty()) {
        write(":");
        indentedBody([&] {
            for (const AnnotationPtr& annotation : annotations) {
                annotation->accept(*this);
            }
            printNodes(nested);
        });
    }
    if (const ExprPtr value = assignment->getValue()) {
        write(": ");
        value->accept(*this);
    }
    lineBreak();
}

void NodeToStringVisitor::visitMethodDeclaration(const MethodDeclPtr& method)
{
    if (method->isStatic()) {
        write("static ");
    }
    write("fn ");
    // The name comes as plain text and is wrapped in an identifier token so that printName can
    // backquote it.
    printName(Token::identifier(method->getName()));
    printParameters(method->getParameters());
    printReturnType(method->getReturnTypeSegments());
    lineBreak();
}

void NodeToStringVisitor::visitOperatorOverload(const OpOverloadPtr& overload)
{
    write("operator ");
    write(overload->getOperatorToken().text);
    printParameters(overload->getParameters());
    printReturnType(overload->getReturnTypeSegments());
    lineBreak();
}

void NodeToStringVisitor::visitParameter(const ParamPtr& parameter)
{
    printName(Token::identifier(parameter->getName()));
    write(": ");
    printSegments(parameter->getTypeSegments());
}

void NodeToStringVisitor::visitAnnotation(const AnnotationPtr& annotation)
{
    write(".");
    printName(annotation->getKey());
    write(": ");
    printOperand(annotation->getValue(), false);
    lineBreak();
}

void NodeToStringVisitor::visitConstant(const ConstantPtr& constant)
{
    // A constant may also be an identifier, which needs the same backquotes as any name; numbers
    // and strings pass through unchanged.
    printName(constant->getToken());
}

void NodeToStringVisitor::visitArray(const ArrayPtr& array)
{
    write("[");
    printList(array->getElements());
    write("]");
}

void NodeToStringVisitor::visitInitializer(const InitializerPtr& initializer)
{
    write("{");
    printList(initializer->getElements());
    write("}");
}

void NodeToStringVisitor::visitCall(const CallPtr& call)
{
    const ExprPtr& callee = call->getCallee();
    // An operator expression as callee is parenthesized, as in (a + b)(c); otherwise the call
    // would bind to b alone.
    printOperand(callee, callee && precedenceOf(callee) < Postfix);
    write("(");
    printList(call->getArguments());
    write(")");
}

void NodeToStringVisitor::visitMemberAccess(const MemberAccessPtr& access)
{
    const ExprPtr& operand = access->getOperand();
    printOperand(operand, operand && precedenceOf(operand) < Postfix);
    // A blank keeps a number such as 1 from taking the dot into itself ("1 .x", not "1.x").
    const ConstantPtr constant = operand ? operand->asConstant() : nullptr;
    if (constant && numberTakesDot(constant)) {
        write(" ");
    }
    write(".");
    printName(access->getName());
}

void NodeToStringVisitor::visitIndexing(const IndexingPtr& indexing)
{
    const ExprPtr& array = indexing->getArray();
    printOperand(array, array && precedenceOf(array) < Postfix);
    write("[");
    printOperand(indexing->getIndex(), false);
    write("]");
}

// Operators are left-associative: a right operand of the same precedence needs
// parentheses, a left one does not.
void NodeToStringVisitor::visitBinaryOp(const BinaryOpPtr& binaryOp)
{
    const int precedence = precedenceOf(binaryOp);
    const ExprPtr& left = binaryOp->getLeft();
    const ExprPtr& right = binaryOp->getRight();
    // For a - (b - c) both precedences are 1, so the right operand keeps its parentheses, while (a
    // - b) - c prints as a - b - c. In (a + b) * c the left operand has 1 against 2 and is
    // parenthesized.
    printOperand(left, left && precedenceOf(left) < precedence);
    write(" ");
    write(binaryOp->getOperator());
    write(" ");
    printOperand(right, right && precedenceOf(right) <= precedence);
}

void NodeToStringVisitor::visitUnary(const UnaryPtr& unary)
{
    write(unary->getOperator());
    const ExprPtr& operand = unary->getOperand();
    // A binary operand is parenthesized, as in -(a + b), since the operator would otherwise apply
    // to a alone.
    printOperand(operand, operand && precedenceOf(operand) < Prefix);
}

void NodeToStringVisitor::visitPrimitiveType(const PrimitiveTypePtr& type)
{
    write(type->getName());
}

} // namespace velmora
