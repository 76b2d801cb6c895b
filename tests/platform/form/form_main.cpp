// Every test runs in Berlin time (with its summer time); the locale is
// British (24-hour clock, d/m/yyyy dates) unless a test switches it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/form/form.h"

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    device::form::InstallAppointmentForm();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
