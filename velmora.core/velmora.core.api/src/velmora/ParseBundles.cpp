#include "velmora/BundleConfig.h"
#include "velmora/Document.h"
#include "velmora/DocumentContext.h"
#include "velmora/ErrorReporter.h"
#include "velmora/FindBundle.h"
#include "velmora/Import.h"
#include "velmora/Log.h"
#include "velmora/Parser.h"
#include "velmora/ReadFile.h"
#include "velmora/SharedBundles.h"
#include "velmora/StringParameterError.h"
#include "velmora/StringUtils.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <fmt/format.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

namespace velmora::Core::Api {

namespace fs = std::filesystem;

namespace {

const std::string textSourceId = "<no file>";

Bundle::FindBundle::ConfigReader configReader(const VelmoraContextInternal& context)
{
    return [&context](const fs::path& configPath) { return context.readConfig(configPath); };
}

// The bundle of a file outside every bundle directory, or of text given directly: every bundle
// on the bundle paths is one of its dependencies.
Bundle::BundleConfig defaultBundle(const VelmoraContextInternal& context)
{
    Bundle::BundleConfig bundle;
    bundle.name = Bundle::defaultBundleName;
    bundle.resolvedDependencies = Bundle::FindBundle::resolveBundleConfigFromPaths(
        context.getBundlePaths(), configReader(context));
    return bundle;
}

// The bundle as its documents record it, one record shared by them all: without the
// dependencies resolved for a load, which only the load itself reads, and which would copy every
// bundle's file list into the record.
std::shared_ptr<const Bundle::BundleConfig> documentBundle(const Bundle::BundleConfig& bundle)
{
    auto record = std::make_shared<Bundle::BundleConfig>();
    record->name = bundle.name;
    record->configPath = bundle.configPath;
    record->files = bundle.files;
    record->version = bundle.version;
    record->dependencies = bundle.dependencies;
    return record;
}

// The bundle name, then the directories from the bundle's top directory down to the file.
void assignNamespace(Document& document, const DocumentContext& context)
{
    const auto& bundle = *context.bundle;
    if (bundle.name != Bundle::defaultBundleName) {
        document.addNamespaceSegment(bundle.name);
    }
    if (bundle.configPath.empty()) {
        return;
    }
    const auto directory = context.path.parent_path();
    const auto bundleDirectory = bundle.configPath.parent_path();
    if (directory != bundleDirectory) {
        for (const auto& segment : directory.lexically_relative(bundleDirectory)) {
            document.addNamespaceSegment(segment.string());
        }
    }
}

// Every alias segment but the last, which names the plug-in's model.
std::vector<std::string> aliasNamespace(const Import& import)
{
    std::vector<std::string> segments;
    const auto& alias = import.getAliasSegments();
    for (std::size_t i = 0; i + 1 < alias.size(); ++i) {
        segments.push_back(alias[i].text);
    }
    return segments;
}

// Places a plug-in document: in the importing document's namespace, then the alias's.
void assignImportedNamespace(Document& document, const Import& import)
{
    if (const auto importing = import.getDocument()) {
        document.copyNamespaceFrom(*importing);
    }
    for (auto& segment : aliasNamespace(import)) {
        document.addNamespaceSegment(std::move(segment));
    }
}

// Identifies what an import brings in: the file, the namespace it lands in and the model
// name the alias gives. The same file imported twice this way yields one document.
std::string importKey(const fs::path& file, const Import& import)
{
    std::vector<std::string> segments;
    if (const auto importing = import.getDocument()) {
        segments = importing->getNamespace();
    }
    for (auto& segment : aliasNamespace(import)) {
        segments.push_back(std::move(segment));
    }
    const auto& alias = import.getAliasSegments();
    // A path that cannot be resolved (its symbolic links loop) stands for itself; reading the
    // file refuses it after.
    std::error_code unresolved;
    auto resolved = fs::weakly_canonical(file, unresolved);
    if (unresolved) {
        resolved = file.lexically_normal();
    }
    return resolved.string() + '\n' + joinStrings(segments, ".", 0) + '\n' +
           (alias.empty() ? std::string{} : alias.back().text);
}

// Whether something is found at the path. A path the system cannot even look up (a name too
// long, say) finds nothing either; one that leads round a loop of symbolic links finds the loop,
// which reading then refuses as one.
bool namesAFile(const fs::path& path)
{
    std::error_code lookupError;
    const auto status = fs::status(path, lookupError);
    return fs::exists(status) || lookupError == std::errc::too_many_symbolic_link_levels;
}

} // namespace

void parseDocument(DocumentContext& context, ErrorReporter& reporter)
{
    const auto path = context.path.string();
    VELMORA_LOG_DEBUG("Parsing document {}", path);
    const auto document = Parser::parse(context.text, path, reporter);
    for (const auto& import : document->getImports()) {
        import->setDocument(document);
    }
    assignNamespace(*document, context);
    context.document = document;
    VELMORA_LOG_DEBUG("Parsing complete of {}", path);
}

void VelmoraContextInternal::parseBundles(const Bundle::BundleConfig& bundle)
{
    auto& reporter = *getErrorReporter();

    // Every file is read before any is parsed. A bundle is read once into a context, also when
    // a dependency reaches it again (the root itself, through a cycle) or a later load needs
    // it; its configuration path may be written differently there (found from a relative model
    // path, or through a bundle path), so bundles are told apart by the file their path names.
    // The root is read last, and never shared: its selected model is written to. The documents
    // join the context only once every file is read.
    std::set<fs::path> configPaths;
    std::set<fs::path> held;
    for (const auto& context : m_documents) {
        const auto& bundleHeld = *context->bundle;
        if (!bundleHeld.configPath.empty() && configPaths.insert(bundleHeld.configPath).second) {
            held.insert(configFile(bundleHeld));
        }
    }
    const auto firstRead = [&](const Bundle::BundleConfig& source, fs::path& file) {
        if (source.configPath.empty()) {
            return true;
        }
        file = configFile(source);
        return held.insert(file).second;
    };
    fs::path rootFile;
    const bool rootIsNew = firstRead(bundle, rootFile);
    std::vector<std::pair<const Bundle::BundleConfig*, fs::path>> toRead;
    for (const auto& dependency : bundle.resolvedDependencies) {
        if (fs::path configFile; firstRead(dependency, configFile)) {
            toRead.emplace_back(&dependency, std::move(configFile));
        }
    }
    const auto shared = m_sharedBundles ? nullptr : findSharedBundles(toRead);
    std::vector<std::shared_ptr<DocumentContext>> newDocuments;
    const auto readFiles =
        [&newDocuments](const std::shared_ptr<const Bundle::BundleConfig>& source) {
            for (const auto& file : source->files) {
                newDocuments.push_back(
                    std::make_shared<DocumentContext>(source, file.string(), readFile(file)));
            }
        };
    for (const auto& [source, configFile] : toRead) {
        if (const auto* documents = shared ? shared->documentsOf(configFile) : nullptr) {
            newDocuments.insert(newDocuments.end(), documents->begin(), documents->end());
        } else {
            readFiles(documentBundle(*source));
        }
    }
    // One record of the root bundle for its files and the files it imports.
    const auto rootRecord = documentBundle(bundle);
    if (rootIsNew) {
        readFiles(rootRecord);
    }
    m_documents.insert(m_documents.end(), newDocuments.begin(), newDocuments.end());
    if (shared) {
        m_sharedBundles = shared;
    }

    std::vector<ImportPtr> imports;
    std::unordered_set<ImportPtr> known;
    const auto parsedCount = m_documents.size();
    for (std::size_t i = 0; i < parsedCount; ++i) {
        const auto context = m_documents[i];
        // Documents of an earlier load, shared and plug-in documents are not parsed again.
        if (context->document) {
            continue;
        }
        parseDocument(*context, reporter);
        for (const auto& import : context->document->getImports()) {
            if (known.insert(import).second) {
                imports.push_back(import);
            }
        }
    }

    std::unordered_set<std::string> imported;
    for (const auto& import : imports) {
        const fs::path file(import->getPath());
        const auto& pathToken = import->getPathToken();
        if (!namesAFile(file)) {
            reporter.reportError(ImportedFileNotFound::create(
                pathToken.line, pathToken.column, import->getSourceId(), file.string()));
            continue;
        }
        VELMORA_LOG_DEBUG("Parsing imported document {}", file.string());
        const auto plugin = m_plugins.find(file.extension().string());
        if (plugin == m_plugins.end()) {
            reporter.reportError(NoPluginForImportedFile::create(
                pathToken.line, pathToken.column, import->getSourceId(), file.string()));
            continue;
        }
        if (!imported.insert(importKey(file, *import)).second) {
            continue;
        }
        // Only a regular file is handed on, whether the plug-in reads it or is given its text.
        const bool wantsText = plugin->second->wantsFileContents();
        const auto read = wantsText ? readRegularFile(file) : FileRead{{}, unreadableReason(file)};
        if (!read.ok()) {
            reporter.reportError(ImportedFileNotReadable::create(
                pathToken.line, pathToken.column, import->getSourceId(),
                unreadableFileParameter(file.string(), read.failure)));
            continue;
        }
        const auto& text = read.content;
        const auto document =
            plugin->second->parse(wantsText ? text : file.string(), import, reporter);
        if (!document) {
            continue;
        }
        assignImportedNamespace(*document, *import);
        document->setImport(import);
        m_documents.push_back(
            std::make_shared<DocumentContext>(rootRecord, file.string(), text, document));
    }
}

DocPtr VelmoraContextInternal::parseFile(const std::string& pathText)
{
    const std::filesystem::path path(pathText);
    if (!namesAFile(path)) {
        getErrorReporter()->reportError(velmora::FileNotFound::create(0, 0, pathText, pathText));
        return nullptr;
    }
    // Only a regular file is read: a directory, a FIFO or a device is an error at the file.
    if (const auto reason = unreadableReason(path); !reason.empty()) {
        getErrorReporter()->reportError(velmora::FileNotReadable::create(
            0, 0, pathText, unreadableFileParameter(pathText, reason)));
        return nullptr;
    }
    auto bundle = velmora::Bundle::FindBundle::findBundleFrom(path);
    if (bundle) {
        if (!velmora::Bundle::FindBundle::resolveDependencies(
                *bundle, getBundlePaths(), *getErrorReporter(), configReader(*this))) {
            return nullptr;
        }
        getBundlePaths().push_back(bundle->configPath.parent_path().string());
    } else {
        auto text = velmora::readFile(path);
        bundle = defaultBundle(*this);
        getDocuments().push_back(std::make_shared<velmora::DocumentContext>(
            documentBundle(*bundle), pathText, std::move(text)));
    }
    parseBundles(*bundle);
    // The bundle lists its files as found from its folder: "m.velmora" may be listed as
    // "./m.velmora", "sub/m.velmora" as "../m/sub/m.velmora".
    std::error_code noWorkingFolder;
    const auto workingFolder = fs::current_path(noWorkingFolder);
    const auto sought = (workingFolder / path).lexically_normal();
    for (const auto& documentContext : getDocuments()) {
        if (documentContext->bundle->name == bundle->name &&
            (workingFolder / documentContext->path).lexically_normal() == sought) {
            return documentContext->document;
        }
    }
    throw std::runtime_error(
        fmt::format("Unexpected error - could not find file {} in parsed bundle", pathText));
}

bool parseBundle(VelmoraContext& context, Bundle::BundleConfig& bundle)
{
    auto& internal = context.getInternal();
    if (!Bundle::FindBundle::resolveDependencies(bundle, internal.getBundlePaths(),
                                                 *internal.getErrorReporter(),
                                                 configReader(internal))) {
        return false;
    }
    internal.parseBundles(bundle);
    return true;
}

DocPtr VelmoraContextInternal::parseString(std::string_view text)
{
    // Text is held to the files' cap, before anything is made of it.
    if (const auto reason = oversizeReason(text.size()); !reason.empty()) {
        getErrorReporter()->reportError(velmora::FileNotReadable::create(
            0, 0, textSourceId, unreadableFileParameter(textSourceId, reason)));
        return nullptr;
    }
    auto bundle = defaultBundle(*this);
    getDocuments().push_back(std::make_shared<velmora::DocumentContext>(
        documentBundle(bundle), textSourceId, std::string(text)));
    parseBundles(bundle);
    // The text just added is the last of its kind: an earlier load's text stays in the context.
    const auto& documents = getDocuments();
    for (auto found = documents.rbegin(); found != documents.rend(); ++found) {
        if ((*found)->bundle->name == Bundle::defaultBundleName && (*found)->path == textSourceId) {
            return (*found)->document;
        }
    }
    throw std::runtime_error("Unexpected error - could not find parsed document");
}

} // namespace velmora::Core::Api
