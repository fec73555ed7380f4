#pragma once

// The one road from a model file or a model text to an evaluated object tree: bundle lookup,
// parsing, the choice of the model, analysis, dependency ordering, evaluation and, only when no
// error at all was reported, the one-time initialisation of every object (which gives each its
// uuid). The errors of every stage are in the context's error reporter (getErrors).

#include "velmora/Node.h"
#include "velmora/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::Analysis {
class AnalysisContext;
}

namespace velmora::Bundle {
struct BundleConfig;
}

namespace velmora::Core::Api {

class VelmoraContext;

// Resolves the bundle's dependencies on the context's bundle paths and parses every model file
// of the bundle and of the bundles it depends on into the context's documents. False, with the
// errors reported, when a dependency is not satisfied; nothing is parsed then.
bool parseBundle(VelmoraContext& context, Bundle::BundleConfig& bundle);

// Loads the model named `modelName` (else the last model declaration) of the file. Empty when
// the file does not exist (30009), its bundle's dependencies are not satisfied, or it holds no
// such model (30008). The root is returned also when errors were reported; it is then not
// initialised.
std::shared_ptr<Object> loadModelFromFile(const std::string& path,
                                          std::optional<std::string> modelName,
                                          VelmoraContext& context);

// The same for text given directly; its document has the source id "<no file>". Text longer
// than a file may be (velmora::maxFileSize) is refused as such a file is (30013), before
// anything is made of it.
std::shared_ptr<Object> loadModelFromString(std::string_view text,
                                            std::optional<std::string> modelName,
                                            VelmoraContext& context);

// Selects the model in the parsed document, analyses every document of the context, orders
// and evaluates the model, and initialises its objects when no error was reported.
std::shared_ptr<Object> analyzeAndEvaluate(VelmoraContext& context, const DocPtr& document,
                                           std::optional<std::string> modelName);

// Runs every analysis pass, in its fixed order, over every document of the context, then
// builds and checks the symbol tree of `model` when one is given. Empty when a document
// context holds no document.
std::shared_ptr<Analysis::AnalysisContext> analyze(VelmoraContext& context,
                                                   const ModelDeclPtr& model);

// Lets go of the bundles the process's loads share (VelmoraContext::appendSharedBundlePath): the
// next load reads them again. Contexts that hold them keep them.
void releaseSharedBundles();

} // namespace velmora::Core::Api
