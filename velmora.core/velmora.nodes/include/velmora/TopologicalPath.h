#pragma once

#include "velmora/CompactVector.h"
#include "velmora/Node.h"
#include "velmora/PathHeap.h"
#include "velmora/Token.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmora {

class TopologicalPath;
using TopologicalPathPtr = std::shared_ptr<TopologicalPath>;
// Paths are compared by identity only: sets of paths hash the pointer value.
using TopologicalPathSet = std::unordered_set<TopologicalPathPtr>;

// The name a path segment selects: the text of its node's token (the target name of an
// assignment, the key of an annotation), or an empty text for model and trait segments. Paths
// are the bulk of an analysis's memory and every walk reads their names, so a name takes 12
// bytes, beside the segment's 4-byte index: a name of up to 11 bytes (most of them) is held in
// place and read without leaving the segment; a longer one views its token's text, which stays
// readable as long as the node does (a path that releases its nodes keeps copies of such names
// first, TopologicalPath::unbind).
class SegmentName {
public:
    SegmentName() = default;
    // A longer `text` must outlive the name.
    explicit SegmentName(const std::string& text);

    std::string_view view() const;
    std::string str() const { return std::string(view()); }
    bool empty() const { return view().empty(); }
    // Whether the name views its token's text instead of holding it.
    bool viewsText() const { return m_bytes[capacity] == s_viewing; }

    friend bool operator==(const SegmentName& left, const SegmentName& right)
    {
        return left.view() == right.view();
    }
    friend bool operator==(const SegmentName& left, std::string_view right)
    {
        return left.view() == right;
    }

private:
    static constexpr std::size_t capacity = 11;
    static constexpr char s_viewing = '\x7f';
    // Held in place: the bytes, then their count in the last byte. Viewing: a pointer to the
    // token's text at the start and s_viewing in the last byte.
    char m_bytes[capacity + 1] = {};
};

// The chain of syntax-tree nodes that names one attribute, starting at a root (a model
// declaration or a document-level assignment). Model and trait segments mark type
// boundaries; assignment and annotation segments select attributes by name. A path is
// also a vertex of the dependency graph (dependents and in-degree).
//
// Paths are made only by the factories below and live in shared pointers.
class TopologicalPath {
public:
    struct Segment {
        NodePtr node;
        // Set by setOuterTypes on member segments: the declared type of the attribute, which the
        // declaration or the model it belongs to holds; read while the documents are bound.
        Type* outerType = nullptr;
        // The attribute name; empty for model and trait segments.
        SegmentName name;
        // Position of the name in an assignment's target; 1 for an annotation; else 0.
        std::uint32_t index = 0;

        // Asked of every segment by every walk along a path: defined here, to be inlined.
        bool isModelOrTrait() const
        {
            return node && (node->isModelDeclaration() || node->isTraitImpl());
        }
        bool isMember() const { return !isModelOrTrait(); }

        TypePtr getType() const;
        ExprPtr getValue() const;
        // An empty token (kind None, line 0, column 0) for nodes of other kinds.
        Token getToken() const;
        DocPtr getDocument() const;
        std::string getFullName() const;
        // "<null>" when the segment has no document.
        std::string getSourceId() const;
        bool isConstModel() const;

        // Model and trait segments differ by node identity when both sides are of the
        // same kind; every other pair differs by name.
        bool operator!=(const Segment& other) const;
    };
    using Segments = CompactVector<Segment, PathHeap::Allocator<Segment>>;

    // The segments of a path in order: those of its leading part (itself a path, which may hold
    // a leading part of its own), then its own. Iterators and the list itself are read-only
    // views, valid while the path is neither changed nor freed.
    class SegmentList {
    public:
        // The segments one path of the chain holds in place: `count` of the list's segments,
        // from `first` on.
        struct Part {
            const Segment* data = nullptr;
            std::size_t first = 0;
            std::size_t count = 0;

