#pragma once

#include <chrono>
#include <string>

namespace trasvelo::platform {

// Now, as the user's short date and long time separated by a blank (UTF-8):
// the formats of the user's locale; in the C locale, which has none,
// day/month/four-digit year and 24-hour time.
std::string UserDateTimeNow();

// A moment in the local time: the year since 1900, the month 1..12, the
// day 1..31, the hour 0..23, minutes and seconds.
struct LocalDate {
  int yearsSince1900 = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalDate ToLocalTime(std::chrono::system_clock::time_point moment);
LocalDate TodayLocal();

}  // namespace trasvelo::platform
