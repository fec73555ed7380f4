/*
 * Imports an engine file as a model document. Parsing reads the options from the import's
 * annotations, loads the file into a new simulation and assembly, refuses overlong names, renames
 * the assembly and has the mapper write the document. Failures on this path go to the error
 * reporter and yield a null document. Only after a successful export are the shapes moved to the
 * cache, if there is one, because that takes them out of the assembly.
 */
#include "kvovelmora/KvoPlugin.h"

#include "kvovelmora/Export/KvoToVelmoraMapper.h"

#include "kvoIO/SceneFile.h"
#include "kvoSDK/Assembly.h"
#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/EchoedText.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/Log.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/Plugin.h"
#include "velmora/StringParameterError.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace kvovelmora {

namespace {

// The options of one import, from its annotations; a later annotation of a key wins.
struct ImportOptions {
    // These defaults apply when there is no import, no such annotation or none with a usable
    // value.
    bool discardRigidBodyPositions = false;
    bool regenerateShapeUuids = false;
    KvoToVelmoraMaterialNamingRule materialNamingRule = KvoToVelmoraMaterialNamingRule::KVO_NAME;
};

// The annotation's value when it is the constant true or false.
std::optional<bool> boolValue(const velmora::Annotation& annotation)
{
    // A value that is not a constant, such as a compound expression, fails this cast and counts as
    // no value.
    const auto constant = std::dynamic_pointer_cast<velmora::Constant>(annotation.getValue());
    if (!constant) {
        return std::nullopt;
    }
    const auto kind = constant->getToken().kind;
    if (kind == velmora::TokenType::True || kind == velmora::TokenType::False) {
        return kind == velmora::TokenType::True;
    }
    return std::nullopt;
}

std::optional<KvoToVelmoraMaterialNamingRule> namingRule(const velmora::Annotation& annotation)
{
    const auto constant = std::dynamic_pointer_cast<velmora::Constant>(annotation.getValue());
    if (!constant || constant->getToken().kind != velmora::TokenType::String) {
        return std::nullopt;
    }
    const auto text = constant->getStringValue();
    for (const auto& [name, rule] :
         {std::pair{"VELMORA_NAME", KvoToVelmoraMaterialNamingRule::VELMORA_NAME},
          std::pair{"KVO_NAME", KvoToVelmoraMaterialNamingRule::KVO_NAME},
          std::pair{"KVO_UUID", KvoToVelmoraMaterialNamingRule::KVO_UUID}}) {
        // The match is exact, so "kvo_name" in lower case is not accepted.
        if (text == name) {
            return rule;
        }
    }
    return std::nullopt;
}

ImportOptions importOptions(const velmora::ImportPtr& import)
{
    ImportOptions options;
    if (!import) {
        return options;
    }
    for (const auto& annotation : import->getAnnotations()) {
        const auto& key = annotation->getKey().text;
        if (key == "discard_rigid_body_positions") {
            // An unusable value falls back to what is set so far, not to the default: true
            // followed by a string for the same key stays true.
            options.discardRigidBodyPositions =
                boolValue(*annotation).value_or(options.discardRigidBodyPositions);
        } else if (key == "regenerate_shape_uuids") {
            options.regenerateShapeUuids =
                boolValue(*annotation).value_or(options.regenerateShapeUuids);
        } else if (key == "material_naming_rule") {
            if (const auto rule = namingRule(*annotation)) {
                options.materialNamingRule = *rule;
            } else {
                // The value may be any expression, so it is printed from its syntax tree for the
                // warning. The rule set so far is kept.
                velmora::NodeToStringVisitor printer;
                annotation->getValue()->accept(printer);
                VELMORA_LOG_WARN(".material_naming_rule must be one of \"VELMORA_NAME\", "
                                 "\"KVO_NAME\", or \"KVO_UUID\", ignoring user value {}",
                                 printer.getText());
            }
        }
    }
    return options;
}

// The alias's last segment, else the file name without its directories and last extension.
std::string assemblyName(const std::string& path, const velmora::ImportPtr& import)
{
    if (import && !import->getAliasSegments().empty()) {
        return import->getAliasSegments().back().text;
    }
    // Only the last extension goes: "robots/arm.v2.kvo" becomes "arm.v2".
    return std::filesystem::path(path).stem().string();
}

void report(velmora::ErrorReporter& reporter, const std::string& path,
            const velmora::ImportPtr& import, const std::string& reason)
{
    const auto text = path + ": " + reason;
    // Without an import there is no place in a model to point at, so the error is put at position
    // 0, 0 of the engine file itself. Otherwise it points at the path in the import statement, and
    // the text names the file.
    if (!import) {
        reporter.reportError(velmora::InvalidEngineFile::create(0, 0, path, text));
        return;
    }
    const auto& token = import->getPathToken();
    reporter.reportError(
        velmora::InvalidEngineFile::create(token.line, token.column, import->getSourceId(), text));
}

bool tooLong(const kvo::Name& name)
{
    // The limit counts bytes, not characters: a name of accented letters in UTF-8 reaches it
    // sooner.
    return name.str().size() > velmora::maxImportedNameBytes;
}

// The name of the first object of the list whose name is longer than a plug-in takes into
// model text; null for none.
template <typename List>
const kvo::Name* tooLongName(const List& objects)
{
    for (const auto& object : objects) {
        if (tooLong(object->getName())) {
            // The pointer refers to the name inside the object, so it is valid only while that
            // object lives and is not renamed.
            return &object->getName();
        }
    }
    return nullptr;
}

// The first name of the scene longer than a plug-in takes; null for none.
const kvo::Name* tooLongName(const kvoSDK::Assembly& assembly)
{
    // Each later step runs its search only while nothing was found, so the first hit in this order
    // is kept: the assembly, its bodies with their geometries, its own geometries, constraints,
    // observer frames, then the inner assemblies.
    const kvo::Name* found = tooLong(assembly.getName()) ? &assembly.getName() : nullptr;
    for (const auto& body : assembly.getRigidBodies()) {
        if (!found && tooLong(body->getName())) {
            found = &body->getName();
        }
        found = found ? found : tooLongName(body->getGeometries());
    }
    found = found ? found : tooLongName(assembly.getGeometries());
    found = found ? found : tooLongName(assembly.getConstraints());
    found = found ? found : tooLongName(assembly.getObserverFrames());
    for (const auto& inner : assembly.getAssemblies()) {
        // The recursion applies the same order inside each inner assembly.
        found = found ? found : tooLongName(*inner);
    }
    return found;
}

} // namespace