            Part() = default;
            explicit Part(const TopologicalPath& path)
                : data(path.m_segments.data())
                , first(path.m_sharedCount)
                , count(path.m_segments.size())
            {}
            bool holds(std::size_t i) const { return i - first < count; }
            const Segment& at(std::size_t i) const { return data[i - first]; }
        };

        // The part of the chain ending in `path` that holds segment i; the path's own part for
        // an i past its segments.
        static Part partOf(const TopologicalPath* path, std::size_t i)
        {
            while (i < path->m_sharedCount) {
                path = path->m_shared.get();
            }
            return Part(*path);
        }

        class const_iterator {
        public:
            using iterator_category = std::random_access_iterator_tag;
            using value_type = Segment;
            using difference_type = std::ptrdiff_t;
            using pointer = const Segment*;
            using reference = const Segment&;

            const_iterator() = default;
            const_iterator(const TopologicalPath* path, std::size_t index)
                : m_path(path)
                , m_part(path ? partOf(path, index) : Part{})
                , m_index(index)
            {}

            reference operator*() const { return m_part.at(m_index); }
            pointer operator->() const { return &m_part.at(m_index); }
            reference operator[](difference_type n) const
            {
                const auto i = offset(n);
                return m_part.holds(i) ? m_part.at(i) : partOf(m_path, i).at(i);
            }
            const_iterator& operator++() { return *this += 1; }
            const_iterator operator++(int)
            {
                auto before = *this;
                ++*this;
                return before;
            }
            const_iterator& operator--() { return *this -= 1; }
            const_iterator operator--(int)
            {
                auto before = *this;
                --*this;
                return before;
            }
            const_iterator& operator+=(difference_type n)
            {
                m_index = offset(n);
                if (!m_part.holds(m_index)) {
                    m_part = partOf(m_path, m_index);
                }
                return *this;
            }
            const_iterator& operator-=(difference_type n) { return *this += -n; }
            friend const_iterator operator+(const_iterator it, difference_type n)
            {
                return it += n;
            }
            friend const_iterator operator+(difference_type n, const_iterator it)
            {
                return it += n;
            }
            friend const_iterator operator-(const_iterator it, difference_type n)
            {
                return it -= n;
            }
            friend difference_type operator-(const const_iterator& a, const const_iterator& b)
            {
                return static_cast<difference_type>(a.m_index) -
                       static_cast<difference_type>(b.m_index);
            }
            friend bool operator==(const const_iterator& a, const const_iterator& b)
            {
                return a.m_index == b.m_index;
            }
            friend auto operator<=>(const const_iterator& a, const const_iterator& b)
            {
                return a.m_index <=> b.m_index;
            }

        private:
            std::size_t offset(difference_type n) const
            {
                return static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            }

            const TopologicalPath* m_path = nullptr;
            Part m_part;
            std::size_t m_index = 0;
        };

        // The parts of the list from its last to its first, each cut to the segments from a
        // given one on: a loop over them reads the segments in place.
        class PartsFrom {
        public:
            class iterator {
            public:
                iterator() = default;
                iterator(const TopologicalPath* path, std::size_t first)
                    : m_path(path)
                    , m_first(first)
                {}

                std::span<const Segment> operator*() const
                {
                    const auto skipped =
                        m_first > m_path->m_sharedCount ? m_first - m_path->m_sharedCount : 0;
                    return std::span<const Segment>(m_path->m_segments).subspan(skipped);
                }
                iterator& operator++()
                {
                    m_path = m_first < m_path->m_sharedCount ? m_path->m_shared.get() : nullptr;
                    return *this;
                }
                friend bool operator==(const iterator& a, const iterator& b)
                {
                    return a.m_path == b.m_path;
                }

            private:
                const TopologicalPath* m_path = nullptr;
                std::size_t m_first = 0;
            };

            PartsFrom(const TopologicalPath* path, std::size_t first)
                : m_begin(path, first)
            {}
            iterator begin() const { return m_begin; }
            iterator end() const { return {}; }

