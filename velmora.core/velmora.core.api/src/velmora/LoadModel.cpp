/*
 * Turns a model file or model text into a tree of evaluated objects. Both entry points parse
 * through the context's internal state and pass the document to one common function, which selects
 * a model, analyses it, orders its assignments, evaluates it and finally runs the initialisation
 * hooks. Each stage needs the result of the one before, so a failed parse, selection or analysis
 * ends the load with null. A root that is returned can still come with errors in the context's
 * reporter.
 */
#include "velmora/VelmoraCoreApi.h"

#include "velmora/AnalysisContext.h"
#include "velmora/DependencyOrdering.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/Evaluator.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTree.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

#include <fmt/format.h>

#include <unordered_set>

namespace velmora::Core::Api {

std::shared_ptr<Object> loadModelFromFile(const std::string& path,
                                          std::optional<std::string> modelName,
                                          VelmoraContext& context)
{
    context.enterPhase(LoadPhase::Parsing);
    const auto document = context.getInternal().parseFile(path);
    return document ? analyzeAndEvaluate(context, document, std::move(modelName)) : nullptr;
}

std::shared_ptr<Object> loadModelFromString(std::string_view text,
                                            std::optional<std::string> modelName,
                                            VelmoraContext& context)
{
    context.enterPhase(LoadPhase::Parsing);
    const auto document = context.getInternal().parseString(text);
    return document ? analyzeAndEvaluate(context, document, std::move(modelName)) : nullptr;
}

std::shared_ptr<Object> analyzeAndEvaluate(VelmoraContext& context, const DocPtr& document,
                                           std::optional<std::string> modelName)
{
    auto& internal = context.getInternal();
    // Without a name the last model declared in the document is taken: text declaring A and then B
    // loads B.
    const auto selected = modelName
                              ? document->findDeclaration(*modelName, NodeType::ModelDeclaration)
                              : document->findLastMemberOfKind(NodeType::ModelDeclaration);
    const auto model = selected ? selected->asModelDeclaration() : nullptr;
    if (!model) {
        internal.getErrorReporter()->reportError(velmora::ModelDeclarationNotFound::create(
            1, 1, document->getSourceId(), modelName.value_or("")));
        VELMORA_LOG_ERROR("No model declaration could be found {} in {}",
                          modelName ? fmt::format("for model named \"{}\" ", *modelName) : "",
                          document->getSourceId());
        return nullptr;
    }

    context.enterPhase(LoadPhase::Analysis);
    const auto analysis = analyze(context, model);
    if (!analysis) {
        return nullptr;
    }
    // Ordering has to come before evaluation, which works on this same model.
    orderAssignments(model, analysis->takeSymbolTree(), analysis->getErrorReporter());

    context.enterPhase(LoadPhase::Evaluation);
    Evaluator evaluator(internal.getRegistry(), analysis->getErrorReporter());
    const auto root = evaluator.evalModel(model);
    // The reporter also holds what parsing reported, so even one syntax error skips the hooks and
    // plug-in checks, while the root is still returned.
    if (root && internal.getErrorReporter()->getErrors().empty()) {
        context.enterPhase(LoadPhase::Initialisation);
        const auto& objects = internal.getRegistry()->getObjects();
        // This covers the whole registry instead of walking down from the root, and finishes
        // before the first plug-in check.
        for (const auto& object : internal.getRegistry()->getObjectsInOrder()) {
            object->triggerOnInit(internal.getRuntimeContext());
        }
        // A plug-in serving several extensions checks once.
        std::unordered_set<const Plugin*> checked;
        for (const auto& [extension, plugin] : internal.getPlugins()) {
            if (checked.insert(plugin.get()).second) {
                plugin->checkInitialised(objects);
            }
        }
    }
    return root;
}

} // namespace velmora::Core::Api
