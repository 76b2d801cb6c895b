// The store reads the system zone once: every test runs in Berlin time.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    // No reminder of a test reaches the desktop of whoever runs it: the
    // desktop test brings a session bus of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellucan-test-bus", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
