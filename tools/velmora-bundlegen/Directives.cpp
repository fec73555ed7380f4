/*
 * Reads a bundle's directive file and records what it says in the BundleModel, from which the code
 * is written later. applyDirectives splits the file and passes each line with its number to one
 * DirectiveReader, whose apply picks the branch for the first word, looks up the class or native
 * named second and changes it in place. Lines take effect in file order, and a conflict between
 * same_native and unimplemented is found whichever comes first. A line that cannot be applied ends
 * in fail, which reports the path and the current line.
 */
#include "Directives.h"

#include "velmora/ReadFile.h"
#include "velmora/StringUtils.h"

#include <fmt/format.h>

#include <algorithm>
#include <sstream>
#include <string_view>

namespace velmora::BundleGen {

namespace {

class DirectiveReader {
public:
    DirectiveReader(const std::string& path, BundleModel& model)
        : m_path(path)
        , m_model(model)
    {}

    // Reads the line word by word from one stream, so each branch takes up where the lookup name
    // ended. A blank line and one whose first word starts with "#" do nothing; a "#" further along
    // is read as an ordinary word.
    void apply(const std::string& line, std::uint64_t number)
    {
        // Set before anything can fail, because fail takes the line number from here.
        m_line = number;
        std::istringstream words(line);
        std::string directive;
        if (!(words >> directive) || directive.front() == '#') {
            return;
        }
        std::string name;
        if (!(words >> name)) {
            fail(fmt::format("directive {} names nothing", directive));
        }
        if (directive == "on_init") {
            classNamed(name).onInit = true;
        } else if (directive == "stores_defaults") {
            classNamed(name).storesDefaults = true;
        } else if (directive == "written_by_natives") {
            classNamed(name).writtenByNatives = true;
        } else if (directive == "member") {
            std::string declaration;
            // std::ws drops the blanks before the declaration, and getline keeps those inside it:
            // "member A.B   int m_count = 0;" stores "int m_count = 0;". With nothing after the
            // name the string stays empty and is refused below.
            std::getline(words >> std::ws, declaration);
            if (declaration.empty()) {
                fail("member directive without a declaration");
            }
            classNamed(name).extraMembers.push_back(declaration);
        } else if (directive == "argument_order") {
            argumentOrder(nativeNamed(name), words);
        } else if (directive == "unimplemented") {
            unimplemented(nativeNamed(name));
        } else if (directive == "same_native") {
            std::string other;
            if (!(words >> other)) {
                fail("same_native names one native only");
            }
            sameNative(nativeNamed(name), nativeNamed(other));
        } else if (directive == "ignores_extra_arguments") {
            for (auto* native : nativesMatching(name)) {
                ignoresExtraArguments(*native);
            }
        } else if (directive == "converts_last_first") {
            for (auto* native : nativesMatching(name)) {
                native->convertsLastFirst = true;
            }
        } else {
            fail(fmt::format("unknown directive {}", directive));
        }
        std::string rest;
        // The directive has already changed the model here, but the exception still stops the run
        // before any code is written from it. argument_order has read its stream to the end, so it
        // leaves no word to find.
        if (directive != "member" && (words >> rest)) {
            fail(fmt::format("unexpected \"{}\" after the directive", rest));
        }
    }

private:
    // [[noreturn]] lets classNamed and nativeNamed end in a call of fail without returning a
    // reference. It holds only as long as refuse throws.
    [[noreturn]] void fail(const std::string& message) const
    {
        refuse({m_path, m_line, 1}, message);
    }

    // Traits and classes that are not generated are passed over, so a directive naming one is
    // refused like an unknown name.
    ClassInfo& classNamed(const std::string& name)
    {
        for (auto& info : m_model.classes) {
            if (info->generated && !info->isTrait && info->modelPath() == name) {
                return *info;
            }
        }
        fail(fmt::format("no model {} in bundle {}", name, m_model.bundleName));
    }

    // Compares the whole key, for operators too. The reference is to the model's own entry, so
    // what a directive sets on it is what the writers read.
    NativeInfo& nativeNamed(const std::string& key)
    {
        for (auto* native : m_model.allNatives()) {
            if (native->key == key) {
                return *native;
            }
        }
        fail(fmt::format("no native {} in bundle {}", key, m_model.bundleName));
    }