        private:
            iterator m_begin;
        };

        SegmentList() = default;
        explicit SegmentList(const TopologicalPath& path)
            : m_path(&path)
            , m_last(path)
            , m_size(path.segmentCount())
        {}

        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        // Reads of nearby segments find them in the part read last.
        const Segment& operator[](std::size_t i) const
        {
            if (!m_last.holds(i)) {
                m_last = partOf(m_path, i);
            }
            return m_last.at(i);
        }
        const Segment& front() const { return (*this)[0]; }
        const Segment& back() const { return (*this)[m_size - 1]; }
        const_iterator begin() const { return {m_path, 0}; }
        const_iterator end() const { return {m_path, m_size}; }

        // The segments from `first` on, part by part from the last.
        PartsFrom partsFrom(std::size_t first) const { return {m_path, first}; }

    private:
        const TopologicalPath* m_path = nullptr;
        mutable Part m_last;
        std::size_t m_size = 0;
    };

    static TopologicalPathPtr create(const NodePtr& node);
    // For an assignment, only the segments of its target names from `firstName` on.
    static TopologicalPathPtr extend(const TopologicalPathPtr& path, const NodePtr& node,
                                     std::size_t firstName = 0);
    // A full copy for n = 0, otherwise the first n segments.
    static TopologicalPathPtr prefix(const TopologicalPathPtr& path, std::uint64_t n);
    // The first n segments; n = 0 gives an empty path.
    static TopologicalPathPtr firstSegments(const TopologicalPathPtr& path, std::uint64_t n);
    // The leading segments shared by every path of a non-empty set.
    static TopologicalPathPtr commonPrefix(const TopologicalPathSet& paths);

    // Appends the segments a node contributes; returns the number of member segments. For an
    // assignment, only those of its target names from `firstName` on.
    static std::uint64_t appendSegments(const NodePtr& node, Segments& segments,
                                        std::size_t firstName = 0);

    // The path of the object in whose body the last assignment is written.
    TopologicalPathPtr parent() const;
    // The number of leading segments that make up parent(), without building it.
    std::size_t parentSegmentCount() const;

    void appendNode(const NodePtr& node, std::size_t firstName = 0);
    // Removes the trailing segments of the last segment's node.
    void popNode();
    // Removes every segment after the first `segmentCount`; a walk that appended nodes returns
    // to where it was, even past a node that follows itself.
    void truncate(std::size_t segmentCount);
    // The outer types of the member segments in order; the types are held by the documents'
    // bindings, not by the path.
    void setOuterTypes(std::span<Type* const> types);
    // The same for the path's own member segments only, after the segments it shares, which
    // another path of the same walk already gave their types. False, setting nothing, for a
    // path that shares no segments or when the count of types is not the own members' count.
    bool setOwnOuterTypes(std::span<Type* const> types);

    // Edge this -> other: `other` is evaluated after this path. Each dependent is kept once.
    void addDependent(const TopologicalPathPtr& other);
    // The dependents in the order first added.
    std::span<const TopologicalPathPtr> getDependents() const
    {
        return {m_dependents.data(), m_dependents.size()};
    }
    // Lets go of the dependents once the order is found: paths on a dependency cycle hold each
    // other through them.
    void releaseDependents();
    std::int64_t getInDegree() const { return m_inDegree; }
    void addInDegree(std::int64_t delta) { m_inDegree += static_cast<std::int32_t>(delta); }

    void setValid(std::int32_t flag) { m_valid = flag != 0; }
    bool isValid() const { return m_valid; }

    // Releases every segment's node and outer type and clears the dependents; a repeated call
    // does nothing unless the path was bound again in between. The segment names stay readable:
    // the path keeps copies of those that view their tokens' text.
    void unbind();

