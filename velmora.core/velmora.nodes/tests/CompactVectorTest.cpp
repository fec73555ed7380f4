/*
 * Puts a vector type through growth, copying, moving, assigning and clearing, with an element that
 * counts its living instances. A function builds the vector for a case, and the test compares
 * texts, size and live count while the vector exists, then expects a count of zero once it is
 * gone. An element that is leaked leaves the count too high, and one destroyed twice leaves it too
 * low. The count is shared by the cases, so an error in one can show up in those after it.
 */
#include "velmora/CompactVector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// An element that counts the live ones and holds a text on the heap, as the vectors' elements
// hold shared pointers.
struct Counted {
    static inline int live = 0;
    explicit Counted(std::string held)
        : text(std::move(held))
    {
        ++live;
    }
    Counted(const Counted& other)
        : text(other.text)
    {
        ++live;
    }
    // The element moved from still counts as alive until its own destructor runs, so a vector that
    // relocates elements must also destroy the old ones.
    Counted(Counted&& other) noexcept
        : text(std::move(other.text))
    {
        ++live;
    }
    // Assignment neither starts nor ends an element's life, so the count stays as it is.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }

    std::string text;
};

std::vector<std::string> texts(const CompactVector<Counted>& vector)
{
    std::vector<std::string> result;
    for (const auto& element : vector) {
        result.push_back(element.text);
    }
    return result;
}

// "a long text number 0" and so on: texts that do not fit in a string's own room.
std::vector<std::string> numbered(int count)
{
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back("a long text number " + std::to_string(i));
    }
    return result;
}

CompactVector<Counted> filled(int count)
{
    CompactVector<Counted> vector;
    for (const auto& text : numbered(count)) {
        vector.emplace_back(text);
    }
    return vector;
}

TEST(CompactVectorTest, HoldsItsElementsThroughEveryChangeAndLetsGoOfThem)
{
    struct Case {
        std::string name;
        std::function<CompactVector<Counted>()> make;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases{
        {"grown past several rooms", [] { return filled(37); }, numbered(37)},
        {"an element of its own pushed as it grows",
         [] {
             auto vector = filled(4);
             // The argument refers to an element inside the vector. If this push has to grow the
             // storage, the text must be taken over before the old storage is released.
             vector.push_back(vector.front());
             return vector;
         },
         {"a long text number 0", "a long text number 1", "a long text number 2",
          "a long text number 3", "a long text number 0"}},
        {"popped",
         [] {
             auto vector = filled(3);
             vector.pop_back();
             return vector;
         },
         numbered(2)},
        {"a copy",
         [] {
             const auto source = filled(5);
             return CompactVector<Counted>(source);
         },
         numbered(5)},
        {"copied over another",
         [] {
             auto vector = filled(9);
             // First a move onto nine elements, then a copy onto two: whatever the target held
             // before must be destroyed both times.
             vector = filled(2);
             const auto source = filled(3);
             vector = source;
             return vector;
         },
         numbered(3)},
        {"moved, leaving its source empty",
         [] {
             auto source = filled(6);
             auto moved = std::move(source);
             // The source must be empty after the move and still accept new elements, which the
             // next two lines make use of.
             EXPECT_TRUE(source.empty());
             source.emplace_back("reused");
             moved.push_back(source.back());
             return moved;
         },
         [] {
             auto expected = numbered(6);
             expected.push_back("reused");
             return expected;
         }()},
        {"assigned a range after holding others",
         [] {
             auto vector = filled(8);
             const std::vector<Counted> range{Counted("x"), Counted("y")};
             vector.assign(range.begin(), range.end());
             return vector;
         },
         {"x", "y"}},
        {"cleared and filled again",
         [] {
             auto vector = filled(8);
             vector.clear();
             vector.reserve(2);
             vector.emplace_back("z");
             return vector;
         },
         {"z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const auto vector = c.make();
            EXPECT_EQ(texts(vector), c.texts);
            EXPECT_EQ(vector.size(), c.texts.size());
            // Vectors local to the making function are gone by now, so only the returned vector's
            // elements may be counted.
            EXPECT_EQ(Counted::live, static_cast<int>(c.texts.size()));
        }
        EXPECT_EQ(Counted::live, 0);
    }
}

} // namespace
} // namespace velmora
