/*
 * Finds the alarms that ring in a span of local seconds, with the start included and the end left
 * out, so that adjoining spans share no alarm. Triggers are read from calendar events as an anchor
 * and an offset, and become instants once the start and end of an occurrence are known. A query
 * walks the packed items and then the whole series, passes what may ring through one collector
 * that makes the exact test, and sorts the result by time.
 */
#include "platform/pim/alarms.h"

#include <algorithm>
#include <tuple>

#include "platform/pim/alarm_triggers.h"
#include "platform/pim/recurrence.h"

namespace device::pim {
namespace {

bool Rings(icalcomponent* alarm) {
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    // An alarm without an action does not ring.
    if (!action) return false;
    const icalproperty_action value = icalproperty_get_action(action);
    return value == ICAL_ACTION_DISPLAY || value == ICAL_ACTION_AUDIO;
}

bool RelatesToEnd(icalproperty* trigger) {
    icalparameter* related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
    // Without a RELATED parameter the trigger counts from the start, as iCalendar has it.
    return related && icalparameter_get_related(related) == ICAL_RELATED_END;
}

// Offsets are signed seconds: -900 with a start of 36000 rings at 35100. For an absolute trigger
// the offset is the instant itself, and start and end play no part.
LocalSeconds RingsAt(const AlarmTrigger& trigger, LocalSeconds start, LocalSeconds end) {
    switch (trigger.anchor) {
        case AlarmTrigger::Anchor::kStart:
            return start + trigger.offset;
        case AlarmTrigger::Anchor::kEnd:
            return end + trigger.offset;
        case AlarmTrigger::Anchor::kAbsolute:
            break;
    }
    return trigger.offset;
}

// Holds references to the series and the result list, so both must outlive it.
struct Collector {
    const Series& series;
    LocalSeconds from, to;
    std::vector<Alarm>& alarms;

    // The original start is kept apart from the fields' start, since a moved occurrence is still
    // known by the time it had in the series.
    void add(const AlarmTrigger& trigger, const Fields& fields, LocalSeconds originalStart) {
        if (fields.cancelled) return;
        const LocalSeconds when = RingsAt(trigger, fields.start, fields.end);
        if (when < from || when >= to) return;
        alarms.push_back({when, series.uid, originalStart, fields.start, fields.end, fields.allDay,
                          fields.subject, fields.location});
    }
    void addAll(const std::vector<AlarmTrigger>& triggers, const Fields& fields,
                LocalSeconds originalStart) {
        for (const AlarmTrigger& trigger : triggers) add(trigger, fields, originalStart);
    }
    // The generated occurrences whose relative alarms ring in [from, to),
    // found trigger by trigger: one at the end of a long appointment rings
    // long after its start. An absolute alarm of a series rings once, for
    // its first occurrence.
    void addOccurrences() {
        // The most occurrences of a series whose alarms ring in one query.
        constexpr std::size_t kMostOccurrences = 4000;
        const LocalSeconds length = series.master.end - series.master.start;
        // One copy serves all occurrences: the start and end are overwritten for each, the other
        // fields stay the master's.
        Fields occurrence = series.master;
        for (const AlarmTrigger& trigger : series.alarms) {
            if (trigger.anchor == AlarmTrigger::Anchor::kAbsolute) {
                add(trigger, series.master, series.master.start);
                continue;
            }
            // An occurrence lasts the first one's length but for a zone's change.
            const LocalSeconds lead =
                trigger.offset + (trigger.anchor == AlarmTrigger::Anchor::kEnd ? length : 0);
            // The search is by start, so the span is shifted back by the lead and widened by a day
            // on both sides for lengths that differ; add then drops what rings outside. For an
            // alarm 600 s before the end of a 7200 s appointment the lead is 6600, so [100000,
            // 103600) looks at starts from 7000 to 183400.
            for (const Span& span : series.recurrence->startingBetween(
                     from - lead - kSecondsPerDay, to - lead + kSecondsPerDay, kMostOccurrences)) {
                occurrence.start = span.start;
                occurrence.end = span.end;
                add(trigger, occurrence, span.start);
            }
        }
    }
};

}  // namespace

std::vector<AlarmTrigger> AlarmTriggersOf(icalcomponent* event) {
    std::vector<AlarmTrigger> triggers;
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger || !Rings(alarm)) continue;
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // A null time means that the trigger was given as a duration, which is negative for an
        // alarm before its anchor: -PT15M becomes -900.
        if (!icaltime_is_null_time(value.time))
            triggers.push_back({AlarmTrigger::Anchor::kAbsolute, ToLocal(value.time, nullptr)});
        else
            triggers.push_back(
                {RelatesToEnd(trigger) ? AlarmTrigger::Anchor::kEnd : AlarmTrigger::Anchor::kStart,
                 icaldurationtype_as_int(value.duration)});
    }
    return triggers;
}

// The same alarm gives the same key in every query, which lets the reminders file recognise it.
// Moving its ring time makes a new key, so it can ring again; two triggers of one occurrence for
// the same second share a key and are claimed once.
std::string Alarm::key() const {
    return uid + '/' + std::to_string(originalStart) + '/' + std::to_string(when);
}

// An empty or reversed span gives no alarms.
std::vector<Alarm> AlarmsBetween(const Snapshot& snapshot, LocalSeconds from, LocalSeconds to) {
    std::vector<Alarm> alarms;
    // A packed item is unpacked only when one of its alarms rings then.
    snapshot.forEachPacked([&](std::uint32_t index, const PackedSeries& item) {
        if (!item.hasAlarms()) return;
        const std::vector<AlarmTrigger> triggers = item.alarms();
        // A first test on the packed times alone; whether the event is cancelled is seen later, in
        // add.
        if (std::none_of(triggers.begin(), triggers.end(), [&](const AlarmTrigger& trigger) {
                const LocalSeconds when = RingsAt(trigger, item.start(), item.end());
                return when >= from && when < to;
            }))
            return;
        // Held here so that the series lives as long as the collector refers to it.
        const std::shared_ptr<const Series> series = snapshot.series(index);
        // All the item's triggers go in, not just the one that matched; add tests each again.
        Collector{*series, from, to, alarms}.addAll(triggers, series->master, item.start());
    });
    for (const auto& series : snapshot.wholeSeries()) {
        Collector collector{*series, from, to, alarms};
        for (const Override& change : series->overrides)
            collector.addAll(change.alarms, change.fields, change.originalStart);
        // Comes after the overrides, which carry alarms of their own even when the series has
        // none.
        if (series->alarms.empty()) continue;
        if (series->recurrence)
            collector.addOccurrences();
        else
            collector.addAll(series->alarms, series->master, series->master.start);
    }
    // Callers rely on the time order: plan takes the front as the next alarm and cuts the list
    // from the back, and claim reads the latest time from the last entry. The uid and original
    // start settle ties, whatever order the snapshot was walked in.
    std::sort(alarms.begin(), alarms.end(), [](const Alarm& a, const Alarm& b) {
        return std::tie(a.when, a.uid, a.originalStart) < std::tie(b.when, b.uid, b.originalStart);
    });
    return alarms;
}

}  // namespace device::pim
