#pragma once

#include "velmora/Node.h"

#include <cstddef>
#include <vector>

namespace velmora {
class ErrorReporter;
}

namespace velmora::Analysis {

// The most segments that a path of the symbol tree may reach below its root: bases, traits,
// attributes and the models they are typed with, each one segment. The tree is grown, ordered
// and evaluated by walks that go one call deeper per segment; this keeps them well within a
// thread's stack.
inline constexpr std::size_t maxNestingDepth = 512;

// Refuses every root model whose symbol tree would go deeper than maxNestingDepth: reports
// 20020 at each model where a chain first goes beyond the limit (the model that the deeper
// models lead to, not those) and returns false when it reported any. The models are walked
// with a stack of their own, each once, so a chain of any length is measured without
// recursion. A model met again along its own chain (a cycle, reported elsewhere) adds nothing.
// Only the declared types need to be bound (bases, the models of traits, attribute types): the
// check comes before the passes whose work grows with the depth of every model.
bool checkNestingDepth(const std::vector<NodePtr>& roots, ErrorReporter& reporter);

} // namespace velmora::Analysis
