// Writes the benchmarks' calendar into a device folder for the whole-process
// measurement (measure_start.sh): generate_calendar HOME EVENTS [SHAPE]
// makes HOME/calendar, of mostly one-off events or (SHAPE short-series) of
// many short series, and turns on the schedule indicator, the month view icons
// and the year view's colouring in HOME's registry.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/view_setup.h"

int main(int argc, char** argv) {
    using bench::CalendarShape;
    const int events = argc == 3 || argc == 4 ? std::atoi(argv[2]) : 0;
    const char* shapeName = argc == 4 ? argv[3] : bench::ShapeName(CalendarShape::OneOffs);
    const bool shortSeries =
        std::strcmp(shapeName, bench::ShapeName(CalendarShape::ShortSeries)) == 0;
    if (events < bench::GeneratedSeries() ||
        (!shortSeries && std::strcmp(shapeName, bench::ShapeName(CalendarShape::OneOffs)) != 0)) {
        std::fprintf(stderr,
                     "usage: generate_calendar HOME EVENTS [one-offs|short-series] (EVENTS at "
                     "least %d)\n",
                     bench::GeneratedSeries());
        return 2;
    }
    const std::filesystem::path home = argv[1];
    setenv("PELLUCAN_HOME", home.c_str(), 1);
    bench::WriteCalendar(home / "calendar", events,
                         shortSeries ? CalendarShape::ShortSeries : CalendarShape::OneOffs);
    bench::SetOption(u"showindicator", 1);
    bench::SetOption(u"showholiday", 1);
    bench::SetOption(u"coloryearview", 1);
    bench::SetOptionText(u"displayiconstring0", u"Work");
    bench::SetOptionText(u"displayiconstring1", u"(None)");
    return 0;
}
