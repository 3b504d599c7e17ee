// The time reference: the local time of day broken down to milliseconds.
#include "foundations/system/TimeReference.h"

#include <sys/time.h>

#include <ctime>

#include "platform/time/Clock.h"

double GetTimeReference(SInt16 what) {
  timeval now{};
  ReadWallClock(&now);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);  // the device threads call this too
  double ms = static_cast<double>(now.tv_usec) / 1000.0;
  if (what >= 0) ms += local.tm_sec * 1000.0;
  if (what >= 1) ms += local.tm_min * 60000.0;
  if (what >= 2) ms += local.tm_hour * 3600000.0;
  return ms;
}
