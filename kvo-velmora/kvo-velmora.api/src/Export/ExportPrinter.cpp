#include "kvovelmora/Export/ExportPrinter.h"

#include "velmora/VarAssignment.h"

#include <algorithm>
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

// A printer's text, copied in ranges straight from its blocks: joined first, it would be written
// once more, which at large sizes runs from memory.
class PrintedText {
public:
    explicit PrintedText(const velmora::NodeToStringVisitor& printer)
        : m_blocks(printer.getBlocks())
    {
        m_starts.reserve(m_blocks.size());
        std::size_t start = 0;
        for (const auto& block : m_blocks) {
            m_starts.push_back(start);
            start += block.size();
        }
    }

    // Appends the bytes from `from` up to `to` to the text.
    void copy(std::size_t from, std::size_t to, std::string& text) const
    {
        if (from >= to) {
            return;
        }
        auto block = static_cast<std::size_t>(
            std::upper_bound(m_starts.begin(), m_starts.end(), from) - m_starts.begin() - 1);
        while (from < to) {
            const std::string& bytes = m_blocks[block];
            const std::size_t begin = from - m_starts[block];
            const std::size_t count = std::min(to - from, bytes.size() - begin);
            text.append(bytes, begin, count);
            from += count;
            ++block;
        }
    }

private:
    const std::vector<std::string>& m_blocks;
    std::vector<std::size_t> m_starts;
};

} // namespace

ExportPrinter::ExportPrinter(const velmora::ModelDeclPtr& root)
{
    m_root.printReleasing({root});
    m_rootEnd = m_root.size() - 1;
}

void ExportPrinter::printModelsMember(velmora::NodePtr node)
{
    m_models.printReleasing(alone(std::move(node)));
}

void ExportPrinter::printRootMembers(velmora::ModelDeclaration& root)
{
    if (auto members = root.takeMembers(); !members.empty()) {
        m_root.printMembersReleasing(std::move(members));
    }
}

void ExportPrinter::addLateMember(std::size_t place, velmora::VarAssignPtr member)
{
    const std::size_t before = m_lateMembers.size();
    m_lateMembers.printMembersReleasing(alone(std::move(member)));
    m_late.push_back({place, m_lateMembers.size() - before});
}

std::string ExportPrinter::text() const
{
    // Each late member's text starts where the one before it ends; in place order, the members
    // of one place keep the order they came in.
    std::vector<std::pair<LateMember, std::size_t>> late;
    late.reserve(m_late.size());
    std::size_t offset = 0;
    for (const auto& member : m_late) {
        late.emplace_back(member, offset);
        offset += member.size;
    }
    std::stable_sort(late.begin(), late.end(),
                     [](const auto& a, const auto& b) { return a.first.place < b.first.place; });

    const PrintedText models(m_models);
    const PrintedText lateMembers(m_lateMembers);
    const PrintedText root(m_root);
    std::string text;
    text.reserve(m_models.size() + m_lateMembers.size() + m_root.size());
    std::size_t written = 0;
    for (const auto& [member, start] : late) {
        const std::size_t end = m_places[member.place];
        models.copy(written, end, text);
        written = end;
        lateMembers.copy(start, start + member.size, text);
    }
    models.copy(written, m_models.size(), text);
    root.copy(0, m_rootEnd, text);
    root.copy(m_rootEnd + 1, m_root.size(), text);
    root.copy(m_rootEnd, m_rootEnd + 1, text);
    return text;
}

} // namespace kvovelmora
