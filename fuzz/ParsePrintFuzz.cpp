// Feeds arbitrary bytes to the lexer, the parser and the model-text printer. Checks that
// printing a parsed document and parsing the printed text again gives the same printed
// text and the same expression trees (grouping included), and that text which parsed
// without errors prints to text that does too. Nothing may be logged at error level (the
// parser logs when it runs past its last token). Cloning and unbinding walk every tree as
// well.

#include "velmora/Annotation.h"
#include "velmora/Array.h"
#include "velmora/BinaryOp.h"
#include "velmora/Call.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Indexing.h"
#include "velmora/Initializer.h"
#include "velmora/Lexer.h"
#include "velmora/LogCapture.h"
#include "velmora/MemberAccess.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/NodeVisitor.h"
#include "velmora/Parser.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const sourceId = "fuzz/input.velmora";

// Records the lines logged at error level or above. Never destroyed: the default logger
// it hangs in is torn down first at exit.
velmora::log::LogCapture* errorLog = nullptr;

std::string print(const velmora::DocPtr& document)
{
    velmora::NodeToStringVisitor printer;
    document->accept(printer);
    return printer.getText();
}

// Every expression of a document in a fully bracketed form, so that a change of grouping
// shows even where the printed text would not change.
class ExpressionStructure : public velmora::NodeVisitor {
public:
    static std::string of(const velmora::DocPtr& document)
    {
        ExpressionStructure dump;
        document->accept(dump);
        return dump.m_text;
    }

    void visitDocument(const velmora::DocPtr& document) override { all(document->getMembers()); }
    void visitModelDeclaration(const velmora::ModelDeclPtr& model) override
    {
        all(model->getAnnotations());
        all(model->getMembers());
    }
    void visitVarAssignment(const velmora::VarAssignPtr& assignment) override
    {
        m_text += "\n";
        all(assignment->getAnnotations());
        all(assignment->getNestedAssignments());
        if (const auto value = assignment->getValue()) {
            value->accept(*this);
        }
    }
    void visitAnnotation(const velmora::AnnotationPtr& annotation) override
    {
        m_text += "\n";
        annotation->getValue()->accept(*this);
    }
    void visitConstant(const velmora::ConstantPtr& constant) override
    {
        const velmora::Token token = constant->getToken();
        m_text += std::to_string(static_cast<unsigned>(token.kind)) + ":" + token.text + " ";
    }
    void visitBinaryOp(const velmora::BinaryOpPtr& op) override
    {
        nested(op->getOperator(), {op->getLeft(), op->getRight()});
    }
    void visitUnary(const velmora::UnaryPtr& unary) override
    {
        nested("neg", {unary->getOperand()});
    }
    void visitCall(const velmora::CallPtr& call) override
    {
        std::vector<velmora::ExprPtr> parts{call->getCallee()};
        parts.insert(parts.end(), call->getArguments().begin(), call->getArguments().end());
        nested("call", parts);
    }
    void visitMemberAccess(const velmora::MemberAccessPtr& access) override
    {
        nested(". " + access->getName().text, {access->getOperand()});
    }
    void visitIndexing(const velmora::IndexingPtr& indexing) override
    {
        nested("[]", {indexing->getArray(), indexing->getIndex()});
    }
    void visitArray(const velmora::ArrayPtr& array) override
    {
        nested("array", array->getElements());
    }
    void visitInitializer(const velmora::InitializerPtr& initializer) override
    {
        nested("init", initializer->getElements());
    }

private:
    template <typename Nodes>
    void all(const Nodes& nodes)
    {
        for (const auto& node : nodes) {
            node->accept(*this);
        }
    }

    void nested(const std::string& head, const std::vector<velmora::ExprPtr>& parts)
    {
        m_text += "(" + head + " ";
        all(parts);
        m_text += ") ";
    }

    std::string m_text;
};

void cloneAssignments(const std::vector<velmora::NodePtr>& members)
{
    for (const velmora::NodePtr& member : members) {
        if (const auto model = member->asModelDeclaration()) {
            cloneAssignments(model->getMembers());
        } else if (const auto assignment = member->asVarAssignment()) {
            // A clone's nested assignments name it as their parent: unbind breaks that cycle.
            assignment->clone()->unbind();
        }
    }
}

// A document-level variable whose value failed to parse: no text writes one without that
// error, and its printed form reads back as a model declaration.
bool hasVariableWithoutValue(const velmora::DocPtr& document)
{
    for (const velmora::NodePtr& member : document->getMembers()) {
        const auto assignment = member->asVarAssignment();
        if (assignment && !assignment->getValue()) {
            return true;
        }
    }
    return false;
}

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "%s\n--- first ---\n%s\n--- second ---\n%s\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    errorLog = new velmora::log::LogCapture(spdlog::level::err);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    velmora::ErrorReporter lexerErrors;
    velmora::tokenize(text.data(), text.size(), sourceId, lexerErrors);

    velmora::ErrorReporter firstErrors;
    const velmora::DocPtr first = velmora::Parser::parse(text, sourceId, firstErrors);
    const std::string printed = print(first);

    velmora::ErrorReporter secondErrors;
    const velmora::DocPtr second = velmora::Parser::parse(printed, sourceId, secondErrors);
    const std::string reprinted = print(second);

    if (!hasVariableWithoutValue(first)) {
        if (printed != reprinted) {
            fail("printing the parsed printed text changed it", printed, reprinted);
        }
        if (ExpressionStructure::of(first) != ExpressionStructure::of(second)) {
            fail("the printed text reads back as other expressions", ExpressionStructure::of(first),
                 ExpressionStructure::of(second));
        }
    }
    if (firstErrors.getErrors().empty() && !secondErrors.getErrors().empty()) {
        fail("text without errors printed to text with errors", text, printed);
    }
    cloneAssignments(first->getMembers());
    first->unbind();
    if (!errorLog->texts().empty()) {
        fail("an error was logged", text, errorLog->texts().front());
    }
    return 0;
}
