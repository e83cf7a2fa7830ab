/*
 * Turns milliseconds since 1970 into calendar dates and back, makes outside text fit for a log
 * line, and moves work to the main thread. The date functions share a floor division, so times
 * before 1970 fall on the right day; the system clock uses them too when the local zone cannot be
 * worked out. The thread helpers compare the caller with one recorded thread id and pass work to
 * the dispatcher when it must wait, so NoteMainThread has to be called from the thread that runs
 * the frames.
 */
#include "services/Clients.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/Dispatcher.h"

namespace {

// Holds the thread that ran static initialisation until NoteMainThread replaces it.
std::thread::id gMainThread = std::this_thread::get_id();

// Rounds towards minus infinity where plain division rounds towards zero: -1 / 1000 gives 0, this
// gives -1. The remainder worked out from it is then never negative for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
void DateFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves day 0 to 1 March of year 0, so that a leap day ends its year. For 1970-01-01 the shifted
  // 719468 gives era 4, year 369 of the era and day 306 of that year; month index 10 becomes
  // January, which adds the final 1 to 1969.
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromDate(int y, int m, int d) {
  // January and February count with the year before, matching the March start in DateFromDays.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

class SystemClock : public WallClock {
 public:
  int64_t NowMilliseconds() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  CivilTime ToLocal(int64_t ms) const override {
    std::time_t seconds = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm tm{};
    // If the conversion fails, the time is given in UTC instead.
    if (!localtime_r(&seconds, &tm)) return CivilFromMilliseconds(ms);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
  }
};

// Length of the multi-byte sequence at i, or 0 when the lead is a continuation byte, 0xC0 or 0xC1,
// when the text ends too early, or when a following byte is not of the form 10xxxxxx.
size_t Utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

CivilTime CivilFromMilliseconds(int64_t ms) {
  const int64_t days = FloorDiv(ms, 86400000);
  // Never negative: -1 ms gives day -1 and a rest of 86399999, hence 1969-12-31 23:59:59.
  const int64_t rest = ms - days * 86400000;
  CivilTime t;
  DateFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return t;
}

int64_t MillisecondsFromCivil(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromDate(year, month, day) * 86400000 + ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

std::string FormatCivil(const CivilTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::shared_ptr<WallClock> WallClock::System() {
  static std::shared_ptr<WallClock> clock = std::make_shared<SystemClock>();
  return clock;
}

std::string TextForLog(const std::string& text, size_t maxChars) {
  std::string out;
  size_t chars = 0;
  // The limit counts characters read, not bytes written: a newline counts once though it adds two.
  for (size_t i = 0; i < text.size() && chars < maxChars; ++chars) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char esc[8];
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      // Escaped so that a backslash and an n in the text cannot be taken for a newline.
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (size_t n = Utf8Length(text, i); n > 0) {
      // C1 controls (U+0080..U+009F) are control characters too.
      const unsigned char c2 = static_cast<unsigned char>(text[i + 1]);
      if (n == 2 && c == 0xC2 && c2 < 0xA0) {
        std::snprintf(esc, sizeof esc, "\\u%04X", c2);
        out += esc;
      } else if (n == 3 && c == 0xE2 && c2 == 0x80 && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
        // The line and paragraph separators break lines for many readers of the log.
        out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      } else {
        out.append(text, i, n);
      }
      i += n;
      continue;
    } else {
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    }
    ++i;
  }
  return out;
}

void RunInLaterFrame(std::function<void()> action) {
  if (!action) return;
  // The dispatcher runs what is queued at the end of a frame; queuing again
  // from there puts the action in the next frame at the earliest.
  MainThreadDispatcher::Instance().Enqueue(
      [action = std::move(action)]() mutable { MainThreadDispatcher::Instance().Enqueue(std::move(action)); });
}

void NoteMainThread() { gMainThread = std::this_thread::get_id(); }
bool OnMainThread() { return std::this_thread::get_id() == gMainThread; }

// On the main thread the action has finished when this returns; from another thread it may not
// have begun.
void RunOnMainThread(std::function<void()> action) {
  if (!action) return;
  if (OnMainThread())
    action();
  else
    MainThreadDispatcher::Instance().Enqueue(std::move(action));
}