    // The native of the key, or for a key ending in "*" every static function and method whose
    // key starts with the text before it (at least one).
    std::vector<NativeInfo*> nativesMatching(const std::string& key)
    {
        // back() needs a key that is not empty, which holds because the name was read as a word. A
        // lone "*" leaves an empty prefix and so matches every static function and method.
        if (key.back() != '*') {
            return {&nativeNamed(key)};
        }
        const std::string_view prefix(key.data(), key.size() - 1);
        std::vector<NativeInfo*> natives;
        for (auto* native : m_model.allNatives()) {
            // Operators are left out of a pattern, though converts_last_first accepts one by its
            // exact key.
            const bool listed =
                native->kind == NativeKind::Static || native->kind == NativeKind::Method;
            if (listed && native->key.starts_with(prefix)) {
                natives.push_back(native);
            }
        }
        if (natives.empty()) {
            fail(fmt::format("no static function or method matches {} in bundle {}", key,
                             m_model.bundleName));
        }
        return natives;
    }

    // Stores the order counted from 0: "2 1" becomes {1, 0}, so the implementation gets the
    // model's second argument first.
    void argumentOrder(NativeInfo& native, std::istringstream& words)
    {
        std::vector<std::size_t> order;
        std::string word;
        while (words >> word) {
            std::size_t index = 0;
            try {
                index = std::stoul(word);
            } catch (const std::exception&) {
                fail(fmt::format("argument number \"{}\" is no number", word));
            }
            // A "0" wraps round to the largest size_t, which the permutation check below then
            // refuses.
            order.push_back(index - 1);
        }
        // A sorted copy is tested so that the order itself keeps its sequence. It must read 0, 1,
        // 2 and so on: "1 1" gives {0, 0}, fails at the second place and is refused.
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = sorted.size() == native.parameters.size();
        for (std::size_t i = 0; permutation && i < sorted.size(); ++i) {
            permutation = sorted[i] == i;
        }
        if (!permutation) {
            fail(fmt::format("argument order of {} must name each of its {} arguments once",
                             native.key, native.parameters.size()));
        }
        native.order = std::move(order);
    }

    // The glue of an operator has no argument list and no count check, so the flag would have
    // nothing to act on.
    void ignoresExtraArguments(NativeInfo& native)
    {
        if (native.kind != NativeKind::Static && native.kind != NativeKind::Method) {
            fail(fmt::format("{} is an operator: its operands are fixed", native.key));
        }
        native.ignoresExtraArguments = true;
    }

    // The target's glue gets registered under both keys, so kind, parameter types and result must
    // be equal. A method also needs the same owner, because the glue converts its receiver to the
    // target's class.
    void sameNative(NativeInfo& native, const NativeInfo& target)
    {
        std::vector<TypeRef> types;
        std::vector<TypeRef> targetTypes;
        for (const auto& parameter : native.parameters) {
            types.push_back(parameter.type);
        }
        for (const auto& parameter : target.parameters) {
            targetTypes.push_back(parameter.type);
        }
        const bool sameReceiver = native.kind != NativeKind::Method || native.owner == target.owner;
        if (&native == &target || native.kind != target.kind || types != targetTypes ||
            native.result != target.result || !sameReceiver || target.sameAs != nullptr ||
            target.unimplemented) {
            fail(fmt::format("{} cannot share the native of {}: the declarations differ",
                             native.key, target.key));
        }
        // Keeps a pointer into the model, so the natives must not move afterwards. Argument order
        // and conversion flags set on the sharing native have no effect, since the glue is written
        // from the target.
        native.sameAs = &target;
    }

    void unimplemented(NativeInfo& native)
    {
        // The counterpart of the target.unimplemented test in sameNative, for a file that names
        // the sharing first.
        for (const auto* other : m_model.allNatives()) {
            if (other->sameAs == &native) {
                fail(fmt::format("{} shares the native of {}, which is unimplemented", other->key,
                                 native.key));
            }
        }
        native.unimplemented = true;
    }

    std::string m_path;
    BundleModel& m_model;
    std::uint64_t m_line = 0;
};

} // namespace

void applyDirectives(const std::string& path, BundleModel& model)
{
    DirectiveReader reader(path, model);
    const auto lines = splitString(readFile(path), "\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        reader.apply(lines[i], i + 1);
    }
}

} // namespace velmora::BundleGen
