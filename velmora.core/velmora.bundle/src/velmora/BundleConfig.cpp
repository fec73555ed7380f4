#include "velmora/BundleConfig.h"

#include "velmora/Array.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/FindBundle.h"
#include "velmora/Lexer.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Parser.h"
#include "velmora/ReadFile.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace velmora::Bundle {

namespace {

// Raises the configuration error `message` placed at a token of the file.
[[noreturn]] void fail(const std::string& sourceId, const Token& at, const std::string& message)
{
    throw std::runtime_error(fmt::format("{}:{}:{} {}", sourceId, at.line, at.column, message));
}

// The member assignment of the configuration model whose target ends in `name`.
VarAssignPtr findMember(const ModelDeclPtr& config, const std::string& name)
{
    const auto member = config->findMemberOfKind(name, NodeType::VarAssignment);
    return member ? member->asVarAssignment() : VarAssignPtr{};
}

// The value of a member; a member written without one is malformed.
ExprPtr valueOf(const VarAssignPtr& member, const std::string& name, const std::string& sourceId)
{
    auto value = member->getValue();
    if (!value) {
        fail(sourceId, member->getTargetSegments().front(),
             fmt::format("BundleConfig member {} must have a value", name));
    }
    return value;
}

// The text of a literal member: a string without its quotes, any other literal as written.
std::optional<std::string> literalMember(const ModelDeclPtr& config, const std::string& name,
                                         const std::string& sourceId)
{
    const auto member = findMember(config, name);
    if (!member) {
        return std::nullopt;
    }
    const auto value = valueOf(member, name, sourceId);
    const auto constant = value->asConstant();
    if (!constant) {
        fail(sourceId, value->getStartToken(),
             fmt::format("BundleConfig member {} must be a literal", name));
    }
    switch (constant->getToken().kind) {
    case TokenType::String:
    case TokenType::ImportPath:
    case TokenType::MultilineString:
        return constant->getStringValue();
    default:
        return constant->getToken().text;
    }
}

// A member written as "name:" whose value is missing or fails to parse never reaches the
// document: the parser drops it with a syntax error. Such a member of the configuration is
// malformed like one written without a value, instead of silently reading as absent. The
// members are found in the tokens at the column of the configuration body's first line.
void rejectDroppedMembers(const std::string& text, const std::string& sourceId,
                          const ModelDeclPtr& config)
{
    static constexpr std::array<std::string_view, 3> readMembers{"name", "version", "dependencies"};
    ErrorReporter lexerErrors;
    const auto tokens = tokenize(text.data(), text.size(), sourceId, lexerErrors);
    const auto header = config->getNameToken();
    const auto body = std::find_if(tokens.begin(), tokens.end(), [&](const Token& token) {
        return token.line > header.line && token.kind != TokenType::EndOfInput;
    });
    if (body == tokens.end()) {
        return;
    }
    for (auto token = body; token + 1 != tokens.end(); ++token) {
        const bool startsItsLine = token == body || (token - 1)->line != token->line;
        const auto next = token + 1;
        if (startsItsLine && token->column == body->column &&
            token->kind == TokenType::Identifier && next->kind == TokenType::Colon &&
            next->line == token->line &&
            std::find(readMembers.begin(), readMembers.end(), token->text) != readMembers.end() &&
            !findMember(config, token->text)) {
            fail(sourceId, *token,
                 fmt::format("BundleConfig member {} must have a value", token->text));
        }
    }
}

std::vector<Token> dependencyTokens(const ModelDeclPtr& config, const std::string& sourceId)
{
    const auto member = findMember(config, "dependencies");
    if (!member) {
        return {};
    }
    const auto value = valueOf(member, "dependencies", sourceId);
    const auto array = value->asArray();
    if (!array) {
        fail(sourceId, value->getStartToken(), "Dependencies must be array");
    }
    std::vector<Token> tokens;
    for (const auto& element : array->getElements()) {
        const auto constant = element->asConstant();
        if (!constant) {
            fail(sourceId, element->getStartToken(), "Dependency must be a literal");
        }
        tokens.push_back(constant->getToken());
    }
    return tokens;
}

} // namespace

BundleConfig readBundleConfig(const std::filesystem::path& configPath)
{
    const auto text = readFile(configPath);
    const auto sourceId = configPath.string();

    // Syntax errors of a configuration are not reported: only the document built counts.
    ErrorReporter discarded;
    const auto document = Parser::parse(text, sourceId, discarded);
    const auto& members = document->getMembers();
    if (members.empty()) {
        throw std::runtime_error(
            fmt::format("{}:1:1 Missing \"config is BundleConfig:\"", sourceId));
    }
    const auto config = members.front()->asModelDeclaration();
    if (!config) {
        throw std::runtime_error(fmt::format(
            "{}:1:1 \"config is BundleConfig:\" missing. Tip: must be on a line of it's own",
            sourceId));
    }

    rejectDroppedMembers(text, sourceId, config);
    auto name = literalMember(config, "name", sourceId);
    if (!name) {
        fail(sourceId, config->getNameToken(), "BundleConfig must contain a name");
    }

    BundleConfig bundle;
    bundle.name = std::move(*name);
    bundle.configPath = configPath;
    bundle.version = literalMember(config, "version", sourceId).value_or("");
    bundle.dependencies = dependencyTokens(config, sourceId);
    traverseBundleDirectory(bundle, configPath.parent_path());
    return bundle;
}

} // namespace velmora::Bundle
