/*
 * Builds errors that carry one string besides their code, position and source id, and shapes some
 * of the strings they carry. create makes a shared error that starts and ends at the given line
 * and column, and accept passes it to the visitor's string parameter operation, whose result it
 * returns unchanged.
 */
#include "velmora/StringParameterError.h"

#include "velmora/ErrorVisitor.h"

#include <utility>

namespace velmora {

std::string joinedTokenPath(std::span<const Token> tokens)
{
    std::string path;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The dot goes before each token but the first, so Physics3D, Bodies, Foo give
        // Physics3D.Bodies.Foo and an empty span gives an empty string.
        if (i > 0) {
            path += '.';
        }
        path += tokens[i].text;
    }
    return path;
}

std::string unreadableFileParameter(const std::string& path, const std::string& reason)
{
    // The reason leads, so a message can run straight into it.
    return reason + ": \"" + path + "\"";
}

StringParameterError::StringParameterError(ErrorCode code, SourceRange range, std::string sourceId,
                                           std::string parameter)
    : Error(code, range, std::move(sourceId))
    , m_parameter(std::move(parameter))
{}

std::shared_ptr<StringParameterError>
StringParameterError::create(ErrorCode code, std::uint64_t line, std::uint64_t column,
                             std::string sourceId, std::string parameter)
{
    return std::shared_ptr<StringParameterError>(new StringParameterError(
        code, SourceRange::at(line, column), std::move(sourceId), std::move(parameter)));
}

std::string StringParameterError::accept(ErrorVisitor& visitor) const
{
    return visitor.visitStringParameterError(*this);
}

} // namespace velmora
