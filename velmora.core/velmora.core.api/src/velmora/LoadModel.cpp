#include "velmora/VelmoraCoreApi.h"

#include "velmora/AnalysisContext.h"
#include "velmora/DependencyOrdering.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/Evaluator.h"
#include "velmora/FindBundle.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/ReadFile.h"
#include "velmora/StringParameterError.h"
#include "velmora/SymbolTree.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

namespace velmora::Core::Api {

namespace {

const std::string defaultBundleName = "<default>";
const std::string textSourceId = "<no file>";

// The bundle of a file outside every bundle directory, or of text given directly: every bundle
// on the bundle paths is one of its dependencies.
velmora::Bundle::BundleConfig defaultBundle(const std::vector<std::string>& bundlePaths)
{
    velmora::Bundle::BundleConfig bundle;
    bundle.name = defaultBundleName;
    bundle.resolvedDependencies =
        velmora::Bundle::FindBundle::resolveBundleConfigFromPaths(bundlePaths);
    return bundle;
}

} // namespace

DocPtr VelmoraContextInternal::parseFile(const std::string& pathText)
{
    const std::filesystem::path path(pathText);
    if (!std::filesystem::exists(path)) {
        getErrorReporter()->reportError(velmora::FileNotFound::create(0, 0, pathText, pathText));
        return nullptr;
    }
    auto bundle = velmora::Bundle::FindBundle::findBundleFrom(path);
    if (bundle) {
        if (!velmora::Bundle::FindBundle::resolveDependencies(*bundle, getBundlePaths(),
                                                              *getErrorReporter())) {
            return nullptr;
        }
        getBundlePaths().push_back(bundle->configPath.parent_path().string());
    } else {
        auto text = velmora::readFile(path);
        bundle = defaultBundle(getBundlePaths());
        getDocuments().push_back(
            std::make_shared<velmora::DocumentContext>(*bundle, pathText, std::move(text)));
    }
    parseBundles(*bundle);
    for (const auto& documentContext : getDocuments()) {
        if (documentContext->bundle.name == bundle->name && documentContext->path == path) {
            return documentContext->document;
        }
    }
    throw std::runtime_error(
        fmt::format("Unexpected error - could not find file {} in parsed bundle", pathText));
}

DocPtr VelmoraContextInternal::parseString(const std::string& text)
{
    auto bundle = defaultBundle(getBundlePaths());
    getDocuments().push_back(
        std::make_shared<velmora::DocumentContext>(bundle, textSourceId, text));
    parseBundles(bundle);
    for (const auto& documentContext : getDocuments()) {
        if (documentContext->bundle.name == defaultBundleName &&
            documentContext->path == textSourceId) {
            return documentContext->document;
        }
    }
    throw std::runtime_error("Unexpected error - could not find parsed document");
}

std::shared_ptr<Object> loadModelFromFile(const std::string& path,
                                          std::optional<std::string> modelName,
                                          VelmoraContext& context)
{
    const auto document = context.getInternal().parseFile(path);
    return document ? analyzeAndEvaluate(context, document, std::move(modelName)) : nullptr;
}

std::shared_ptr<Object> loadModelFromString(const std::string& text,
                                            std::optional<std::string> modelName,
                                            VelmoraContext& context)
{
    const auto document = context.getInternal().parseString(text);
    return document ? analyzeAndEvaluate(context, document, std::move(modelName)) : nullptr;
}

std::shared_ptr<Object> analyzeAndEvaluate(VelmoraContext& context, const DocPtr& document,
                                           std::optional<std::string> modelName)
{
    auto& internal = context.getInternal();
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

    const auto analysis = analyze(context, model);
    if (!analysis) {
        return nullptr;
    }
    orderAssignments(model, analysis->getSymbolTree(), analysis->getErrorReporter());

    Evaluator evaluator(internal.getEvaluatorContext(), analysis->getErrorReporter());
    const auto root = evaluator.evalModel(model);
    if (root && internal.getErrorReporter()->getErrors().empty()) {
        for (const auto& object : internal.getEvaluatorContext()->getObjects()) {
            object->triggerOnInit(internal.getRuntimeContext());
        }
    }
    return root;
}

} // namespace velmora::Core::Api
