// SleepInterval over the platform's monotonic sleep.
#include "foundation/sleep_interval.h"

#include "platform/clock.h"

void SleepInterval(std::uint32_t milliseconds) {
  platform::Sleep(platform::Milliseconds(milliseconds));
}
