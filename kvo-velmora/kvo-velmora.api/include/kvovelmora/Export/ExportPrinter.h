#pragma once

#include "velmora/Node.h"
#include "velmora/NodeToStringVisitor.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvovelmora {

// Prints an export's document while it is being built, each model as soon as it is complete, and
// lets go of it: the whole document is never held, and each model is printed while it is still
// in the cache. The text is the one the document, completed and printed as a whole, would give.
//
// A model printed may still get members (a body gets the connectors of the constraints mapped
// after it): those are printed apart and placed before the model's closing empty line when the
// text is put together. The root system, written last, collects its members as they come.
class ExportPrinter {
public:
    // Prints the root system's declaration and its members so far; `models` sizes the record of
    // where the text of each model that may get more members ends, for about that many models.
    ExportPrinter(const velmora::ModelDeclPtr& root, std::size_t models);

    // Prints the document members added since the last call, in order, and the root system's
    // members added since; each is let go of once printed.
    void printCompleted(velmora::Document& document, velmora::ModelDeclaration& root);
    // Prints the member as the next one of a model printed by printCompleted; false, printing
    // nothing, for a model not printed yet.
    bool addLateMember(const velmora::ModelDeclaration& model, velmora::VarAssignPtr member);
    // The text of the document followed by the root system, the members given in between in
    // place.
    std::string text() const;

private:
    // A member printed apart, to be placed where the text of a model ends.
    struct LateMember {
        std::size_t place;
        std::size_t size;
    };

    velmora::NodeToStringVisitor m_models{false};
    velmora::NodeToStringVisitor m_lateMembers{false};
    velmora::NodeToStringVisitor m_root{false};
    // Where the text of each model printed and still held elsewhere ends, before its closing
    // empty line, in printing order, and the position in that list of each such model.
    std::vector<std::size_t> m_places;
    std::unordered_map<const velmora::ModelDeclaration*, std::size_t> m_placeOfModel;
    std::vector<LateMember> m_late;
    // Where the root system's text so far ends, before its closing empty line.
    std::size_t m_rootEnd = 0;
};

} // namespace kvovelmora