KvoPlugin::KvoPlugin(std::shared_ptr<KvoCache> cache)
    : m_cache(std::move(cache))
{}

velmora::DocPtr KvoPlugin::parse(const std::string& input, velmora::ImportPtr import,
                                 velmora::ErrorReporter& reporter)
{
    // Each parse starts with a new simulation, so materials from an earlier import do not mix with
    // this one's.
    m_simulation = new kvoSDK::Simulation();
    const auto options = importOptions(import);
    // The mapper is given the simulation while it is still empty; readFile fills that same object
    // before the export uses it.
    KvoToVelmoraMapper exporter(m_simulation.get(), KvoToVelmoraTrimeshMode::CACHED,
                                static_cast<std::uint32_t>(m_precision),
                                options.discardRigidBodyPositions, options.regenerateShapeUuids,
                                options.materialNamingRule);
    exporter.setSourceId(input);
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly());
    std::string error;
    if (!kvoIO::readFile(input, m_simulation.get(), assembly.get(), kvoIO::readAll, &error)) {
        report(reporter, input, import, error);
        return nullptr;
    }
    // Names are checked before the export because they go into the document's text.
    const kvo::Name* overlong = tooLongName(*assembly);
    if (!overlong) {
        // Materials belong to the simulation and not to the assembly, so the search above does not
        // reach them.
        overlong = tooLongName(m_simulation->getMaterialManager()->getMaterialVector());
    }
    if (overlong) {
        report(reporter, input, import,
               fmt::format("the name {} has {} bytes, more than the {} a name may have",
                           velmora::echoed(overlong->str(), 40), overlong->str().size(),
                           velmora::maxImportedNameBytes));
        return nullptr;
    }
    // The alias or file name replaces the name stored in the file. This comes after the check,
    // which still covers the stored name, and before the export, which is to see the new one.
    assembly->setName(kvo::Name(assemblyName(input, import)));
    VELMORA_LOG_TRACE("Setting assembly name {}", assembly->getName().str());
    velmora::DocPtr document;
    // A runtime_error from the mapper becomes a reported error at the import; exceptions of other
    // types leave parse.
    try {
        document = exporter.assemblyToDocument(assembly);
    } catch (const std::runtime_error& refused) {
        report(reporter, input, import, refused.what());
        return nullptr;
    }
    if (m_cache) {
        // This must follow the export: caching removes the shapes from their geometries, and the
        // mapper would no longer find them there.
        m_cache->cacheShapes(assembly);
    }
    return document;
}

std::vector<std::string> KvoPlugin::getExtensions()
{
    return {".kvo", ".akvo"};
}

void KvoPlugin::setPrecision(std::int32_t precision)
{
    // Both ends are allowed. Ruling out negative numbers here also keeps the cast to unsigned in
    // parse from producing a huge precision.
    if (precision < 0 || precision > maximumPrecision) {
        throw std::runtime_error(
            fmt::format("The precision of engine-file imports must be 0 to {}, not {}",
                        maximumPrecision, precision));
    }
    // Takes effect at the next parse, which hands it to a new mapper; a refused value leaves the
    // old one in place.
    m_precision = precision;
}

bool KvoPlugin::wantsFileContents()
{
    // parse passes its input to readFile as a path, so it needs the file's location and not its
    // text.
    return false;
}

} // namespace kvovelmora
