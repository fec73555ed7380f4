// The engine's message stream: one logger line per record, at the record's level, tagged with
// where it was written; captured while a capture lives.

#include "kvo/Notify.h"

#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kvo {
namespace {

// Checks that values streamed into a Notify become one record, which reaches both the living
// captures and the logger. A record is written by endRecord or, failing that, when its Notify is
// destroyed, so captures have to exist before that moment.
struct NotifyCase {
    int level;
    std::string streamed;
    int heldLevel;
    std::string text;
};

TEST(NotifyTest, ARecordIsOneLoggerLineAtItsLevel)
{
    // Line breaks at the end are dropped and inner ones stay. Levels outside the range are
    // clamped: -3 becomes trace, 9 becomes critical.
    const std::vector<NotifyCase> cases{
        {NOTIFY_ERROR, "boom\n", NOTIFY_ERROR, "boom"},
        {NOTIFY_WARNING, "two\nlines\r\n\n", NOTIFY_WARNING, "two\nlines"},
        {NOTIFY_INFO, "", NOTIFY_INFO, ""},
        {-3, "low", NOTIFY_TRACE, "low"},
        {9, "high", NOTIFY_CRITICAL, "high"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.streamed);
        velmora::log::LogCapture log;
        NotifyCapture capture;
        // Text streamed after endRecord must neither join the record nor start a second one.
        Notify(c.level, "_wrap_thing", 80) << c.streamed << endRecord << "after the end";
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, c.heldLevel);
        EXPECT_EQ(records[0].function, "_wrap_thing");
        EXPECT_EQ(records[0].line, 80);
        EXPECT_EQ(records[0].text, c.text);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, static_cast<spdlog::level::level_enum>(c.heldLevel));
        EXPECT_EQ(lines[0].text, "_wrap_thing:80: " + c.text);
    }
}

TEST(NotifyTest, ARecordNotEndedIsWrittenWhenItGoesAndValuesStreamAsText)
{
    NotifyCapture capture;
    {
        // The inner block ends the life of this object, and that writes the record.
        Notify notify(NOTIFY_ERROR, "step", 7);
        notify << "value " << 42 << ' ' << 0.5;
        EXPECT_TRUE(capture.records().empty());
    }
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].text, "value 42 0.5");
    capture.clear();
    EXPECT_TRUE(capture.records().empty());
}

TEST(NotifyTest, CapturesSeeOnlyWhatIsWrittenWhileTheyLiveFromEveryThread)
{
    NotifyCapture outer;
    {
        NotifyCapture inner;
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([i] { Notify(NOTIFY_INFO, "thread", i) << "from " << i; });
        }
        // Joining first ensures that all four records are written before they are counted.
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(inner.records().size(), 4u);
    }
    Notify(NOTIFY_INFO, "later", 1) << "only the outer";
    // Four records from the threads and one written after the inner capture ended.
    EXPECT_EQ(outer.records().size(), 5u);
    EXPECT_EQ(outer.records().back().text, "only the outer");
}

} // namespace
} // namespace kvo
