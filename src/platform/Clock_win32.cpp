/*
 * Windows side of the clock: the user's date and time formats from the system, and a conversion
 * from a system_clock time to local time through FILETIME and the current time zone.
 */
#include "platform/Clock.h"
#include "platform/Win32.h"

namespace trasvelo::platform {

// The user's short date and long time, as the system's own settings write
// them.
std::string UserDateTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  const int d =
      GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128, nullptr);
  const int t = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &now, nullptr, time, 128);
  // Both calls count the terminating NUL in their result, hence the -1. A failed call returns 0
  // and leaves that part empty.
  std::wstring text(date, d > 0 ? static_cast<size_t>(d - 1) : 0);
  text += L' ';
  text.append(time, t > 0 ? static_cast<size_t>(t - 1) : 0);
  return win32::Utf8(text);
}

LocalDate ToLocalTime(std::chrono::system_clock::time_point moment) {
  // FILETIME counts 100 ns from 1601; the system clock counts from 1970.
  constexpr int64_t kFrom1601 = 116444736000000000LL;
  // The clock's epoch maps to kFrom1601 ticks, and one second adds 10000000.
  const int64_t ticks =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
          moment.time_since_epoch())
          .count() +
      kFrom1601;
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&utc, &universal);
  // A null time zone means the one currently set on the system, with its daylight-saving rule for
  // that moment.
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return LocalDate{local.wYear - 1900, local.wMonth,  local.wDay,
                   local.wHour,        local.wMinute, local.wSecond};
}

LocalDate TodayLocal() {
  return ToLocalTime(std::chrono::system_clock::now());
}

}  // namespace trasvelo::platform
