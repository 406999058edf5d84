// Example requests of the schedule and schedule group commands
// (core/Examples.h), on page request schedules of an HTTP client.
#include "core/Commands.h"
#include "core/Wire.h"

namespace kestrix {
namespace testserver {

KESTRIX_TESTSERVER_EXAMPLES(schedule) {
    ExampleBook& book = server.examples();
    book.addSetup({{"HTTP.Client.Create", {Kept("port")}, "scheduleOwner"},
                   {"HTTP.Client.CreatePageRequestSchedule", {Kept("scheduleOwner")}, "schedule"},
                   {"HTTP.Client.CreatePageRequestSchedule", {Kept("scheduleOwner")}, "scheduleToDestroy"}});
    book.add({{"Schedule.SetInitialTimeToWait", {Kept("schedule"), wire::Int64(1000)}},
              {"Schedule.Destroy", {Kept("scheduleToDestroy")}}});
    // The group commands take a list of ids: here a list of one.
    book.add(ExamplesOn("schedule", {"Schedule.Prepare", "Schedule.Start", "Schedule.Stop", "ScheduleGroup.Prepare",
                                     "ScheduleGroup.Start", "ScheduleGroup.Stop"}));
}

}  // namespace testserver
}  // namespace kestrix
