/*
 * Tests the display module without a window: the screen surface, the input queue with its two
 * callbacks, the beep count and the choice of headless mode. The fixture starts a headless device
 * before each test and stops it afterwards, so tests share the module's state but not its
 * contents. Events go in through PostInput and come back through TakeInput, and the callbacks are
 * checked by what they saw at the moment of a post. The last test uses no fixture, because it has
 * to prepare the environment before StartDisplay runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/display.h"

namespace device {
namespace {

// Sets an environment variable (or removes it, for null) for one test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied, since the pointer from getenv may not stay valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    // An empty optional means the variable did not exist, so it is removed again rather than left
    // behind as an empty string.
    ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }

private:
    void Set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

InputEvent Key(UINT key) {
    InputEvent event{InputKind::KeyDown};
    event.key = key;
    return event;
}

// TakeInput returns an empty optional once the queue is drained, which ends the loop. The kind of
// the events is not looked at.
std::vector<UINT> TakeAllKeys() {
    std::vector<UINT> keys;
    while (std::optional<InputEvent> event = TakeInput()) keys.push_back(event->key);
    return keys;
}

class HeadlessDisplay : public testing::Test {
protected:
    void SetUp() override { StartDisplay(true); }
    // The callbacks captured locals of the test body by reference, and those are gone by now, so
    // both are removed before anything else can call them.
    void TearDown() override {
        SetInputWaker(nullptr);
        SetCloseWatcher(nullptr);
        StopDisplay();
    }
};

TEST_F(HeadlessDisplay, StartsAsAWhiteScreenThatWaitsForInput) {
    EXPECT_TRUE(IsHeadless());
    EXPECT_EQ(DisplayPollInterval(), INFINITE);
    const Surface& screen = Screen();
    ASSERT_EQ(screen.width(), 240);
    ASSERT_EQ(screen.height(), 320);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            ASSERT_EQ(screen.at(x, y), 0xFFFFFFu) << x << "," << y;
}

TEST_F(HeadlessDisplay, AStartIsAFreshDevice) {
    // Leaves a mark in each piece of state that the second start has to reset: a pixel, a queued
    // key and a beep.
    Screen().set(10, 10, 0x123456);
    Screen().touch();
    PostInput(Key(1));
    Beep();
    std::uint64_t generation = Screen().generation();

    // There is no StopDisplay in between, so StartDisplay itself has to do the clearing.
    StartDisplay(true);
    EXPECT_EQ(Screen().at(10, 10), 0xFFFFFFu);
    EXPECT_GT(Screen().generation(), generation) << "the presenter must show the cleared screen";
    EXPECT_FALSE(TakeInput().has_value());
    EXPECT_EQ(BeepCount(), 0);
}

TEST_F(HeadlessDisplay, InputComesOutInTheOrderPostedAndWakesTheTaker) {
    int wakes = 0;
    SetInputWaker([&] { ++wakes; });
    EXPECT_FALSE(TakeInput().has_value());
    for (UINT key : {3u, 1u, 2u}) PostInput(Key(key));
    // One wake for each post, even though the queue was not empty at the second and third.
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(TakeAllKeys(), (std::vector<UINT>{3, 1, 2}));

    InputEvent drop{InputKind::DropFile};
    drop.path = "/tmp/a.ics";
    PostInput(drop);
    std::optional<InputEvent> taken = TakeInput();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->kind, InputKind::DropFile);
    EXPECT_EQ(taken->path, "/tmp/a.ics");
}

TEST_F(HeadlessDisplay, TheWakerMayTakeInputItself) {
    // A waker that drains the queue at once, as a loop on the same thread
    // could: it runs outside the queue's lock, or this would deadlock.
    std::vector<UINT> taken;
    SetInputWaker([&] {
        while (std::optional<InputEvent> event = TakeInput()) taken.push_back(event->key);
    });
    PostInput(Key(5));
    PostInput(Key(6));
    EXPECT_EQ(taken, (std::vector<UINT>{5, 6}));
}

TEST_F(HeadlessDisplay, TheCloseWatcherSeesACloseBeforeTheProgramCan) {
    std::vector<std::size_t> queuedWhenWatched;
    // Counting also empties the queue, so the TakeInput after the close can only return the close
    // itself.
    auto queued = [] {
        std::size_t count = 0;
        while (TakeInput()) ++count;
        return count;
    };
    SetCloseWatcher([&] { queuedWhenWatched.push_back(queued()); });
    PostInput(Key(1));
    PostInput(InputEvent{InputKind::Close});
    // The key was queued before; the close itself only after the watcher ran.
    ASSERT_EQ(queuedWhenWatched, std::vector<std::size_t>{1});
    std::optional<InputEvent> close = TakeInput();
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->kind, InputKind::Close);

    // An empty function removes the watcher; the next close is still queued but no longer counted.
    SetCloseWatcher({});
    PostInput(InputEvent{InputKind::Close});
    EXPECT_EQ(queuedWhenWatched.size(), 1u);
    EXPECT_TRUE(TakeInput().has_value());
}

TEST_F(HeadlessDisplay, ThreadsPostAtOnceWithoutLosingOrReorderingTheirInput) {
    constexpr UINT kThreads = 4;
    constexpr UINT kEach = 200;
    // Atomic because the waker may run on several posting threads at once.
    std::atomic<int> wakes = 0;
    SetInputWaker([&] { ++wakes; });
    std::vector<std::thread> posters;
    for (UINT thread = 0; thread < kThreads; ++thread)
        posters.emplace_back([thread] {
            // The key carries both the thread and its running number: the fifth post of thread 2
            // is 2004. This works while kEach stays at or below 1000.
            for (UINT i = 0; i < kEach; ++i) PostInput(Key(thread * 1000 + i));
        });
    for (std::thread& poster : posters) poster.join();

    EXPECT_EQ(wakes, static_cast<int>(kThreads * kEach));
    // Holds the number expected next from each thread. Threads may interleave freely; only the
    // order within one thread is fixed.
    std::vector<UINT> next(kThreads, 0);
    for (UINT key : TakeAllKeys()) {
        UINT thread = key / 1000;
        ASSERT_LT(thread, kThreads);
        EXPECT_EQ(key % 1000, next[thread]++) << "thread " << thread;
    }
    // A loss at the very end of a thread's input leaves no gap to notice above, so the totals are
    // checked too.
    for (UINT thread = 0; thread < kThreads; ++thread) EXPECT_EQ(next[thread], kEach);
}

TEST_F(HeadlessDisplay, CountsBeepsFromEveryThread) {
    Beep();
    std::thread([] { Beep(); }).join();
    EXPECT_EQ(BeepCount(), 2);
}

TEST_F(HeadlessDisplay, PresenterRequestsAreHarmlessWithoutAPresenter) {
    std::thread([] {
        ShowBusyCursor(true);
        RaisePresenter();
    }).join();
    ShowBusyCursor(false);
    PumpDisplay();
    EXPECT_FALSE(TakeInput().has_value());
}

// A null setting or display means the variable is unset, which is a different case from an empty
// one.
struct StartCase {
    const char* headlessSetting;
    const char* display;
    const char* why;
};
constexpr StartCase kHeadlessStarts[] = {
    {"1", ":0", "PELLUCAN_HEADLESS=1"},
    {nullptr, nullptr, "no display named"},
    {nullptr, "", "an empty display name"},
    {nullptr, ":987654", "a display that cannot be opened"},
};

TEST(StartDisplay, FallsBackToTheHeadlessScreen) {
    for (const StartCase& c : kHeadlessStarts) {
        ScopedEnvironment headless("PELLUCAN_HEADLESS", c.headlessSetting);
        ScopedEnvironment display("DISPLAY", c.display);
        // Removed in each case, so that a Wayland session on the machine cannot supply a display
        // after all.
        ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        StartDisplay(false);
        EXPECT_TRUE(IsHeadless()) << c.why;
        EXPECT_EQ(DisplayPollInterval(), INFINITE) << c.why;
        StopDisplay();
    }
}

}  // namespace
}  // namespace device
