/*
 * POSIX side of the clock: localtime_r turns a time into local time, and the date-time text
 * follows whatever LC_TIME is set, with nl_langinfo formats unless that is the C or POSIX locale.
 */
#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/Clock.h"

namespace trasvelo::platform {

std::string UserDateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // A null argument only queries LC_TIME. A program that has never called setlocale is still in
  // "C" and gets the fixed format.
  const char* name = std::setlocale(LC_TIME, nullptr);
  const std::string locale = name ? name : "C";
  std::string format = "%d/%m/%Y %H:%M:%S";
  // C.UTF-8 is the C locale too.
  const bool plain = locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
  if (!plain) {
    format = std::string(nl_langinfo(D_FMT)) + " " + nl_langinfo(T_FMT);
  }
  char text[128];
  // strftime returns 0 when the text does not fit 128 bytes, which gives an empty string.
  const size_t n = std::strftime(text, sizeof text, format.c_str(), &local);
  return std::string(text, n);
}

LocalDate ToLocalTime(std::chrono::system_clock::time_point moment) {
  const std::time_t t = std::chrono::system_clock::to_time_t(moment);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year already counts from 1900; tm_mon counts from 0, hence the +1.
  return LocalDate{local.tm_year, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour, local.tm_min,     local.tm_sec};
}

LocalDate TodayLocal() {
  return ToLocalTime(std::chrono::system_clock::now());
}

}  // namespace trasvelo::platform
