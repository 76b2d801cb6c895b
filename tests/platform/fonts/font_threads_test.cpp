// The render thread and the user-interface thread draw text at once.
#include <gtest/gtest.h>

#include <thread>

#include "platform/gdi/font_engine.h"
#include "tests/platform/fonts/font_test_support.h"

namespace device {
namespace {

// Every face the program uses, each text measured and its glyphs' ink summed.
std::vector<long> DrawEverything() {
    std::vector<long> results;
    constexpr std::u16string_view kText = u"Wednesday 14:30 Größe \u65E5 \U0001F600 xyz";
    for (bool clearType : {false, true})
        for (int weight : {400, 700})
            for (int height = 11; height <= 14; ++height) {
                auto face = OpenFontFace(testing::Tahoma(height, weight, clearType));
                results.push_back(TextAdvance(*face, kText));
                long ink = 0;
                for (char32_t character = U' '; character <= U'~'; ++character)
                    ink += testing::InkOf(GlyphOf(*face, character));
                results.push_back(ink);
            }
    return results;
}

TEST(FontThreads, TwoThreadsDrawingAtOnceSeeTheSameGlyphs) {
    std::vector<long> first, second;
    std::thread render([&] { first = DrawEverything(); });
    std::thread interface([&] { second = DrawEverything(); });
    render.join();
    interface.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, DrawEverything());
}

}  // namespace
}  // namespace device
