#pragma once

#include "velmora/ErrorReporter.h"
#include "velmora/SymbolTree.h"

#include <memory>

namespace velmora {

// Orders the selected model's attribute paths so that every value comes after what it reads
// and every nested attribute after the attribute holding it, and stores the result in the
// model (valueless declarations first, then the assignments, then the annotations). Reports
// writes through references (20019) and dependency cycles (20008); paths on or behind a cycle
// are listed last with their valid flag cleared. The tree is let go of once the edges are found
// (freed, when the caller handed it over): sorting needs only the paths.
void orderAssignments(const ModelDeclPtr& model, SymbolTreePtr tree,
                      const std::shared_ptr<ErrorReporter>& errorReporter);

} // namespace velmora
