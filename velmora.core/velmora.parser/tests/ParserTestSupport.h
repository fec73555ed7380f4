/*
 * Turns source text into plain values that tests can compare. parseText runs the parser with a
 * reporter of its own and hands back the document with its errors reduced to positions. firstValue
 * builds on it to pick out one expression, which ExpressionDump writes with its grouping spelled
 * out, while print gives the source form of a whole document. Comparing the dump checks the shape
 * of the tree, and comparing the print checks the text.
 */
#pragma once

// Helpers of the parser tests: parsing text into a document with its errors, a compact
// structural dump of expressions, and the printed form of a document.

#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parser.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velmora::test {

// An error as code, line and column.
struct At {
    std::uint64_t code;
    std::uint64_t line;
    std::uint64_t column;

    // Memberwise, so two errors are equal only when code, line and column all agree.
    friend bool operator==(const At&, const At&) = default;
    friend std::ostream& operator<<(std::ostream& out, const At& at)
    {
        return out << at.code << "@" << at.line << ":" << at.column;
    }
};

struct Parsed {
    DocPtr document;
    std::vector<At> errors;
};

// The source id matters where the text has import paths, which are resolved against its directory.
inline Parsed parseText(const std::string& text, const std::string& sourceId = "<no file>")
{
    ErrorReporter reporter;
    Parsed result;
    result.document = Parser::parse(text, sourceId, reporter);
    for (const auto& error : reporter.getErrors()) {
        // The values are copied out because the reporter ends with this function. The braces
        // reject a narrowing conversion, so the fields of At must be wide enough for the getters'
        // types.
        result.errors.push_back({error->getErrorCode(), error->getLine(), error->getColumn()});
    }
    return result;
}

// `text` `count` times over.
inline std::string repeat(const std::string& text, std::size_t count)
{
    std::string result;
    // The final size is known, so one allocation serves even the 100000 repetitions of the nesting
    // tests; a count of zero gives an empty string.
    result.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

// The node is dereferenced unchecked and must not be null.
inline std::string print(const NodePtr& node)
{
    NodeToStringVisitor printer;
    node->accept(printer);
    return printer.getText();
}

// An expression as a prefix form: (+ a b), (neg x), (call f a), (. a b), ([] a i), [a b], {a b}.
class ExpressionDump : public NodeVisitor {
public:
    // Starts from an empty dump on each call, so results do not run together; the expression must
    // not be null.
    static std::string of(const ExprPtr& expression)
    {
        ExpressionDump dump;
        expression->accept(dump);
        return dump.m_text;
    }

    void visitConstant(const ConstantPtr& constant) override
    {
        // The token's text is taken as it is: a string keeps its quotes, while `is` gives a bare
        // is.
        m_text += constant->getToken().text;
    }
    void visitBinaryOp(const BinaryOpPtr& op) override
    {
        m_text += "(" + op->getOperator() + " ";
        op->getLeft()->accept(*this);
        m_text += " ";
        op->getRight()->accept(*this);
        m_text += ")";
    }
    void visitUnary(const UnaryPtr& unary) override
    {
        // Written as a word so that a negation cannot be mistaken for a subtraction, (- a b).
        m_text += "(neg ";
        unary->getOperand()->accept(*this);
        m_text += ")";
    }
    void visitCall(const CallPtr& call) override
    {
        m_text += "(call " + of(call->getCallee());
        // The space goes before each argument, so a call without arguments ends right after the
        // callee: (call f).
        for (const ExprPtr& argument : call->getArguments()) {
            m_text += " " + of(argument);
        }
        m_text += ")";
    }
    void visitMemberAccess(const MemberAccessPtr& access) override
    {
        m_text += "(. ";
        access->getOperand()->accept(*this);
        m_text += " " + access->getName().text + ")";
    }
    void visitIndexing(const IndexingPtr& indexing) override
    {
        m_text += "([] ";
        indexing->getArray()->accept(*this);
        m_text += " ";
        indexing->getIndex()->accept(*this);
        m_text += ")";
    }
    void visitArray(const ArrayPtr& array) override
    {
        m_text += "[" + joined(array->getElements()) + "]";
    }
    void visitInitializer(const InitializerPtr& initializer) override
    {
        m_text += "{" + joined(initializer->getElements()) + "}";
    }

private:
    static std::string joined(const std::vector<ExprPtr>& elements)
    {
        std::string text;
        for (const ExprPtr& element : elements) {
            // The separator depends on text already being there, so the first element gets none
            // and an empty list gives "[]" or "{}".
            text += (text.empty() ? "" : " ") + of(element);
        }
        return text;
    }

    // Grows across nested visits: a visit that passes *this on appends its children here, between
    // its own brackets.
    std::string m_text;
};

// The value of the first member of the first model of `text`, which must parse without errors.
inline ExprPtr firstValue(const std::string& text)
{
    const Parsed parsed = parseText(text);
    // An EXPECT, as a fatal assertion needs a function returning void; the search below goes on
    // even after errors.
    EXPECT_TRUE(parsed.errors.empty()) << text;
    for (const NodePtr& member : parsed.document->getMembers()) {
        if (const ModelDeclPtr model = member->asModelDeclaration();
            model && !model->getMembers().empty()) {
            // Only the first member counts. If it is no assignment, the search moves on to the
            // next model.
            if (const VarAssignPtr assignment = model->getMembers().front()->asVarAssignment()) {
                // The local document ends here, so callers rely on ExprPtr to keep the expression
                // alive.
                return assignment->getValue();
            }
        }
    }
    ADD_FAILURE() << "no assignment in " << text;
    return nullptr;
}

} // namespace velmora::test
