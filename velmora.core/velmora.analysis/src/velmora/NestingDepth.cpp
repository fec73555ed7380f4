#include "velmora/NestingDepth.h"

#include "velmora/ErrorReporter.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/TraitImpl.h"
#include "velmora/VarAssignment.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace velmora::Analysis {

namespace {

// A body that the tree takes over (a model or a trait implementation) and how many segments
// the path gains on the way to it.
struct Reach {
    const Node* body;
    std::size_t segments;
};

struct Measured {
    std::size_t depth = 0;
    // Whether a limit error was reported at this body or below it.
    bool refused = false;
};

// The member's own segments (one per level of nested blocks, which the parser keeps below its
// nesting limit) and the model types it leads to. Returns the deepest level of the member.
std::size_t collectMemberReaches(const VarAssignment& member, std::size_t level,
                                 std::vector<Reach>& reaches)
{
    std::size_t deepest = level;
    if (const auto type = member.getType(); type && type->asModelDeclaration()) {
        reaches.push_back({type->asModelDeclaration().get(), level + 1});
    }
    for (const auto& nested : member.getNestedAssignments()) {
        if (nested && nested->isValid()) {
            deepest = std::max(deepest, collectMemberReaches(*nested, level + 1, reaches));
        }
    }
    return deepest;
}

// The bodies one step from `body`, and the depth of its members alone.
std::size_t collectReaches(const Node& body, std::vector<Reach>& reaches)
{
    std::size_t deepest = 0;
    const auto addMembers = [&](const std::vector<NodePtr>& members) {
        for (const auto& member : members) {
            const auto assignment = member ? member->asVarAssignment() : nullptr;
            if (assignment && assignment->isValid()) {
                deepest = std::max(deepest, collectMemberReaches(*assignment, 1, reaches));
            }
        }
    };
    if (body.isModelDeclaration()) {
        const auto* model = static_cast<const ModelDeclaration*>(&body);
        for (const auto& trait : model->getTraits()) {
            if (trait && trait->isValid()) {
                reaches.push_back({trait.get(), 1});
            }
        }
        if (const auto& base = model->getBaseModel()) {
            reaches.push_back({base.get(), 1});
        }
        addMembers(model->getMembers());
    } else if (body.isTraitImpl()) {
        const auto* trait = static_cast<const TraitImpl*>(&body);
        if (const auto base = trait->getBaseTrait(); base && base->isValid()) {
            reaches.push_back({base.get(), 1});
        }
        addMembers(trait->getMembers());
    }
    return deepest;
}

class DepthWalk {
public:
    explicit DepthWalk(ErrorReporter& reporter)
        : m_reporter(reporter)
    {}

    // Measures the body and everything it reaches; true when a limit error was reported there.
    bool refused(const Node& root)
    {
        enter(root);
        while (!m_stack.empty()) {
            auto& frame = m_stack.back();
            if (frame.next == frame.reaches.size()) {
                leave();
                continue;
            }
            const auto reach = frame.reaches[frame.next++];
            if (const auto found = m_measured.find(reach.body); found != m_measured.end()) {
                fold(frame, reach, found->second);
            } else if (!m_open.count(reach.body)) {
                enter(*reach.body);
            }
        }
        return m_measured.at(&root).refused;
    }

private:
    struct Frame {
        const Node* body;
        std::vector<Reach> reaches;
        std::size_t next = 0;
        Measured measured;
    };

    void enter(const Node& body)
    {
        Frame frame{&body, {}, 0, {}};
        frame.measured.depth = collectReaches(body, frame.reaches);
        m_open.insert(&body);
        m_stack.push_back(std::move(frame));
    }

    // Records the body on top of the stack and folds it into the one that reached it.
    void leave()
    {
        auto frame = std::move(m_stack.back());
        m_stack.pop_back();
        m_open.erase(frame.body);
        if (frame.body->isModelDeclaration() && frame.measured.depth > maxNestingDepth &&
            !frame.measured.refused) {
            const auto* model = static_cast<const ModelDeclaration*>(frame.body);
            const auto& name = model->getNameToken();
            m_reporter.reportError(Error::create(SemanticError::ModelsNestedTooDeeply, name.line,
                                                 name.column, model->getSourceId()));
            frame.measured.refused = true;
        }
        const auto& measured = m_measured.emplace(frame.body, frame.measured).first->second;
        if (!m_stack.empty()) {
            auto& parent = m_stack.back();
            fold(parent, parent.reaches[parent.next - 1], measured);
        }
    }

    static void fold(Frame& frame, const Reach& reach, const Measured& measured)
    {
        frame.measured.depth = std::max(frame.measured.depth, reach.segments + measured.depth);
        frame.measured.refused = frame.measured.refused || measured.refused;
    }

    ErrorReporter& m_reporter;
    std::vector<Frame> m_stack;
    std::unordered_set<const Node*> m_open;
    std::unordered_map<const Node*, Measured> m_measured;
};

} // namespace

bool checkNestingDepth(const std::vector<NodePtr>& roots, ErrorReporter& reporter)
{
    DepthWalk walk(reporter);
    bool anyRefused = false;
    for (const auto& root : roots) {
        if (root && root->isModelDeclaration()) {
            anyRefused = walk.refused(*root) || anyRefused;
        }
    }
    return !anyRefused;
}

} // namespace velmora::Analysis
