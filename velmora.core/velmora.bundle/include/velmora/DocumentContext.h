#pragma once

#include "velmora/BundleConfig.h"
#include "velmora/Node.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora {

// One document of a loading context: the bundle its file belongs to, the file's path and
// text, and the parsed (or plug-in built) document. Held by shared pointer; it owns the
// document and unbinds it when destroyed, since parsing already links imports back to
// their document and a document that was never analysed would otherwise keep itself alive.
// A document that the last analysis already unbound is not walked again.
struct DocumentContext {
    DocumentContext(std::shared_ptr<const Bundle::BundleConfig> bundleConfig,
                    const std::string& filePath, std::string fileText, DocPtr parsedDocument = {});
    ~DocumentContext();
    DocumentContext(const DocumentContext&) = delete;
    DocumentContext& operator=(const DocumentContext&) = delete;

    // Without the dependencies resolved for a load (the load keeps those); the bundle named
    // "<default>" for text given directly and files outside every bundle. One record serves all
    // documents of a bundle: each holding its own copy of the bundle's file list would make a
    // bundle's memory grow with the square of its files. Never empty.
    std::shared_ptr<const Bundle::BundleConfig> bundle;
    // "<no file>" for text given directly.
    std::filesystem::path path;
    // Empty for a plug-in document made from a path.
    std::string text;
    // Empty until the file is parsed.
    DocPtr document;
};

} // namespace velmora
