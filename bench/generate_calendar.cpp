// Writes the benchmarks' calendar into a device folder for the whole-process
// measurement (measure_start.sh): generate_calendar HOME EVENTS makes
// HOME/calendar and turns on the schedule indicator, the month view icons
// and the year view's colouring in HOME's registry.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/view_setup.h"

int main(int argc, char** argv) {
    const int events = argc == 3 ? std::atoi(argv[2]) : 0;
    if (events < bench::GeneratedSeries()) {
        std::fprintf(stderr, "usage: generate_calendar HOME EVENTS (at least %d)\n",
                     bench::GeneratedSeries());
        return 2;
    }
    const std::filesystem::path home = argv[1];
    setenv("PELLUCAN_HOME", home.c_str(), 1);
    bench::WriteCalendar(home / "calendar", events);
    bench::SetOption(u"showindicator", 1);
    bench::SetOption(u"showholiday", 1);
    bench::SetOption(u"coloryearview", 1);
    bench::SetOptionText(u"displayiconstring0", u"Work");
    bench::SetOptionText(u"displayiconstring1", u"(None)");
    return 0;
}
