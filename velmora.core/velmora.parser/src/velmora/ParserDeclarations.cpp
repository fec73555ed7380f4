// Rules above the level of expressions: the document, imports, operator overloads, model
// declarations with their bodies, assignments, methods, parameters, annotations, traits
// and deletions.

#include "ParserImpl.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Deletion.h"
#include "velmora/Document.h"
#include "velmora/Import.h"
#include "velmora/MethodDeclaration.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/OperatorOverload.h"
#include "velmora/Parameter.h"
#include "velmora/TraitImpl.h"
#include "velmora/Unary.h"
#include "velmora/VarAssignment.h"

#include <stdexcept>

namespace velmora {

namespace {

// parseDeclaration takes at most one of these before the name, so a second qualifier in a row is
// rejected there as a token that is not an identifier.
bool isQualifier(TokenType kind)
{
    return kind == TokenType::Const || kind == TokenType::Trait;
}

// The column of a declaration: its qualifier's when it has one, else its name's.
std::uint64_t declarationColumn(const Token& qualifier, const Token& name)
{
    // Body lines are measured against this column. In "const Engine:" the name stands in column 7,
    // so a body indented to column 3 counts as indented only because the qualifier's column 1 is
    // used.
    return qualifier.kind == TokenType::None ? name.column : qualifier.column;
}

// parseTypeSegments appends "[" and "]" as the last two tokens of an array type, so looking at the
// last token is enough. The empty check has to come first, since back() on an empty vector is
// undefined.
bool endsInBracket(const std::vector<Token>& type)
{
    return !type.empty() && type.back().kind == TokenType::RightBracket;
}

// Tells an assignment from a stray identifier by the one token after the name. A dot counts
// because the target may be dotted, as in "a.b: 1". Lines are not compared here, so
// parseAssignment checks them itself.
bool startsAssignment(TokenType next)
{
    return next == TokenType::Is || next == TokenType::Becomes || next == TokenType::Colon ||
           next == TokenType::Dot;
}

// A literal annotation value: a constant that is no identifier, or "-" before a number.
bool isLiteral(const ExprPtr& value)
{
    if (const ConstantPtr constant = value->asConstant()) {
        // parsePrimary makes a constant node for a plain identifier too, so the token kind has to
        // be tested as well as the node type.
        return constant->getToken().kind != TokenType::Identifier;
    }
    if (const UnaryPtr unary = value->asUnary()) {
        // Parentheses make no node, so "-(5)" is accepted like "-5", while in "- -5" the operand
        // is another unary and the value is refused.
        const ConstantPtr operand =
            unary->getOperand() ? unary->getOperand()->asConstant() : nullptr;
        return unary->getOperator() == "-" && operand &&
               operand->getToken().kind == TokenType::Number;
    }
    return false;
}

} // namespace

// A document is returned even when there were errors: items that came back null are left out and
// the faults are in the reporter. The loop ends because each pass through parseTopLevel consumes
// or skips at least one token.
DocPtr ParserImpl::parseDocument()
{
    std::vector<NodePtr> members;
    while (!atEndOfInput()) {
        if (NodePtr item = parseTopLevel()) {
            members.push_back(std::move(item));
        }
    }
    return Document::create(m_sourceId, std::move(members));
}

NodePtr ParserImpl::parseTopLevel()
{
    // The indentation is reported, but the item is still parsed, so that its own faults and its
    // node are not lost.
    if (peekColumn() > 1) {
        reportAtCurrent(SyntaxError::UnexpectedIndentation);
    }
    NodePtr item;
    switch (peekType()) {
    case TokenType::Import:
        item = parseImport();
        break;
    case TokenType::Operator:
        item = parseOperatorOverload();
        break;
    default:
        // Returned directly because parseDeclaration and the rules below it do their own skipping;
        // the recovery after the switch serves imports and operator overloads only.
        return parseDeclaration();
    }
    if (!item) {
        // The rest of the faulty line stands right of column 1, so it is skipped along with the
        // indented lines below, up to the next token in column 1.
        skipIndentedLines(1);
    }
    return item;
}

// Chooses the kind of declaration from what follows the name on its line: nothing gives an empty
// model, "is" an extension or a variable, and ":" a model body.
NodePtr ParserImpl::parseDeclaration()
{
    Token qualifier = Token::none();
    if (isQualifier(peekType())) {
        qualifier = consume();
        // A qualifier has to share the line with its name. Only indented text is skipped
        // afterwards, so a declaration starting in column 1 of the next line is still parsed.
        if (peekLine() != qualifier.line) {
            reportAtToken(SyntaxError::MisplacedConstQualifier, qualifier);
            skipIndentedLines(1);
            return nullptr;
        }
    }
    if (peekType() != TokenType::Identifier) {
        reportAtCurrent(SyntaxError::InvalidSyntax);
        // The faulty token may itself stand in column 1, where skipIndentedLines would not move.
        // Skipping its line first keeps parseDocument from meeting the same token forever.
        skipLineAndIndentedLines(1);
        return nullptr;
    }
    const Token name = consume();
    if (peekLine() != name.line) {
        return makeEmptyModel(qualifier, name);
    }
    if (check(TokenType::Is, name.line)) {
        return parseExtension(qualifier, name, declarationColumn(qualifier, name));
    }
    if (match(TokenType::Colon, name.line)) {
        return parseModelBody(qualifier, name, Token::none(), {});
    }
    // The current token is still on the name's line here, so EndOfInput means that the text stops
    // right after the name. The empty model returned below keeps the name in the document despite
    // the error.
    reportAtCurrent(peekType() == TokenType::EndOfInput ? SyntaxError::UnexpectedEndOfFile
                                                        : SyntaxError::InvalidSyntax);
    skipLineAndIndentedLines(1);
    return makeEmptyModel(qualifier, name);
}

// A header with "is": a model extending another, with or without a body, or a
// document-level variable.
NodePtr ParserImpl::parseExtension(const Token& qualifier, const Token& name,
                                   Column declarationColumn)
{
    const Token is = consume();
    Token external = Token::none();
    if (check(TokenType::External, is.line)) {
        external = consume();
    }
    // Set by parseTypeSegments once it has reported a fault itself. An empty list without the flag
    // means that no type was found and nothing has been reported yet, which is why the two cases
    // are handled apart.
    bool failed = false;
    std::vector<Token> type = parseTypeSegments(is.line, failed);
    if (failed) {
        skipIndentedLines(declarationColumn);
        return makeEmptyModel(qualifier, name);
    }
    if (type.empty()) {
        // Points to where the reference would start, after "is" and one blank: with "is" in column
        // 5 the error is at column 8.
        reportAt(SyntaxError::ExpectedModelReference, is.line, is.column + 3);
        skipIndentedLines(declarationColumn);
        return makeEmptyModel(qualifier, name);
    }
    if (check(TokenType::Colon, is.line)) {
        const Token colon = consume();
        // What follows the colon decides. "Car is Vehicle:" with the next token on a later line
        // opens a model body, while "x is int: 5" is a variable. An array type cannot be extended,
        // so "x is int[]:" is taken as a variable even at the end of its line.
        if (peekLine() != name.line && !endsInBracket(type)) {
            return parseModelBody(qualifier, name, external, std::move(type));
        }
        if (qualifier.kind == TokenType::None) {
            return parseTopLevelAssignment(name, is, std::move(type), colon);
        }
        // Only models take a qualifier; one before a variable drops the whole declaration.
        reportAtToken(SyntaxError::MisplacedConstQualifier, qualifier);
        skipLineAndIndentedLines(1);
        return nullptr;
    }
    if (endsInBracket(type)) {
        // An array type without a colon is neither a base model nor a complete variable, so no
        // node is made. The error goes to the column right after "]".
        reportAt(SyntaxError::ExpectedColon, type.back().line, type.back().column + 1);
        skipIndentedLines(declarationColumn);
        return nullptr;
    }
    // A model without a body. Text left over on the line is not examined here; it stands right of
    // column 1, so parseTopLevel reports it as unexpected indentation.
    return ModelDeclaration::create(qualifier, name, external, std::move(type), {}, {}, {}, {});
}

// Called with the colon already consumed. The variable is built even when its value is missing or
// faulty; the value is then null and the error has been reported.
NodePtr ParserImpl::parseTopLevelAssignment(const Token& name, const Token& keyword,
                                            std::vector<Token> type, const Token& colon)
{
    ExprPtr value;
    if (peekLine() == name.line) {
        // The end of the text on the name's line is no value either: the expression
        // rule reports it as the token that starts no expression.
        value = parseValueOnLine(name.line, name.column);
    } else if (peekLine() != name.line && peekColumn() > name.column) {
        // An indented token on a later line is not taken as the value, since a variable at
        // document level has no nested block. The error is placed at the end of the name, and
        // those lines are skipped.
        reportAfterToken(atEndOfInput() ? SyntaxError::UnexpectedEndOfFile
                                        : SyntaxError::UnexpectedEndOfLine,
                         name);
        skipIndentedLines(name.column);
    } else {
        // The next line is not indented, so the value is simply absent. The error stands where it
        // would start after one blank: a colon in column 9 gives column 11.
        reportAt(SyntaxError::ExpectedInitializingValue, colon.line, colon.column + 2);
        skipIndentedLines(name.column);
    }
    return VarAssignment::create({name}, keyword, std::move(type), {}, {}, std::move(value));
}

// Expects the colon of the header to be consumed. A missing block gives null, but faults inside
// the block only cost the items concerned: the model is still built from the rest.
ModelDeclPtr ParserImpl::parseModelBody(const Token& qualifier, const Token& name,
                                        const Token& external, std::vector<Token> extends)
{
    const Column column = declarationColumn(qualifier, name);
    // The first body token has to be on a later line than the name and right of the declaration's
    // column.
    if (peekColumn() <= column || peekLine() == name.line) {
        reportAtCurrent(SyntaxError::ExpectedIndentedBlock);
        skipIndentedLines(1);
        return nullptr;
    }
    std::vector<AnnotationPtr> annotations;
    std::vector<TraitImplPtr> traits;
    std::vector<DeletionPtr> deletions;
    std::vector<NodePtr> members;
    // Remembers that some item was faulty, so that a body left without members by errors is not
    // reported as empty too.
    bool failed = false;
    // Appends a built item, or marks the body as failed.
    const auto keep = [&failed](auto& list, auto item) {
        if (item) {
            list.push_back(std::move(item));
        } else {
            failed = true;
        }
    };
    // Items need not line up with each other; each token right of the declaration's column still
    // belongs to the body. Two tokens are enough to pick the rule, and each branch consumes at
    // least one, so the loop advances.
    while (!atEndOfInput() && peekColumn() > column) {
        const TokenType kind = peekType();
        const TokenType next = peekNextType();
        if (kind == TokenType::With) {
            keep(traits, parseTraitImpl());
        } else if (kind == TokenType::Delete) {
            keep(deletions, parseDeletion());
        } else if (kind == TokenType::Dot && next == TokenType::Identifier) {
            keep(annotations, parseAnnotation());
        } else if (kind == TokenType::Identifier && startsAssignment(next)) {
            keep(members, NodePtr(parseAssignment()));
        } else if (kind == TokenType::Fn || kind == TokenType::Static) {
            // Taken before parsing because parseMethodDeclaration returns null without skipping
            // anything. The other rules called from this loop skip their own faulty lines.
            const Column methodColumn = peekColumn();
            MethodDeclPtr method = parseMethodDeclaration();
            if (!method) {
                skipIndentedLines(methodColumn);
            }
            keep(members, NodePtr(std::move(method)));
        } else if (kind != TokenType::Identifier) {
            const Column itemColumn = peekColumn();
            reportAtCurrent(SyntaxError::InvalidSyntax);
            // The faulty token stands exactly at itemColumn, so its line is skipped explicitly
            // before the lines indented below it. Items at the same column that follow are still
            // parsed.
            skipLineAndIndentedLines(itemColumn);
            failed = true;
        } else {
            const Token identifier = consume();
            // The error points to the next token on the line or, when the name is the last one
            // there, to one blank past it: a name of 5 characters in column 3 gives column 9.
            const Column at = peekLine() == identifier.line
                                  ? peekColumn()
                                  : identifier.column + identifier.text.size() + 1;
            reportAt(SyntaxError::ExpectedIsKeyword, identifier.line, at);
            skipIndentedLines(identifier.column);
            failed = true;
        }
    }
    // A failed item has already been reported, so only a body that is faultless yet has none of
    // these parts gets this error.
    if (members.empty() && annotations.empty() && traits.empty() && !failed) {
        reportAtCurrent(SyntaxError::ExpectedModelMembers);
    }
    return ModelDeclaration::create(qualifier, name, external, std::move(extends),
                                    std::move(annotations), std::move(traits), std::move(deletions),
                                    std::move(members));
}

// Parses a dotted target, an optional type after its keyword, and an optional value or nested
// block after ":". The current token has to be an identifier; both callers check that. On null,
// the error is reported and the faulty lines are skipped.
VarAssignPtr ParserImpl::parseAssignment()
{
    // Both are taken before anything is consumed: the line limits the header, and the column is
    // the mark against which nested and skipped lines are measured.
    const Line line = peekLine();
    const Column column = peekColumn();
    bool failed = false;
    std::vector<Token> target = parseDottedName(line, failed);
    if (failed) {
        skipIndentedLines(column);
        return nullptr;
    }
    if (target.empty()) {
        // Not an input error: the callers come here only on an identifier, so an empty name means
        // that a caller broke this rule.
        throw std::runtime_error("Missing symbolref - should never happen");
    }
    // The callers compared token kinds but not lines, so the token they saw after the name may be
    // on a later line.
    if (atEndOfInput() || peekLine() != line) {
        reportAfterToken(atEndOfInput() ? SyntaxError::UnexpectedEndOfFile
                                        : SyntaxError::UnexpectedEndOfLine,
                         target.back());
        skipIndentedLines(column);
        return nullptr;
    }
    Token keyword = Token::none();
    std::vector<Token> type;
    // The type is optional. In "speed: 5" the keyword stays none and the type empty, which marks
    // the assignment as one without a declared type.
    if (check2(TokenType::Is, TokenType::Becomes, line)) {
        keyword = consume();
        type = parseTypeSegments(line, failed);
        if (failed) {
            skipIndentedLines(column);
            return nullptr;
        }
        if (type.empty()) {
            // Points one blank past the keyword, using its own length since there are two possible
            // keywords: "is" in column 7 gives column 10.
            reportAt(SyntaxError::ExpectedType, keyword.line,
                     keyword.column + keyword.text.size() + 1);
            skipIndentedLines(column);
            return nullptr;
        }
    }
    std::vector<AnnotationPtr> annotations;
    std::vector<VarAssignPtr> nested;
    ExprPtr value;
    if (check(TokenType::Colon, line)) {
        const Token colon = consume();
        // A name or a dot on a later line, right of the target, starts a nested block. Any other
        // token on a later line is not a value, and the missing value is reported instead.
        const bool blockFollows =
            (peekType() == TokenType::Identifier || peekType() == TokenType::Dot) &&
            peekLine() > line && peekColumn() > column;
        if (blockFollows) {
            parseNestedBlock(column, annotations, nested);
        } else if (peekLine() == line) {
            value = parseValueOnLine(line, column);
        } else {
            reportAt(SyntaxError::ExpectedInitializingValue, colon.line, colon.column + 2);
            skipIndentedLines(column);
        }
        // With a type the assignment is kept even though its value failed, so the declaration
        // survives. A bare "name:" from which nothing was gained has nothing to keep; its fault
        // has been reported by now.
        if (!value && keyword.kind == TokenType::None && type.empty() && annotations.empty() &&
            nested.empty()) {
            return nullptr;
        }
    } else if (!atEndOfInput() && peekLine() == line) {
        // Text without a colon before it. When the line simply ends after the type, as in "x is
        // int", the assignment is complete without a value.
        reportAt(SyntaxError::InvalidSyntax, line, peekColumn());
        skipIndentedLines(column);
        return nullptr;
    }
    return VarAssignment::create(std::move(target), std::move(keyword), std::move(type),
                                 std::move(annotations), std::move(nested), std::move(value));
}

void ParserImpl::parseNestedBlock(Column column, std::vector<AnnotationPtr>& annotations,
                                  std::vector<VarAssignPtr>& nested)
{
    // Nested blocks recurse through parseAssignment. The level uses the same counter as
    // parseUnary, so blocks and the expressions inside them share one limit; its destructor takes
    // the level back on every return.
    const NestingLevel level(m_nesting);
    if (level.tooDeep()) {
        reportAtCurrent(SyntaxError::NestedTooDeeply);
        skipIndentedLines(column);
        return;
    }
    // A null from either rule below does not end the block: the fault is reported and its tokens
    // are behind, so the next entry can be read.
    while (!atEndOfInput() && peekColumn() > column) {
        const TokenType kind = peekType();
        const TokenType next = peekNextType();
        if (kind == TokenType::Dot && next == TokenType::Identifier) {
            if (AnnotationPtr annotation = parseAnnotation()) {
                annotations.push_back(std::move(annotation));
            }
        } else if (kind == TokenType::Identifier && startsAssignment(next)) {
            if (VarAssignPtr assignment = parseAssignment()) {
                nested.push_back(std::move(assignment));
            }
        } else {
            // Unlike in a model body, a token that starts no entry gives up the rest of the block.
            // It stands right of the column, so skipIndentedLines moves past it, and the entries
            // read so far are kept.
            reportAtCurrent(SyntaxError::InvalidSyntax);
            skipIndentedLines(column);
            return;
        }
    }
}

// The value after ":" on `line`: one expression and nothing after it on that line. On a
// fault the lines indented right of `skipColumn` are skipped and no value is returned.
ExprPtr ParserImpl::parseValueOnLine(Line line, Column skipColumn)
{
    // parseExpression reports its own fault, so only the skipping is left to do here.
    ExprPtr value = parseExpression(line);
    if (!value) {
        skipIndentedLines(skipColumn);
        return nullptr;
    }
    // The expression rules stop at the first token they cannot use. In "x: 1 2" the value ends
    // after 1, and the error is placed at the 2.
    if (!atEndOfInput() && peekLine() == line) {
        reportAt(SyntaxError::InvalidExpression, line, peekColumn());
        skipIndentedLines(skipColumn);
        return nullptr;
    }
    return value;
}

// The whole header has to stand on one line. On a fault this returns null without skipping;
// parseModelBody does that, using the column where the method began.
MethodDeclPtr ParserImpl::parseMethodDeclaration()
{
    const Line line = peekLine();
    Token qualifier = Token::none();
    if (check(TokenType::Static, line)) {
        qualifier = consume();
        if (peekLine() != line) {
            reportAfterToken(SyntaxError::UnexpectedEndOfLine, qualifier);
            return nullptr;
        }
    }
    if (peekType() != TokenType::Fn) {
        reportAtCurrent(SyntaxError::InvalidSyntax);
        return nullptr;
    }
    const Token fn = consume();
    if (!check(TokenType::Identifier, line)) {
        if (peekLine() == line) {
            reportAtCurrent(SyntaxError::ExpectedIdentifier);
        } else {
            // Nothing follows on the line, so the error goes to where the name would start, after
            // "fn" and a blank: "fn" in column 5 gives column 8.
            reportAt(SyntaxError::ExpectedIdentifier, fn.line, fn.column + 3);
        }
        return nullptr;
    }
    const Token name = consume();
    std::vector<ParamPtr> parameters;
    std::vector<Token> returnType;
    if (!parseSignature(line, name, parameters, returnType)) {
        return nullptr;
    }
    return MethodDeclaration::create(std::move(qualifier), name, std::move(parameters),
                                     std::move(returnType));
}

// Shares parseSignature with methods, the operator token taking the place of the name. Faults
// return null, and parseTopLevel skips the indented remains.
OpOverloadPtr ParserImpl::parseOperatorOverload()
{
    const Line line = peekLine();
    if (peekType() != TokenType::Operator) {
        reportAt(SyntaxError::InvalidSyntax, line, peekColumn());
        return nullptr;
    }
    const Token keyword = consume();
    if (!check2(TokenType::Plus, TokenType::Minus, line) &&
        !check2(TokenType::Star, TokenType::Slash, line)) {
        reportAt(SyntaxError::ExpectedOperator, line, keyword.column + 9);
        return nullptr;
    }
    const Token op = consume();
    std::vector<ParamPtr> parameters;
    std::vector<Token> returnType;
    if (!parseSignature(line, op, parameters, returnType)) {
        return nullptr;
    }
    return OperatorOverload::create(op, std::move(parameters), std::move(returnType));
}

// Fills both lists only as far as it gets; the callers discard them when it returns false. A
// missing "(" is reported directly behind the token before it: a name of 4 characters in column 8
// gives column 12.
bool ParserImpl::parseSignature(Line line, const Token& before, std::vector<ParamPtr>& parameters,
                                std::vector<Token>& returnType)
{
    if (!check(TokenType::LeftParen, line)) {
        reportAt(SyntaxError::InvalidSyntax, line, before.column + before.text.size());
        return false;
    }
    const Token leftParen = consume();
    // The order matters: parseParameters stops in front of ")", and parseSignatureEnd expects to
    // start there. After a failed list the end is not read, so one fault gives one error.
    return parseParameters(leftParen, parameters) && parseSignatureEnd(line, leftParen, returnType);
}

// Leaves the closing ")" to parseSignatureEnd. The loop tests for it again after a comma, so an
// empty list and a trailing comma as in "(a: int,)" are both accepted.
bool ParserImpl::parseParameters(const Token& leftParen, std::vector<ParamPtr>& parameters)
{
    while (!atEndOfInput() && peekLine() == leftParen.line && peekType() != TokenType::RightParen) {
        // Consumed before its kind is known, so the error below is placed with this token and not
        // with the current one.
        const Token name = consume();
        if (name.kind != TokenType::Identifier) {
            reportAtToken(SyntaxError::ExpectedIdentifier, name);
            return false;
        }
        if (peekLine() != leftParen.line) {
            reportAfterToken(SyntaxError::ExpectedIdentifier, name);
            return false;
        }
        if (peekType() != TokenType::Colon) {
            reportAtCurrent(SyntaxError::ExpectedColon);
            return false;
        }
        const Token colon = consume();
        bool failed = false;
        std::vector<Token> type = parseTypeSegments(colon.line, failed);
        if (failed) {
            return false;
        }
        if (type.empty()) {
            reportAfterToken(SyntaxError::ExpectedType, colon);
            return false;
        }
        parameters.push_back(Parameter::create(name, std::move(type)));
        // Without a comma the list ends here. In "(a: int b: int)" that leaves b as the current
        // token, and parseSignatureEnd reports it in place of ")".
        if (!match(TokenType::Comma, leftParen.line)) {
            break;
        }
    }
    return true;
}

// The ")" that closes a parameter list, and an optional "->" with the return type.
bool ParserImpl::parseSignatureEnd(Line line, const Token& leftParen,
                                   std::vector<Token>& returnType)
{
    // The line ran out before ")", so the error goes behind the last token that was consumed
    // rather than to the next line.
    if (peekLine() != leftParen.line) {
        reportAfterToken(SyntaxError::UnexpectedEndOfLine, previous());
        return false;
    }
    if (atEndOfInput()) {
        reportAt(SyntaxError::UnexpectedEndOfFile, leftParen.line, peekColumn());
        return false;
    }
    if (peekType() != TokenType::RightParen) {
        reportAt(SyntaxError::InvalidSyntax, leftParen.line, peekColumn());
        return false;
    }
    advance();
    // Without an arrow returnType stays empty and the signature is complete.
    if (check(TokenType::Arrow, line)) {
        const Token arrow = consume();
        bool failed = false;
        returnType = parseTypeSegments(arrow.line, failed);
        if (failed) {
            return false;
        }
        if (returnType.empty()) {
            reportAt(SyntaxError::ExpectedReturnType, line, arrow.column + 4);
            return false;
        }
    }
    return true;
}

// The path and the alias have to share the keyword's line. On null nothing has been skipped yet;
// parseTopLevel does that.
ImportPtr ParserImpl::parseImport()
{
    const Token keyword = consume();
    const Line line = keyword.line;
    if (!check2(TokenType::String, TokenType::ImportPath, line)) {
        reportAt(SyntaxError::InvalidSyntax, peekLine(), peekColumn());
        return nullptr;
    }
    Token path = consume();
    if (path.kind == TokenType::ImportPath) {
        // Done at once, so the node holds a plain string token whichever way the path was written.
        path = resolveImportPath(path);
    }
    std::vector<Token> alias;
    if (check(TokenType::As, line)) {
        const Token as = consume();
        bool failed = false;
        alias = parseDottedName(line, failed);
        if (failed) {
            return nullptr;
        }
        if (alias.empty()) {
            reportAt(SyntaxError::ExpectedIdentifier, as.line, as.column + as.text.size() + 1);
            return nullptr;
        }
    }
    std::vector<AnnotationPtr> annotations;
    if (match(TokenType::Colon, line)) {
        Line previousLine = line;
        // Each annotation has to start on a later line than the one before it; columns are not
        // compared. The first token that fits no annotation ends the import and is left to
        // parseTopLevel.
        while (!pastEnd() && peekType() == TokenType::Dot &&
               peekNextType() == TokenType::Identifier && peekLine() > previousLine) {
            previousLine = peekLine();
            if (AnnotationPtr annotation = parseAnnotation()) {
                annotations.push_back(std::move(annotation));
            }
        }
    }
    return Import::create(std::move(path), std::move(alias), std::move(annotations));
}

// An "@" path names a file beside the importing one: the directory of the source id is
// put in front of a relative path (an absolute one stays as it is), and the token becomes a
// plain string token.
Token ParserImpl::resolveImportPath(const Token& token) const
{
    const std::string& text = token.text;
    // Drops two characters in front and one at the end: a text of 10 characters keeps the 7 from
    // index 2 on. Shorter texts give an empty path, as size() - 3 would wrap around below 3.
    const std::string path = text.size() >= 3 ? text.substr(2, text.size() - 3) : std::string();
    // With the source id "app/main" the path "lib" becomes "app/lib". A source id without a slash
    // has no directory to add.
    const std::size_t separator = m_sourceId.rfind('/');
    const std::string directory = separator == std::string::npos || path.starts_with('/')
                                      ? std::string()
                                      : m_sourceId.substr(0, separator + 1);
    // The quotes are put back because the result stands for a string token; line and column stay
    // those of the original, so errors still point to the source.
    return Token{TokenType::String, "\"" + directory + path + "\"", token.line, token.column};
}

AnnotationPtr ParserImpl::parseAnnotation()
{
    const Token dot = consume();
    const Line line = dot.line;
    // The callers saw an identifier after the dot, but perhaps on a later line, which is refused
    // here.
    if (!check(TokenType::Identifier, line)) {
        reportAt(SyntaxError::ExpectedIdentifier, line, dot.column + 1);
        skipIndentedLines(dot.column);
        return nullptr;
    }
    const Token key = consume();
    if (!match(TokenType::Colon, line)) {
        reportAt(SyntaxError::ExpectedColon, line, key.column + key.text.size());
        skipIndentedLines(dot.column);
        return nullptr;
    }
    // Does its own skipping from the dot's column, so a null value needs nothing more.
    ExprPtr value = parseValueOnLine(line, dot.column);
    if (!value) {
        return nullptr;
    }
    // parseValueOnLine has already made sure that nothing follows the value on its line, so
    // nothing has to be skipped after this error.
    if (!isLiteral(value)) {
        reportAtToken(SyntaxError::AnnotationValueNotConstant, value->getStartToken());
        return nullptr;
    }
    return Annotation::create(key, std::move(value));
}

TraitImplPtr ParserImpl::parseTraitImpl()
{
    std::vector<Token> name;
    // The name is filled in by the condition before it is moved into the node; on false the fault
    // has been reported and skipped.
    return parseNameAfterKeyword(name) ? TraitImpl::create(std::move(name)) : nullptr;
}

DeletionPtr ParserImpl::parseDeletion()
{
    std::vector<Token> name;
    return parseNameAfterKeyword(name) ? Deletion::create(std::move(name)) : nullptr;
}

// The dotted name after "with" or "delete", on the keyword's line.
bool ParserImpl::parseNameAfterKeyword(std::vector<Token>& name)
{
    const Token keyword = consume();
    // A missing name is reported one blank past the keyword: for "with" in column 5 that is column
    // 10. The skipping is done here, so parseModelBody only has to note the failure.
    if (!check(TokenType::Identifier, keyword.line)) {
        reportAt(SyntaxError::ExpectedIdentifier, keyword.line,
                 keyword.column + keyword.text.size() + 1);
        skipIndentedLines(keyword.column);
        return false;
    }
    bool failed = false;
    name = parseDottedName(keyword.line, failed);
    if (failed) {
        skipIndentedLines(keyword.column);
        return false;
    }
    return true;
}

// Also serves headers with errors, where it keeps the name and its qualifier in the document
// without a base or members.
ModelDeclPtr ParserImpl::makeEmptyModel(const Token& qualifier, const Token& name)
{
    return ModelDeclaration::create(qualifier, name, Token::none(), {}, {}, {}, {}, {});
}

} // namespace velmora
