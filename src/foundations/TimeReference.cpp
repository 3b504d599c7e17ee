// The time reference: the local time of day broken down to milliseconds.
#include "foundations/TimeReference.h"

#include <atomic>
#include <ctime>

namespace {

void systemTimeOfDay(timeval* now) { gettimeofday(now, nullptr); }

std::atomic<TimeOfDayProc> g_timeOfDay{systemTimeOfDay};

}  // namespace

double GetTimeReference(SInt16 what) {
  timeval now{};
  g_timeOfDay.load()(&now);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);  // the device threads call this too
  double ms = static_cast<double>(now.tv_usec) / 1000.0;
  if (what >= 0) ms += local.tm_sec * 1000.0;
  if (what >= 1) ms += local.tm_min * 60000.0;
  if (what >= 2) ms += local.tm_hour * 3600000.0;
  return ms;
}

namespace time_reference_test {
void SetTimeOfDaySource(TimeOfDayProc source) { g_timeOfDay.store(source ? source : systemTimeOfDay); }
}  // namespace time_reference_test
