/*
 * Reads the tables of a scene document, in whatever order they come, and then hands the result to
 * a simulation. An entry is read at once if the tables it refers to are done, and otherwise kept;
 * the end of each table makes settle() catch up on what waited. All of this shares m_tables, whose
 * indices match those of the static table list, and the dependency masks are bits of the same
 * indices. After parsing, finish() has to return without throwing before commit() is called, the
 * one step that touches the target and the simulation.
 */
#include "SceneObjectReader.h"
#include "SceneJoints.h"

#include <algorithm>
#include <string_view>

namespace kvoIO::scene {

namespace {

// Taken out from the last on (each removal then shifts nothing), put in from the first on.
template <typename T>
void moveAll(kvoSDK::Assembly& from, kvoSDK::Assembly& to, const std::vector<kvo::ref_ptr<T>>& list)
{
    // The copy holds a reference to each item, so that none is freed between its removal and its
    // addition, and the loops do not walk a list that the removals may change.
    const std::vector<kvo::ref_ptr<T>> items(list);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        from.remove(item->get());
    }
    for (const auto& item : items) {
        to.add(item.get());
    }
}

} // namespace

// Bit n of a mask means the row at index n, so moving or inserting a row means renumbering the
// masks: 1u << 0 | 1u << 3 makes constraints wait for assemblies and bodies. Each mask names only
// rows above its own.
const ObjectReader::TableRead ObjectReader::tables[ObjectReader::tableCount] = {
    {"assemblies", [](ObjectReader& r, const Fields& f, std::size_t i) { r.assemblies(f, i); }, 0,
     [](ObjectReader& r) { r.assembliesEnd(); }, 0},
    {"materials", [](ObjectReader& r, const Fields& f, std::size_t i) { r.materials(f, i); }, 0,
     nullptr, 0},
    {"shapes", [](ObjectReader& r, const Fields& f, std::size_t i) { r.shapes(f, i); }, 0, nullptr,
     0},
    {"bodies", [](ObjectReader& r, const Fields& f, std::size_t i) { r.bodies(f, i); }, 1u << 0,
     nullptr, 0},
    // A geometry's material and shape come after it in the key order of a document: they are
    // linked once their tables are read, so that the geometries need not wait for them.
    {"geometries", [](ObjectReader& r, const Fields& f, std::size_t i) { r.geometries(f, i); },
     1u << 0 | 1u << 3, [](ObjectReader& r) { r.geometriesEnd(); }, 1u << 1 | 1u << 2},
    {"observerFrames",
     [](ObjectReader& r, const Fields& f, std::size_t i) { r.observerFrames(f, i); },
     1u << 0 | 1u << 3, nullptr, 0},
    {"constraints", [](ObjectReader& r, const Fields& f, std::size_t i) { r.constraints(f, i); },
     1u << 0 | 1u << 3, nullptr, 0},
    {"controllers", [](ObjectReader& r, const Fields& f, std::size_t i) { r.controllers(f, i); },
     1u << 6, nullptr, 0},
    {"frictionModels",
     [](ObjectReader& r, const Fields& f, std::size_t i) { r.frictionModels(f, i); },
     1u << 3 | 1u << 4, nullptr, 0},
    {"contactMaterials",
     [](ObjectReader& r, const Fields& f, std::size_t i) { r.contactMaterials(f, i); },
     1u << 1 | 1u << 8, nullptr, 0},
    {"disabledIdPairs", [](ObjectReader& r, const Fields& f, std::size_t) { r.disabledIdPair(f); },
     0, nullptr, 0, true},
    {"disabledNamePairs",
     [](ObjectReader& r, const Fields& f, std::size_t) { r.disabledNamePair(f); }, 0, nullptr, 0,
     true},
};

