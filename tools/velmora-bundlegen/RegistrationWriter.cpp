/*
 * Builds the registration source as one string: includes, a numbered create function for each
 * class that is no trait, a numbered glue function for each native with its own implementation,
 * and registerBundle, which refers to them by number. The numbers are positions in m_classes and
 * m_natives, which the constructor fills once, so definitions and registrations agree as long as
 * both count over these vectors. The directives must be applied to the model beforehand, because
 * the constructor drops unimplemented natives and the glue follows the order, sharing and
 * conversion settings.
 */
#include "RegistrationWriter.h"

#include "CppSpelling.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace velmora::BundleGen {

namespace {

class RegistrationWriter {
public:
    explicit RegistrationWriter(BundleModel& model)
        : m_model(model)
        , m_classes(model.generatedClasses())
    {
        // Filtering here keeps an unimplemented native out of the includes, the glue and the
        // operator and function registrations at once. The pointers lead into the model, which
        // must not change while the writer is in use.
        for (auto* native : m_model.allNatives()) {
            if (!native->unimplemented) {
                m_natives.push_back(native);
            }
        }
    }

    std::string registrationSource() const
    {
        std::ostringstream out;
        out << banner("the model files of bundle " + m_model.bundleName) << "\n"
            << "#include \"velmora/" << m_model.bundleName << "/" << m_model.bundleName
            << ".h\"\n#include \"velmora/NativeGlue.h\"\n#include \"velmora/Registry.h\"\n";
        // The set names each header once and in sorted order, however many natives use the type.
        std::set<std::string> includes;
        for (const auto* native : m_natives) {
            for (const auto& parameter : native->parameters) {
                if (parameter.type.object != nullptr) {
                    includes.insert(parameter.type.object->headerPath());
                }
            }
            if (native->result && native->result->object != nullptr) {
                includes.insert(native->result->object->headerPath());
            }
        }
        for (const auto& include : includes) {
            out << "#include \"" << include << "\"\n";
        }
        out << "\n#include <memory>\n#include <utility>\n#include <vector>\n\nnamespace {\n";
        // Traits get no factory but still use up a number: a class, a trait and a class give
        // create0 and create2.
        for (std::size_t i = 0; i < m_classes.size(); ++i) {
            if (!m_classes[i]->isTrait) {
                out << "\nstd::shared_ptr<velmora::Core::Object> create" << i << "()\n{\n"
                    << "    return std::make_shared<" << m_classes[i]->qualifiedName()
                    << ">();\n}\n";
            }
        }
        for (std::size_t i = 0; i < m_natives.size(); ++i) {
            // A native sharing another's glue gets none of its own, so these numbers can have gaps
            // too.
            if (m_natives[i]->sameAs == nullptr) {
                writeGlue(out, *m_natives[i], i);
            }
        }
        out << "\n} // namespace\n\nnamespace velmora::" << m_model.bundleName
            << " {\n\nvoid registerBundle(velmora::Core::Registry& context)\n{\n";
        for (const auto i : factoryOrder()) {
            out << "    velmora::registerTypeFactory(context, \"" << m_classes[i]->registryKey()
                << "\", &create" << i << ");\n";
        }
        for (const auto* native : m_natives) {
            const char* function = nullptr;
            switch (native->kind) {
            case NativeKind::Static:
                function = "registerStaticFunction";
                break;
            case NativeKind::BinaryOperator:
                function = "registerBinaryOperator";
                break;
            case NativeKind::UnaryOperator:
                function = "registerUnaryOperator";
                break;
            case NativeKind::Method:
                // Continues the loop over the natives, not the switch: methods go into their
                // class's method table below.
                continue;
            }
            out << "    velmora::" << function << "(context, \"" << native->key << "\", &glue"
                << glueIndex(*native) << ");\n";
        }
        for (const auto* info : m_classes) {
            std::vector<const NativeInfo*> methods;
            for (const auto& native : info->natives) {
                // This walks the class's own natives and not m_natives, so the unimplemented ones
                // have to be left out again.
                if (native.kind == NativeKind::Method && !native.unimplemented) {
                    methods.push_back(&native);
                }
            }
            if (methods.empty()) {
                continue;
            }
            out << "    velmora::Core::fillMethodTable(" << info->qualifiedName()
                << "::s_methods, {\n";
            for (const auto* method : methods) {
                // The table is keyed by the bare method name, while the glue's messages use the
                // full key.
                out << "        {\"" << method->name << "\", &glue" << glueIndex(*method) << "},\n";
            }
            out << "    });\n";
        }
        out << "}\n\n} // namespace velmora::" << m_model.bundleName << "\n";
        return out.str();
    }

private:
    // The indexes of the model classes in ascending byte order of their registry keys, so that
    // the registration does not depend on the order in which the model files were found.
    std::vector<std::size_t> factoryOrder() const
    {
        // Indexes are sorted instead of the classes, so that each still names its create function.
        // With the keys "b" and "a" at 0 and 1 the result is {1, 0}, and create1 is registered
        // first.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < m_classes.size(); ++i) {
            if (!m_classes[i]->isTrait) {
                order.push_back(i);
            }
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return m_classes[a]->registryKey() < m_classes[b]->registryKey();
        });
        return order;
    }

    // Finds the number of the glue to register for a native: one at position 4 that shares the
    // native at position 1 gets 1. Addresses are compared, so the argument must be the model's own
    // entry and not a copy.
    std::size_t glueIndex(const NativeInfo& native) const
    {
        const NativeInfo* target = native.sameAs ? native.sameAs : &native;
        for (std::size_t i = 0; i < m_natives.size(); ++i) {
            if (m_natives[i] == target) {
                return i;
            }
        }
        return 0;
    }

    // Writes one function that checks the argument count, converts each argument to a local and
    // calls the implementation. For two arguments with the order {1, 0} it converts a1, then a0,
    // and calls with a1, a0. With convertsLastFirst and the order {0, 1} it also converts a1
    // first, but calls with a0, a1.
    void writeGlue(std::ostream& out, const NativeInfo& native, std::size_t index) const
    {
        const bool isMethod = native.kind == NativeKind::Method;
        const bool isList = isMethod || native.kind == NativeKind::Static;
        out << "\nvelmora::Core::Any glue" << index << "(";
        if (isMethod) {
            out << "velmora::Core::Object* self, ";
        }
        if (isList) {
            out << "std::vector<velmora::Core::Any> arguments";
        } else if (native.kind == NativeKind::BinaryOperator) {
            out << "velmora::Core::Any left, velmora::Core::Any right";
        } else {
            out << "velmora::Core::Any operand";
        }
        out << ")\n{\n";
        // Written ahead of the conversions, which index the argument vector without a test of
        // their own. Operators take their operands as separate parameters and need no count.
        if (isList) {
            out << "    velmora::Core::"
                << (native.ignoresExtraArguments ? "checkMinimumArgumentCount"
                                                 : "checkArgumentCount")
                << "(arguments, " << native.parameters.size() << ", \"" << native.key << "\");\n";
        }
        if (isMethod) {
            out << "    auto& receiver = velmora::Core::methodReceiver<"
                << native.owner->qualifiedName() << ">(self, \"" << native.key << "\");\n";
        }
        // Converted in the implementation's order, or from the last argument to the first.
        auto conversion = native.order;
        // Sorting through reverse iterators gives descending order: {1, 2, 0} becomes {2, 1, 0}.
        // Only this copy changes; the call below still follows native.order.
        if (native.convertsLastFirst) {
            std::sort(conversion.rbegin(), conversion.rend());
        }
        // Each conversion is a statement of its own because C++ does not fix the order in which
        // the arguments of a call are evaluated. The locals are numbered by the model's argument,
        // not by their place in the call.
        for (const auto index2 : conversion) {
            const auto& parameter = native.parameters[index2];
            std::string source;
            if (isList) {
                source = fmt::format("arguments[{}]", index2);
            } else if (native.kind == NativeKind::BinaryOperator) {
                source = index2 == 0 ? "left" : "right";
            } else {
                source = "operand";
            }
            out << "    auto a" << index2 << " = velmora::Core::Fields::fromAny<"
                << cppType(parameter.type) << ">(" << source << ");\n";
        }
        std::string call;
        for (const auto index2 : native.order) {
            // Each local is moved from once, as the order names every argument exactly once.
            call += fmt::format("{}std::move(a{})", call.empty() ? "" : ", ", index2);
        }
        std::string callee;
        switch (native.kind) {
        case NativeKind::Static:
            callee = native.owner->qualifiedName() + "::" + native.name;
            break;
        case NativeKind::Method:
            callee = "receiver." + native.name;
            break;
        // Both operator kinds are called by their qualified function name, so a native named "+"
        // ends in "::operator+".
        default:
            callee = operatorNamespace(native) + "::operator" + native.name;
            break;
        }
        // A call without a result cannot be passed to toAny, so it stands alone and the glue
        // answers Undefined.
        if (native.result) {
            out << "    return velmora::Core::Fields::toAny(" << callee << "(" << call
                << "));\n}\n";
        } else {
            out << "    " << callee << "(" << call << ");\n"
                << "    return velmora::Core::Any::Undefined;\n}\n";
        }
    }

    BundleModel& m_model;
    std::vector<const ClassInfo*> m_classes;
    std::vector<const NativeInfo*> m_natives;
};

} // namespace

std::string registrationSource(BundleModel& model)
{
    return RegistrationWriter(model).registrationSource();
}

} // namespace velmora::BundleGen
