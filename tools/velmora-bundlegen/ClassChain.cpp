// The traits and fields a class sees through its base chain and the traits it carries.

#include "BundleModel.h"

#include <algorithm>

namespace velmora::BundleGen {

namespace {

// Puts the trait before its bases, nearest first. Nothing filters duplicates, so a trait reached
// by two routes is listed twice.
void appendTraitChain(const ClassInfo* trait, std::vector<const ClassInfo*>& traits)
{
    for (; trait; trait = trait->base) {
        traits.push_back(trait);
    }
}

} // namespace

std::vector<const ClassInfo*> carriedTraits(const ClassInfo& info)
{
    std::vector<const ClassInfo*> traits;
    if (info.isTrait) {
        appendTraitChain(&info, traits);
        return traits;
    }
    // The base's traits come first, so a trait the class adds follows those it inherits.
    if (info.base != nullptr) {
        traits = carriedTraits(*info.base);
    }
    for (const auto* trait : info.traits) {
        appendTraitChain(trait, traits);
    }
    return traits;
}

namespace {

// Fields are matched by name. A later one replaces the field and its type but keeps `declared` and
// `storage` of the first, so the holder must be added before a redeclaration. A base holding
// `shape` as Shape and a class declaring it again as Box leave one entry with type Box, declared
// Shape and the base as storage.
void addField(std::vector<ChainField>& fields, const FieldInfo& field, const ClassInfo* storage)
{
    for (auto& chained : fields) {
        if (chained.field->name == field.name) {
            chained.field = &field;
            chained.type = field.type;
            return;
        }
    }
    fields.push_back({&field, field.type, field.type, storage});
}

std::vector<ChainField> unsortedChainFields(const ClassInfo& info)
{
    std::vector<ChainField> fields;
    if (info.isTrait) {
        for (const auto* trait : carriedTraits(info)) {
            for (const auto& field : trait->fields) {
                addField(fields, field, trait);
            }
        }
        return fields;
    }
    if (info.base != nullptr) {
        fields = unsortedChainFields(*info.base);
    }
    for (const auto* trait : info.traits) {
        for (const auto* carried = trait; carried; carried = carried->base) {
            for (const auto& field : carried->fields) {
                addField(fields, field, carried);
            }
        }
    }
    for (const auto& field : info.fields) {
        addField(fields, field, &info);
    }
    // The null storage has no effect when the holder is already in the list, as addField keeps the
    // first entry's storage.
    for (const auto& field : info.redeclared) {
        addField(fields, field, nullptr);
    }
    return fields;
}

} // namespace

std::vector<ChainField> chainFields(const ClassInfo& info)
{
    auto fields = unsortedChainFields(info);
    // addField leaves one entry for a name, so no two entries compare equal and the order is fixed
    // although std::sort is not stable.
    std::sort(fields.begin(), fields.end(), [](const ChainField& a, const ChainField& b) {
        return a.field->name < b.field->name;
    });
    return fields;
}

std::vector<ChainField> ownFieldAccess(const ClassInfo& info)
{
    // Fields are looked up in the finished chain, so the answer carries the narrowed type and the
    // holder rather than the bare declaration.
    const auto chain = unsortedChainFields(info);
    std::vector<ChainField> own;
    const auto add = [&](const FieldInfo& field) {
        for (const auto& chained : chain) {
            if (chained.field->name == field.name) {
                own.push_back(chained);
                return;
            }
        }
    };
    for (const auto& field : info.fields) {
        add(field);
    }
    for (const auto& field : info.redeclared) {
        add(field);
    }
    if (!info.isTrait) {
        for (const auto* trait : info.traits) {
            for (const auto* carried = trait; carried; carried = carried->base) {
                for (const auto& field : carried->fields) {
                    add(field);
                }
            }
        }
    }
    return own;
}

bool isBorrowable(const TypeRef& type, const ClassInfo* storage)
{
    return (type.kind == Kind::Object || type.kind == Kind::ObjectArray) && storage != nullptr &&
           !storage->isTrait;
}

std::string borrowingAccessor(const std::string& fieldName)
{
    return fieldName + "_ref";
}

} // namespace velmora::BundleGen