    SegmentList getSegments() const { return SegmentList(*this); }
    std::uint64_t getMemberCount() const { return m_memberCount; }
    // The leading part the path shares with the other paths extended from the same state of a
    // walk or from a later one (null when it holds all its segments), and its segment count.
    const TopologicalPath* getSharedPart() const { return m_shared.get(); }
    std::size_t getSharedSegmentCount() const { return m_sharedCount; }
    TypePtr getType() const;
    ExprPtr getValue() const;
    // The last segment's node is an assignment that writes a type. Not for empty paths.
    bool isDeclaration() const;
    // The last segment's node occurs earlier on the path. Not for empty paths.
    bool lastNodeRepeats() const;

    // Display names of all segments joined with ".".
    std::string toString() const;
    // The same for the first `count` segments only.
    std::string toString(std::size_t count) const;
    // The root's display name (unless the root is a member) and the member names,
    // joined with "." (N.M.a.b). Not for empty paths.
    std::string toMemberString() const;

protected:
    TopologicalPath() = default;

private:
    static TopologicalPathPtr allocate();
    // A path of the first `count` segments of `path`, sharing the part of its chain they begin
    // with.
    static TopologicalPathPtr leading(const TopologicalPath& path, std::size_t count);
    std::size_t segmentCount() const { return m_sharedCount + m_segments.size(); }
    std::uint32_t leadingMemberCount() const { return m_shared ? m_shared->m_memberCount : 0; }
    // How the outer types of the own member segments fit `types`, given from the first own
    // member on: some other type set, all of them set, or none but theirs set (or no members).
    enum class TypesFit { Differ, Held, Fill };
    TypesFit typesFit(std::span<Type* const> types) const;
    // Gives the own member segments the types from the first own member on.
    void setOwnTypes(std::span<Type* const> types);
    // The segments of this path, frozen for the paths extended from it until they change: the
    // segments past the part frozen last (while that is still the path's leading part), which
    // holds that part as its own leading part.
    const TopologicalPathPtr& frozen();
    // Lets go of the frozen parts longer than `kept` segments, once the segments change.
    void thaw(std::size_t kept = 0);
    // Gives the path a copy of the segments it shares, so that it can change them alone.
    void ownSegments();
    // Whether some segment name of the path views a kept copy instead of its token.
    bool keepsNames() const { return hasKeptNames() || (m_shared && m_shared->keepsNames()); }
    bool hasKeptNames() const;
    static std::uint64_t countMembers(const Segments& segments);
    // Makes the names of `copy`, whose segments come from `source`, independent of `source`'s
    // kept names; nothing to do when `source` keeps none.
    static void keepNamesOfCopy(const TopologicalPath& source, TopologicalPath& copy);
    // Copies every name that views its token's text into the kept names and points the name at
    // the copy.
    void keepNames();
    struct Rare;
    Rare& rare();

    // The leading part, shared with the other paths extended from the same walk; never changed
    // in length. Null for a path that holds all its segments.
    TopologicalPathPtr m_shared;
    // The path's own segments, after the shared ones.
    Segments m_segments;
    // What few paths need, made on first need: copies of the long segment names, made when the
    // nodes they belong to were released (none while such names view their nodes' tokens), the
    // index of the dependents by identity, and the parts frozen() gave out that still lead a
    // walking path.
    std::unique_ptr<Rare> m_rare;
    // Most paths have a dependent or two, which a scan finds; an index by identity is made
    // only for a path of more than `scannedDependents`, so that adding stays linear.
    static constexpr std::size_t scannedDependents = 8;
    CompactVector<TopologicalPathPtr, PathHeap::Allocator<TopologicalPathPtr>> m_dependents;
    std::int32_t m_inDegree = 0;
    // The count of member segments, the leading part's included.
    std::uint32_t m_memberCount = 0;
    // The count of segments of the leading part.
    std::uint32_t m_sharedCount = 0;
    bool m_valid = true;
    bool m_unbound = false;
};

} // namespace velmora
