/*
 * Keeps an import's path token, alias tokens and annotations, and takes the source id from the
 * linked document.
 */
#include "velmora/Import.h"

#include "velmora/Document.h"
#include "velmora/MakeShared.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Import::Import(Token path, std::vector<Token> aliasSegments, std::vector<AnnotationPtr> annotations)
    : Node(NodeType::Import)
    , m_path(std::move(path))
    , m_aliasSegments(std::move(aliasSegments))
    , m_annotations(std::move(annotations))
{}

ImportPtr Import::create(Token path, std::vector<Token> aliasSegments,
                         std::vector<AnnotationPtr> annotations)
{
    return makeShared<Import>(std::move(path), std::move(aliasSegments), std::move(annotations));
}

// Only a string token has quotes to cut: a quoted x/y is five characters long and gives substr(1,
// 3). The text of another token kind is returned as it stands.
std::string Import::getPath() const
{
    if (m_path.kind == TokenType::String) {
        return m_path.text.substr(1, m_path.text.size() - 2);
    }
    return m_path.text;
}

// Empty as long as no document is linked.
std::string Import::getSourceId() const
{
    return m_document ? m_document->getSourceId() : std::string();
}

void Import::accept(NodeVisitor& visitor)
{
    visitor.visitImport(shared_from_this());
}

} // namespace velmora
