// The store reads the system zone once: every test runs in Berlin time.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
