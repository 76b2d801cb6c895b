// A calendar file as the store reads it: parsed, its series (one per UID) built (packed
// and unpacked again when plain, which must give it back but for its
// notes) and its occurrences expanded over the year around its start, as
// the views ask.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pim/calendar_file.h"
#include "platform/pim/index.h"

using namespace device::pim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CleanCalendarEvents(text);
    std::vector<Series> every = ReadEverySeries(text);
    if (every.empty()) return 0;
    const std::int64_t firstDay = DayOf(every.front().master.start);
    Snapshot::SeriesList list;
    for (Series& series : every) {
        if (PackedSeries::Packs(series)) {
            series.path = "/calendar/file.ics";
            Series bare = series;
            bare.notesInFile = !bare.master.body.empty();
            bare.master.body.clear();
            const Series unpacked = PackedSeries(series, 0).unpack("/calendar");
            if (unpacked.master != bare.master || unpacked.uid != bare.uid ||
                unpacked.path != bare.path || unpacked.alarms != bare.alarms ||
                unpacked.notesInFile != bare.notesInFile)
                __builtin_trap();
        }
        list.push_back(std::make_shared<const Series>(std::move(series)));
    }
    const Snapshot snapshot(std::move(list));
    snapshot.occurrencesFrom(firstDay, firstDay + 366);
    snapshot.seriesItems();
    return 0;
}
