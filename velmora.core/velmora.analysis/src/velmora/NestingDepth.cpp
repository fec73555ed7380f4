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

// A model that the tree takes over (a base, a trait or an attribute's type) and how many
// segments the path gains on the way to it.
struct Reach {
    const ModelDeclaration* model;
    std::size_t segments;
};

struct Measured {
    std::size_t depth = 0;
    // Whether a limit error was reported at this model or below it.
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

// The models one step from `model`, and the depth of its members alone. A trait takes over its
// model's members and base chain, each one segment further, as the model itself would.
std::size_t collectReaches(const ModelDeclaration& model, std::vector<Reach>& reaches)
{
    for (const auto& trait : model.getTraits()) {
        if (const auto traitModel = trait && trait->isValid() ? trait->getTraitModel() : nullptr) {
            reaches.push_back({traitModel.get(), 1});
        }
    }
    if (const auto& base = model.getBaseModel()) {
        reaches.push_back({base.get(), 1});
    }
    std::size_t deepest = 0;
    for (const auto& member : model.getMembers()) {
        const auto assignment = member ? member->asVarAssignment() : nullptr;
        if (assignment && assignment->isValid()) {
            deepest = std::max(deepest, collectMemberReaches(*assignment, 1, reaches));
        }
    }
    return deepest;
}

class DepthWalk {
public:
    explicit DepthWalk(ErrorReporter& reporter)
        : m_reporter(reporter)
    {}

    // Measures the model and everything it reaches; true when a limit error was reported there.
    bool refused(const ModelDeclaration& root)
    {
        if (const auto found = m_measured.find(&root); found != m_measured.end()) {
            return found->second.refused;
        }
        enter(root);
        while (!m_stack.empty()) {
            auto& frame = m_stack.back();
            if (frame.next == frame.reaches.size()) {
                leave();
                continue;
            }
            const auto reach = frame.reaches[frame.next++];
            if (const auto found = m_measured.find(reach.model); found != m_measured.end()) {
                fold(frame, reach, found->second);
            } else if (!m_open.count(reach.model)) {
                enter(*reach.model);
            }
        }
        return m_measured.at(&root).refused;
    }

private:
    struct Frame {
        const ModelDeclaration* model;
        std::vector<Reach> reaches;
        std::size_t next = 0;
        Measured measured;
    };

    void enter(const ModelDeclaration& model)
    {
        Frame frame{&model, {}, 0, {}};
        frame.measured.depth = collectReaches(model, frame.reaches);
        m_open.insert(&model);
        m_stack.push_back(std::move(frame));
    }

    // Records the model on top of the stack and folds it into the one that reached it.
    void leave()
    {
        auto frame = std::move(m_stack.back());
        m_stack.pop_back();
        m_open.erase(frame.model);
        if (frame.measured.depth > maxNestingDepth && !frame.measured.refused) {
            const auto& name = frame.model->getNameToken();
            m_reporter.reportError(Error::create(SemanticError::ModelsNestedTooDeeply, name.line,
                                                 name.column, frame.model->getSourceId()));
            frame.measured.refused = true;
        }
        const auto& measured = m_measured.emplace(frame.model, frame.measured).first->second;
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
    std::unordered_set<const ModelDeclaration*> m_open;
    std::unordered_map<const ModelDeclaration*, Measured> m_measured;
};

} // namespace

bool checkNestingDepth(const std::vector<NodePtr>& roots, ErrorReporter& reporter)
{
    DepthWalk walk(reporter);
    bool anyRefused = false;
    for (const auto& root : roots) {
        if (const auto model = root ? root->asModelDeclaration() : nullptr) {
            anyRefused = walk.refused(*model) || anyRefused;
        }
    }
    return !anyRefused;
}

} // namespace velmora::Analysis
