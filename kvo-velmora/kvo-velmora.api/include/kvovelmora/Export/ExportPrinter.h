#pragma once

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Node.h"
#include "velmora/NodeToStringVisitor.h"

#include <cstddef>
#include <string>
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
    // Prints the root system's declaration and its members so far.
    explicit ExportPrinter(const velmora::ModelDeclPtr& root);

    // Prints the document members added since the last call, in order, and the root system's
    // members added since; each is let go of once printed. `printed(model, place)` is told of
    // each model printed, with the place for its later members.
    template <typename Printed>
    void printCompleted(velmora::Document& document, velmora::ModelDeclaration& root,
                        Printed printed)
    {
        for (auto& node : document.takeMembers()) {
            const velmora::ModelDeclPtr model = node->asModelDeclaration();
            printModelsMember(std::move(node));
            if (model) {
                printed(model, m_places.size());
                m_places.push_back(m_models.size() - 1);
            }
        }
        printRootMembers(root);
    }
    // Prints the member as the next one of the model printed with that place.
    void addLateMember(std::size_t place, velmora::VarAssignPtr member);
    // The text of the document followed by the root system, the members given in between in
    // place.
    std::string text() const;

private:
    // A member printed apart, to be placed where the text of a model ends.
    struct LateMember {
        std::size_t place;
        std::size_t size;
    };

    void printModelsMember(velmora::NodePtr node);
    void printRootMembers(velmora::ModelDeclaration& root);

    velmora::NodeToStringVisitor m_models{false};
    velmora::NodeToStringVisitor m_lateMembers{false};
    velmora::NodeToStringVisitor m_root{false};
    // Where the text of each model printed ends, before its closing empty line, in printing
    // order.
    std::vector<std::size_t> m_places;
    std::vector<LateMember> m_late;
    // Where the root system's text so far ends, before its closing empty line.
    std::size_t m_rootEnd = 0;
};

} // namespace kvovelmora
