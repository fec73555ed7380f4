#include "velmora/SharedAnalysis.h"

#include "velmora/AnalysisPasses.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Lexer.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"

#include <algorithm>

namespace velmora::Analysis {

namespace {

// The documents of the contexts, in order.
std::vector<DocPtr> documentsOf(const std::vector<std::shared_ptr<DocumentContext>>& contexts)
{
    std::vector<DocPtr> documents;
    documents.reserve(contexts.size());
    for (const auto& context : contexts) {
        documents.push_back(context->document);
    }
    return documents;
}

// The names a document may look up first in its symbol map: every identifier that neither
// follows a dot nor begins a line outside brackets (a declared or assigned name). A type path,
// an expression and a dotted name in either begin with one of them.
std::unordered_set<std::string> lookedUpNames(const std::string& text, const std::string& sourceId)
{
    ErrorReporter ignored;
    const auto tokens = tokenize(text.data(), text.size(), sourceId, ignored);
    std::unordered_set<std::string> names;
    int depth = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const auto kind = tokens[k].kind;
        if (kind == TokenType::LeftParen || kind == TokenType::LeftBracket ||
            kind == TokenType::LeftBrace) {
            ++depth;
        } else if (kind == TokenType::RightParen || kind == TokenType::RightBracket ||
                   kind == TokenType::RightBrace) {
            depth = std::max(depth - 1, 0);
        }
        const bool beginsLine = k == 0 || tokens[k - 1].line != tokens[k].line;
        if (kind == TokenType::Identifier && !(k > 0 && tokens[k - 1].kind == TokenType::Dot) &&
            !(beginsLine && depth == 0)) {
            names.insert(tokens[k].text);
        }
    }
    return names;
}

} // namespace

SharedAnalysis::SharedAnalysis(std::vector<std::shared_ptr<DocumentContext>> documents,
                               std::shared_ptr<ErrorReporter> reporter)
    : m_documents(std::move(documents))
    , m_context(
          std::make_shared<AnalysisContext>(AnalysisContext::groupByBundle(m_documents), reporter))
{
    const bool parsed =
        std::all_of(m_documents.begin(), m_documents.end(), [](const auto& context) {
            return context->document && !context->document->getNamespace().empty() &&
                   context->document->getImports().empty();
        });
    if (!parsed) {
        return;
    }
    runAnalysisPasses(m_context, documentsOf(m_documents));
    m_clean = reporter->getErrors().empty();
    for (const auto& context : m_documents) {
        m_held.insert(context->document.get());
    }
    collectNames();
}

SharedAnalysis::~SharedAnalysis() = default;

std::shared_ptr<const SharedAnalysis>
SharedAnalysis::analyse(std::vector<std::shared_ptr<DocumentContext>> documents,
                        std::shared_ptr<ErrorReporter> reporter)
{
    return std::shared_ptr<const SharedAnalysis>(
        new SharedAnalysis(std::move(documents), std::move(reporter)));
}

void SharedAnalysis::collectNames()
{
    for (const auto& group : m_context->getDocumentGroups()) {
        for (const auto& context : group.documents) {
            const auto& document = *context->document;
            const auto& segments = document.getNamespace();
            m_namespacedNames.insert(segments.begin(), segments.end());
            m_bareNames.insert(segments.front());
            m_firstNamespaceSegments.insert(segments.front());
            for (const auto& member : document.getMembers()) {
                if (const auto overload = member->asOperatorOverload()) {
                    m_operators.emplace(overload->getOperatorToken().text,
                                        overload->getParameters().size());
                }
            }
        }
    }

    for (const auto& context : m_documents) {
        for (const auto& name : lookedUpNames(context->text, context->path.string())) {
            // A name the document's own symbols do not hold is looked up among the shared symbols
            // of documents outside every namespace.
            if (!context->document->lookupSymbol(name)) {
                m_bareNames.insert(name);
            }
            m_namespacedNames.insert(name);
        }
    }
}

bool SharedAnalysis::holds(const ModelDeclaration& model) const
{
    const auto document = model.getOwningDocument();
    return document && holds(*document);
}

bool SharedAnalysis::isAffectedBy(const Document& document) const
{
    // A document with a namespace shows its declarations to the shared documents under dotted
    // names beginning with its namespace's first segment, which they register; one outside
    // every namespace shows them under their bare names, which they consult after their own.
    const auto& segments = document.getNamespace();
    if (!segments.empty() && m_namespacedNames.contains(segments.front())) {
        return true;
    }
    for (const auto& member : document.getMembers()) {
        const auto* name = AnalysisContext::visibleName(*member);
        if (segments.empty() && name && m_bareNames.contains(*name)) {
            return true;
        }
        const auto overload = member->asOperatorOverload();
        if (overload && m_operators.contains({overload->getOperatorToken().text,
                                              overload->getParameters().size()})) {
            return true;
        }
    }
    return false;
}

bool SharedAnalysis::sharesNamespaceWith(const Document& document) const
{
    const auto& segments = document.getNamespace();
    return !segments.empty() && m_firstNamespaceSegments.contains(segments.front());
}

DocPtr SharedAnalysis::documentAfterTyping(const ModelDeclaration& model) const
{
    const auto& settled = m_context->getSettledChains();
    const auto found = settled.find(&model);
    return found != settled.end() ? found->second : model.getOwningDocument();
}

} // namespace velmora::Analysis
