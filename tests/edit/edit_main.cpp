// Every test runs in Berlin time (with its summer time) and an American
// locale, as the store reads the system zone once. The device's form is
// wired in as the program's start does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/form/form.h"

int main(int argc, char** argv) {
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    device::form::InstallAppointmentForm();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
