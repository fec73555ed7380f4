#pragma once

#include "velmora/Node.h"
#include "velmora/Token.h"

#include <string>
#include <vector>

namespace velmora {

// A document-level import of another file: import "path" [as Alias][: annotations].
class Import : public Node, public std::enable_shared_from_this<Import> {
public:
    static ImportPtr create(Token path, std::vector<Token> aliasSegments,
                            std::vector<AnnotationPtr> annotations);

    // The file to open: a string token's text without its quotes, any other token's text as is.
    std::string getPath() const;
    // The path token as written (errors about the imported file are placed at it).
    const Token& getPathToken() const { return m_path; }
    // The dotted name written after "as"; empty when absent.
    const std::vector<Token>& getAliasSegments() const { return m_aliasSegments; }
    const std::vector<AnnotationPtr>& getAnnotations() const { return m_annotations; }

    // The document in which the import is written.
    DocPtr getDocument() const { return m_document; }
    void setDocument(DocPtr document) { m_document = std::move(document); }
    // The importing document's source id, so that errors about the import are placed in the
    // importing file; empty while no document is set.
    std::string getSourceId() const;

    ImportPtr asImport() override { return shared_from_this(); }
    void accept(NodeVisitor& visitor) override;
    // Drops the importing document.
    void unbind() override { m_document.reset(); }

protected:
    Import(Token path, std::vector<Token> aliasSegments, std::vector<AnnotationPtr> annotations);

private:
    Token m_path;
    std::vector<Token> m_aliasSegments;
    std::vector<AnnotationPtr> m_annotations;
    DocPtr m_document;
};

} // namespace velmora
