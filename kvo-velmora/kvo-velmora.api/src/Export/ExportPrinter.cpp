#include "kvovelmora/Export/ExportPrinter.h"

#include "velmora/Document.h"
#include "velmora/ModelDeclaration.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kvovelmora {
namespace {

// The node alone in a list, passed on rather than shared, so that printing lets go of it.
std::vector<velmora::NodePtr> alone(velmora::NodePtr node)
{
    std::vector<velmora::NodePtr> nodes;
    nodes.push_back(std::move(node));
    return nodes;
}

} // namespace

ExportPrinter::ExportPrinter(const velmora::ModelDeclPtr& root, std::size_t models)
{
    m_places.reserve(models);
    m_placeOfModel.reserve(models);
    m_root.printReleasing({root});
    m_rootEnd = m_root.size() - 1;
}

void ExportPrinter::printCompleted(velmora::Document& document, velmora::ModelDeclaration& root)
{
    for (auto& node : document.takeMembers()) {
        const velmora::ModelDeclPtr model = node->asModelDeclaration();
        m_models.printReleasing(alone(std::move(node)));
        // Only a model held elsewhere (by the exporter's registry) can get members later; one
        // let go of may leave its address to a later model, which then takes the record.
        if (model && model.use_count() > 1) {
            m_placeOfModel.insert_or_assign(model.get(), m_places.size());
            m_places.push_back(m_models.size() - 1);
        }
    }
    if (auto members = root.takeMembers(); !members.empty()) {
        m_root.printMembersReleasing(std::move(members));
    }
}

bool ExportPrinter::addLateMember(const velmora::ModelDeclaration& model,
                                  velmora::VarAssignPtr member)
{
    const auto place = m_placeOfModel.find(&model);
    if (place == m_placeOfModel.end()) {
        return false;
    }
    const std::size_t before = m_lateMembers.size();
    m_lateMembers.printMembersReleasing(alone(std::move(member)));
    m_late.push_back({place->second, m_lateMembers.size() - before});
    return true;
}

std::string ExportPrinter::takeText()
{
    const std::string models = m_models.takeText();
    const std::string lateMembers = m_lateMembers.takeText();
    const std::string root = m_root.takeText();
    // Each late member's text starts where the one before it ends; in place order, the members
    // of one place keep the order they came in.
    std::vector<std::pair<LateMember, std::size_t>> late;
    late.reserve(m_late.size());
    std::size_t offset = 0;
    for (const auto& member : m_late) {
        late.emplace_back(member, offset);
        offset += member.size;
    }
    std::stable_sort(late.begin(), late.end(), [](const auto& a, const auto& b) {
        return a.first.place < b.first.place;
    });

    std::string text;
    text.reserve(models.size() + lateMembers.size() + root.size());
    const std::string_view modelText(models);
    std::size_t written = 0;
    for (const auto& [member, start] : late) {
        const std::size_t end = m_places[member.place];
        text += modelText.substr(written, end - written);
        written = end;
        text += std::string_view(lateMembers).substr(start, member.size);
    }
    text += modelText.substr(written);
    const std::string_view rootText(root);
    text += rootText.substr(0, m_rootEnd);
    text += rootText.substr(m_rootEnd + 1);
    text += rootText.substr(m_rootEnd, 1);
    return text;
}

} // namespace kvovelmora