// How the arrays of an entry are held while it is parsed, by key: those of a known length at
// most that many items as they are, the long ones as what they are read into.
scene::ArrayForm ObjectReader::arrayForm(const std::string& table, const std::string& key) const
{
    using Kind = scene::ArrayForm::Kind;
    // The largest number of elementary constraints of any known joint kind, found by making one
    // joint of each without bodies or frames. Being static, it is worked out on the first call
    // only, and a kind added to the joint table raises it by itself.
    static const std::size_t elementaries = [] {
        std::size_t most = 0;
        for (const auto& kind : scene::jointKinds()) {
            const auto joint = kind.make(nullptr, nullptr, nullptr, nullptr);
            most = std::max(most, joint->getNumElementaryConstraints());
        }
        return most;
    }();
    static const std::unordered_map<std::string_view, scene::ArrayForm> forms{
        {"rotate", {Kind::SCALARS, 4}},
        {"translate", {Kind::SCALARS, 3}},
        {"cmRotate", {Kind::SCALARS, 4}},
        {"cmTranslate", {Kind::SCALARS, 3}},
        {"velocity", {Kind::SCALARS, 3}},
        {"angularVelocity", {Kind::SCALARS, 3}},
        {"inertia", {Kind::SCALARS, 9}},
        {"transform", {Kind::SCALARS, 16}},
        {"color", {Kind::SCALARS, 4}},
        {"halfExtents", {Kind::SCALARS, 3}},
        {"resolution", {Kind::SCALARS, 2}},
        {"size", {Kind::SCALARS, 2}},
        {"friction", {Kind::SCALARS, 2}},
        {"tangentialRestitution", {Kind::SCALARS, 2}},
        {"range", {Kind::SCALARS, 2}},
        {"minimumRange", {Kind::SCALARS, 2}},
        {"primaryDirection", {Kind::SCALARS, 3}},
        {"rotate1", {Kind::SCALARS, 4}},
        {"rotate2", {Kind::SCALARS, 4}},
        {"translate1", {Kind::SCALARS, 3}},
        {"translate2", {Kind::SCALARS, 3}},
        {"elementaryNames", {Kind::SCALARS, elementaries}},
        {"elementaryEnables", {Kind::SCALARS, elementaries}},
        {"vertices", {Kind::REALS, 0}},
        {"heights", {Kind::REALS, 0}},
        {"rows", {Kind::REALS, 0}},
        {"slack", {Kind::REALS, 0}},
        {"indices", {Kind::COUNTS, 0}},
        {"groupIds", {Kind::SCALARS, maxSceneCollisionGroups}},
        {"groupNames", {Kind::SCALARS, maxSceneCollisionGroups}},
        {"dofs", {Kind::COUNTS, 0}},
    };
    if (key.empty()) {
        // The items of an entry that is an array: a pair of a pair table.
        const auto index = tableIndex(table);
        // The index is tested first, since an unknown name gives tableCount, one past the last
        // row.
        return {Kind::SCALARS, index < tableCount && tables[index].arrays ? 2u : 0u};
    }
    const auto found = forms.find(key);
    // An array the reader does not read holds none of its items.
    return found != forms.end() ? found->second : scene::ArrayForm{};
}

// A key that is neither a table nor one of the two header values is not refused here but reported
// as SKIPPED.
scene::MemberKind ObjectReader::kindOf(const std::string& key) const
{
    if (tableIndex(key) < tableCount) {
        return scene::MemberKind::TABLE;
    }
    for (const char* value : {"format", "version"}) {
        if (key == value) {
            return scene::MemberKind::VALUE;
        }
    }
    return scene::MemberKind::SKIPPED;
}

// Gives tableCount for a name that is no table. entry() and tableEnd() index with the result
// directly, so they need a name for which kindOf() answers TABLE.
std::size_t ObjectReader::tableIndex(const std::string& name) const
{
    std::size_t index = 0;
    while (index < tableCount && name != tables[index].name) {
        ++index;
    }
    return index;
}

// Asks for done, not ended: a table that has ended may still have entries waiting, whose objects
// cannot be found yet. A mask of 0 is ready from the start.
bool ObjectReader::ready(unsigned after) const
{
    for (std::size_t before = 0; before < tableCount; ++before) {
        if ((after >> before & 1u) && !m_tables[before].done) {
            return false;
        }
    }
    return true;
}

void ObjectReader::readEntry(std::size_t table, const Entry& entry)
{
    auto& state = m_tables[table];
    const Fields fields(entry, tables[table].name, state.read, tables[table].arrays);
    tables[table].entry(*this, fields, state.read);
    // Counted after the read, so the entry being read has its index from 0, which the reading
    // function and its Fields both get.
    ++state.read;
}

// Entries keep their document order although some wait: a table becomes done only in settle(),
// which reads the entries this releases before it returns, so a later entry cannot overtake a
// waiting one.
void ObjectReader::entry(const std::string& table, const Entry& entry)
{
    const auto index = tableIndex(table);
    if (ready(tables[index].after)) {
        readEntry(index, entry);
    } else {
        m_tables[index].waiting.push_back(entry);
    }
}

