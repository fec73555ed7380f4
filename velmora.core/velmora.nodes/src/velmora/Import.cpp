#include "velmora/Import.h"

#include "velmora/Document.h"
#include "velmora/NodeVisitor.h"

namespace velmora {

Import::Import(const Token& path, const std::vector<Token>& aliasSegments,
               const std::vector<AnnotationPtr>& annotations)
    : Node(NodeType::Import), m_path(path), m_aliasSegments(aliasSegments), m_annotations(annotations)
{
}

ImportPtr Import::create(const Token& path, const std::vector<Token>& aliasSegments,
                         const std::vector<AnnotationPtr>& annotations)
{
    return ImportPtr(new Import(path, aliasSegments, annotations));
}

std::string Import::getPath() const
{
    if (m_path.kind == TokenType::String) {
        return m_path.text.substr(1, m_path.text.size() - 2);
    }
    return m_path.text;
}

std::string Import::getSourceId() const
{
    return m_document ? m_document->getSourceId() : std::string();
}

void Import::accept(NodeVisitor& visitor)
{
    visitor.visitImport(shared_from_this());
}

} // namespace velmora