void ObjectReader::tableEnd(const std::string& table)
{
    m_tables[tableIndex(table)].ended = true;
    settle();
}

// If shapes is the last table to end, one pass marks shapes done, then geometries, frictionModels
// and contactMaterials in turn, as each depends on lower indices only. The next pass changes
// nothing and ends the loop.
void ObjectReader::settle()
{
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t table = 0; table < tableCount; ++table) {
            auto& state = m_tables[table];
            if (state.done || !ready(tables[table].after)) {
                continue;
            }
            // Waiting entries are read even if their table has not ended; entry() reads the rest
            // of them directly from then on.
            for (const auto& entry : state.waiting) {
                readEntry(table, entry);
            }
            state.waiting.clear();
            // Geometries that have all been read still are not done until materials and shapes
            // are, which also holds back the friction models that refer to them. Once done is set,
            // the end check cannot run a second time.
            if (state.ended && ready(tables[table].after | tables[table].endAfter)) {
                if (tables[table].end) {
                    tables[table].end(*this);
                }
                state.done = true;
                changed = true;
            }
        }
    }
}

// The order decides which message the user gets: a wrong format or version comes before the
// refusal of an entry, which may only follow from it, and that refusal comes before a missing
// table.
void ObjectReader::finish(const std::optional<ReadError>& failure)
{
    const auto header = [&](const char* key) -> const scene::Scalar& {
        const auto found = m_values.find(key);
        if (found == m_values.end()) {
            throw ReadError(std::string("the document has no \"") + key + "\"");
        }
        return found->second;
    };
    using Type = scene::Scalar::Type;
    const auto& format = header("format");
    if (format.type != Type::TEXT) {
        throw ReadError("the document \"format\" is not a string");
    }
    if (format.text != scene::formatName) {
        throw ReadError("the document is not a scene");
    }
    const auto& stated = header("version");
    const bool whole = stated.type == Type::UNSIGNED || stated.type == Type::INTEGER;
    // The type says which member holds the number. For a type that is not a whole number the value
    // taken here means nothing, and `whole` keeps it out of both the comparison and the message.
    const auto number =
        stated.type == Type::UNSIGNED ? static_cast<std::int64_t>(stated.whole) : stated.integer;
    if (!whole || number != scene::version) {
        throw ReadError("unknown scene version " +
                        (whole ? std::to_string(number) : std::string("of another type")));
    }
    if (failure) {
        throw *failure;
    }
    // Testing ended is enough: with no failure and no circular masks, the settle() after the last
    // table's end has made every table done.
    for (std::size_t table = 0; table < tableCount; ++table) {
        if (!m_tables[table].ended) {
            throw ReadError(std::string("the document has no table \"") + tables[table].name +
                            "\"");
        }
    }
}

// Dereferences m_root untested and checks nothing itself, so it relies on finish() having
// returned. The contents of the root assembly go into the target, which takes over its name, uuid
// and frame placement; the root itself is not added.
void ObjectReader::commit(kvoSDK::Simulation& simulation, kvoSDK::Assembly& target)
{
    target.setName(m_root->getName());
    target.setUuid(m_root->getUuid());
    target.getFrame()->setLocalRotate(m_root->getFrame()->getLocalRotate());
    target.getFrame()->setLocalTranslate(m_root->getFrame()->getLocalTranslate());
    moveAll(*m_root, target, m_root->getRigidBodies());
    moveAll(*m_root, target, m_root->getGeometries());
    moveAll(*m_root, target, m_root->getAssemblies());
    // Observer frames and constraints are added without being removed from m_root, so no copy as
    // in moveAll() is made.
    for (const auto& observer : m_root->getObserverFrames()) {
        target.add(observer.get());
    }
    for (const auto& constraint : m_root->getConstraints()) {
        target.add(constraint.get());
    }
    auto* manager = simulation.getMaterialManager();
    for (const auto& material : m_materialOrder) {
        manager->add(material.get());
    }
    for (const auto& contact : m_contactMaterials) {
        manager->add(contact.get());
    }
    simulation.getSpace()->disablePairs(m_disabledIds);
    simulation.getSpace()->disablePairs(m_disabledNames);
}

} // namespace kvoIO::scene
